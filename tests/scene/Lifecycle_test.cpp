/*
 * Checks the order in which the runtime calls a component's moments, from created through start
 * and update to destroyed. Journal components append "tag.moment" to one shared list, and the
 * tests compare that list with the exact sequence expected after a load, a frame, a change of
 * activity, a destruction or a shutdown. Where the setup itself would fill the list, it is cleared
 * just before the step under test. The components keep a plain pointer to the list, so it has to
 * outlive the harness.
 */
#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "tests/support/SceneHarness.h"

using test::JournalComponent;
using Journal = std::vector<std::string>;

namespace {
// The first tag goes on the root "Parent" and each later one on a direct child of it: {"A", "B"}
// puts A on Parent and B on Child1, which is `child(0)`. Nothing is journalled while the scene is
// built; the created moments come when it is loaded.
std::unique_ptr<rt::Scene> sceneWith(Journal& j, const std::string& name, std::vector<std::string> tags) {
    auto scene = std::make_unique<rt::Scene>(name);
    rt::Node& parent = scene->addRoot("Parent");
    for (size_t i = 0; i < tags.size(); ++i) {
        rt::Node& n = i == 0 ? parent : parent.addChild("Child" + std::to_string(i));
        n.add<JournalComponent>(&j, tags[i]);
    }
    return scene;
}
} // namespace

TEST(Lifecycle, EverythingInANewSceneIsCreatedAndActivatedBeforeAnythingStarts) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    h.runtime.loadScene(sceneWith(j, "S", {"A", "B"}), rt::LoadMode::Add);
    // Outside a frame the load finishes before the call returns. Creation covers the whole tree,
    // parent first, before the first activation, so a component being activated can rely on the
    // others having been created.
    EXPECT_EQ(j, (Journal{"A.created", "B.created", "A.activated", "B.activated"}));
    j.clear();
    h.runtime.frame();
    // The same two sweeps again: every start comes before the first update.
    EXPECT_EQ(j, (Journal{"A.start", "B.start", "A.update", "B.update"}));
}

TEST(Lifecycle, HidingANodeDeactivatesItsSubtreeAndShowingItActivatesWithoutASecondStart) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    auto op = h.runtime.loadScene(sceneWith(j, "S", {"A", "B"}), rt::LoadMode::Add);
    h.runtime.frame();
    rt::Node* parent = op->scene()->root("Parent");
    j.clear();
    parent->setActive(false);
    EXPECT_FALSE(parent->child(0)->activeInHierarchy());
    // Hiding the parent leaves the child's own flag alone. Only the answer for the whole hierarchy
    // changes, which is why showing the parent brings the child back too.
    EXPECT_TRUE(parent->child(0)->activeSelf());
    EXPECT_EQ(j, (Journal{"A.deactivated", "B.deactivated"}));
    j.clear();
    h.runtime.frame();
    EXPECT_TRUE(j.empty()) << "inactive components get no updates";
    parent->setActive(true);
    h.runtime.frame();
    // No "start" in the list: it belongs to a component's first active frame and isn't repeated
    // after a pause.
    EXPECT_EQ(j, (Journal{"A.activated", "B.activated", "A.update", "B.update"}));
}

TEST(Lifecycle, DisablingAComponentDeactivatesOnlyIt) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    auto op = h.runtime.loadScene(sceneWith(j, "S", {"A", "B"}), rt::LoadMode::Add);
    h.runtime.frame();
    // `child(0)` carries tag B, the second one given to `sceneWith`.
    auto* b = op->scene()->root("Parent")->child(0)->get<JournalComponent>();
    j.clear();
    b->setEnabled(false);
    EXPECT_FALSE(b->isActiveAndEnabled());
    // The switch belongs to the component; its node, and anything else on it, stays active.
    EXPECT_TRUE(b->node().activeInHierarchy());
    h.runtime.frame();
    EXPECT_EQ(j, (Journal{"B.deactivated", "A.update"}));
}

TEST(Lifecycle, ADisabledComponentIsCreatedButNotActivatedUntilEnabled) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    auto scene = std::make_unique<rt::Scene>("S");
    auto& c = scene->addRoot("N").add<JournalComponent>(&j, "A");
    // Switched off before the load, since loading would otherwise activate it at once. `c`
    // survives the move below because only the scene's owner changes.
    c.setEnabled(false);
    h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
    EXPECT_EQ(j, (Journal{"A.created"}));
    c.setEnabled(true);
    // Enabling activates inside the call; no frame has run in between.
    EXPECT_EQ(j, (Journal{"A.created", "A.activated"}));
}

TEST(Lifecycle, DestructionWaitsForTheEndOfTheFrameAndReferencesThenReadEmpty) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    auto op = h.runtime.loadScene(sceneWith(j, "S", {"A", "B"}), rt::LoadMode::Add);
    h.runtime.frame();
    rt::Node* parent = op->scene()->root("Parent");
    // The reference answers two questions: as a condition, whether the object still exists, and
    // through `alive()`, whether it exists and isn't marked for destruction. Between `destroy()`
    // and the end of the frame the answers differ.
    rt::Ref<rt::Node> parentRef = parent;
    rt::Ref<JournalComponent> child = parent->child(0)->get<JournalComponent>();
    j.clear();
    parent->destroy();
    EXPECT_TRUE(parentRef) << "still there until the frame ends";
    EXPECT_FALSE(parentRef.alive()) << "but already on its way out";
    h.runtime.frame();
    EXPECT_FALSE(parentRef);
    EXPECT_FALSE(child);
    // The whole subtree is deactivated before the first destroyed moment, parent first in both
    // sweeps. `parent` itself is a dangling pointer from here on.
    EXPECT_EQ(j, (Journal{"A.deactivated", "B.deactivated", "A.destroyed", "B.destroyed"}));
    EXPECT_EQ(op->scene()->rootCount(), 0);
}

TEST(Lifecycle, AReplacingLoadUnloadsTheOldSceneBeforeTheNewOneIsCreated) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    // Sits in the root scene, which a replacing load leaves alone; its journal must show no end.
    h.root().addRoot("Manager").add<JournalComponent>(&j, "R");
    h.runtime.loadScene(sceneWith(j, "Old", {"O"}), rt::LoadMode::Add);
    h.runtime.frame();
    j.clear();
    // Asked for from inside a frame, as a button would: it happens at the frame's end.
    struct Loader : rt::Component {
        Journal* j;
        std::unique_ptr<rt::Scene> next;
        void onUpdate() override {
            // The move leaves `next` null, so the load is asked for once.
            if (next) runtime().loadScene(std::move(next), rt::LoadMode::Replace);
        }
    };
    auto& loader = h.runtime.findScene("Old")->root("Parent")->add<Loader>();
    loader.next = sceneWith(j, "New", {"N"});
    h.runtime.frame();
    // O still gets its update, because the request waits for the end of the frame. N is created
    // only after O is destroyed, and its start is left to the following frame.
    EXPECT_EQ(j,
              (Journal{"R.update", "O.update", "O.deactivated", "O.destroyed", "N.created", "N.activated"}));
    // The root scene keeps index 0 and the new scene takes the old one's place.
    ASSERT_EQ(h.runtime.sceneCount(), 2);
    EXPECT_EQ(h.runtime.scene(0)->name(), "Root");
    EXPECT_EQ(h.runtime.scene(1)->name(), "New");
    EXPECT_EQ(h.runtime.activeScene()->name(), "New");
}

TEST(Lifecycle, ALoadedScenesOperationReadsEmptyOnceAReplacingLoadTookTheScene) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    std::shared_ptr<rt::SceneOperation> added, replacing;
    // The hook runs inside the frame, so both loads are queued and not carried out at the call.
    h.runtime.addHook(rt::FramePhase::Input, [&] {
        if (added) return; // both asked for inside one frame: they finish together at its end
        added = h.runtime.loadScene(sceneWith(j, "Added", {"A"}), rt::LoadMode::Add);
        replacing = h.runtime.loadScene(sceneWith(j, "Menu", {"M"}), rt::LoadMode::Replace);
    });
    h.runtime.frame();
    ASSERT_TRUE(added && added->isDone() && replacing->isDone());
    // The first operation did finish, but the replacing load then removed its scene. It must
    // report null and not a pointer to a destroyed scene.
    EXPECT_EQ(added->scene(), nullptr);
    ASSERT_NE(replacing->scene(), nullptr);
    EXPECT_EQ(replacing->scene()->name(), "Menu");
    // `added->scene()` is null here, and setting a null scene must leave the active one as it is.
    h.runtime.setActiveScene(added->scene());
    EXPECT_EQ(h.runtime.activeScene(), replacing->scene());
}

TEST(Lifecycle, QuitRunsQuitMomentsThenEveryDestroyedMomentWithTheRootLast) {
    Journal j;
    {
        test::SceneHarness h;
        h.root().addRoot("Manager").add<JournalComponent>(&j, "R");
        h.runtime.loadScene(sceneWith(j, "S", {"A"}), rt::LoadMode::Add);
        h.runtime.frame();
        j.clear();
        h.runtime.shutdown();
    }
    // Compared after the harness is gone, so its destructor must not run any moment twice. All
    // quit moments come first, from the root on; the destroyed moments then run with the loaded
    // scene before the root, so managers outlive what uses them.
    EXPECT_EQ(j,
              (Journal{"R.quit", "A.quit", "A.deactivated", "A.destroyed", "R.deactivated", "R.destroyed"}));
}

TEST(Lifecycle, ObjectsMadeDuringAnUpdateStartActingTheNextFrame) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    struct Spawner : rt::Component {
        Journal* j = nullptr;
        bool done = false;
        void onUpdate() override {
            // Adds the child while updates are being handed out; the flag limits it to one.
            if (!done) node().addChild("Spawned").add<JournalComponent>(j, "S"), done = true;
        }
    };
    h.root().addRoot("N").add<Spawner>().j = &j;
    h.runtime.frame();
    // Creation and activation happen inside `add`, but start and update wait, although the frame's
    // updates were still under way.
    EXPECT_EQ(j, (Journal{"S.created", "S.activated"}));
    h.runtime.frame();
    EXPECT_EQ(j, (Journal{"S.created", "S.activated", "S.start", "S.update"}));
}

TEST(Lifecycle, AFailingMomentIsLoggedAndTheOthersStillRun) {
    Journal j; // outlives the harness, whose shutdown still writes to it
    test::SceneHarness h;
    struct Broken : rt::Component {
        void onUpdate() override { throw std::runtime_error("totalScore NOT initialized !!"); }
    };
    h.root().addRoot("Bad").add<Broken>();
    // Added after the failing node, so its updates come later in the frame and show that the
    // exception didn't break off the sweep.
    h.root().addRoot("Good").add<JournalComponent>(&j, "G");
    rt::LogCapture log;
    h.runtime.runFrames(2);
    EXPECT_TRUE(log.contains("totalScore NOT initialized !!"));
    EXPECT_TRUE(log.contains("Bad"));
    // One update for each of the two frames: the failure is caught every time, not just once.
    EXPECT_EQ(std::count(j.begin(), j.end(), "G.update"), 2);
}
