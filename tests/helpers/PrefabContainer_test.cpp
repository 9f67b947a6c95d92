/*
 * Checks that a template is looked up by name and that its copy lands, active, in the active
 * scene, while an unknown name gives null.
 */
#include <gtest/gtest.h>

#include "core/helpers/PrefabContainer.h"
#include "tests/support/SceneHarness.h"

TEST(PrefabContainer, MakesACopyOfTheFirstTemplateWithThatExactName) {
    test::SceneHarness h;
    auto& scene = h.addScene("Menu");
    auto& holder = h.root().addRoot("Popups").add<PrefabContainer>();
    auto a = std::make_unique<rt::Node>("NotifyPopup");
    a->addChild("First");
    auto b = std::make_unique<rt::Node>("NotifyPopup");
    b->addChild("Second");
    // Both templates carry the same name, so only their children tell which was copied; the
    // position in this list decides.
    holder.prefabs = {&h.root().addTemplate(std::move(a)), &h.root().addTemplate(std::move(b))};

    rt::Node* copy = holder.InstantiatePrefab("NotifyPopup");
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->child(0)->name(), "First");
    EXPECT_EQ(copy->scene(), &scene) << "made at the top of the active scene";
    EXPECT_TRUE(copy->activeInHierarchy());
    // The lookup is case sensitive, so a lower-case spelling finds nothing.
    EXPECT_EQ(holder.InstantiatePrefab("notifypopup"), nullptr);
    EXPECT_EQ(holder.InstantiatePrefab("Missing"), nullptr);
}
