#pragma once
// A UI test screen whose root scene holds the popup manager with every popup template.

#include "core/popups/PopupManager.h"
#include "core/popups/PopupTemplates.h"
#include "tests/ui/UiHarness.h"

namespace test {

inline PopupManager& addPopupManager(rt::Scene& root) {
    registerPopupComponents();
    rt::Node& n = root.addRoot("Popups");
    auto& container = n.add<PrefabContainer>();
    addPopupTemplates(root, container);
    auto& manager = n.add<PopupManager>();
    manager.popupContainer = &container;
    return manager;
}

struct PopupScreen {
    explicit PopupScreen(rt::Vec2 screen = {1920, 1080}, Draw draw = Draw::No) : h(screen, draw) {
        manager = &addPopupManager(h.root());
        h.runtime.frame();
    }
    UiHarness h;
    PopupManager* manager = nullptr;
};

} // namespace test
