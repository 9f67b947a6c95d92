/*
 * Lets a test describe targets and items as plain specs and play the activity by number. The
 * constructor picks the engine, builds the nodes and enters them in the engine's dropsList and
 * dragsList, which the accessors later index. Tests then act through drop, check and restart, and
 * read the outcome from an item's parent and text, a target's colour and the score. Those actions
 * leave motion running, so settle belongs between an action and reading its final state.
 */
#pragma once
// A drag-and-drop board built in code on a headless 1:1 screen: a pool at the bottom, targets above it
// (one-item panels or category jars with lids), the engine, and a SceneData whose record is stored in a
// real SQLite file. Items are dragged with the real pointer and event system.

#include <memory>
#include <string>
#include <vector>

#include "activities/dragdrop/DragDrop.h"
#include "core/events/EventManager.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "tests/ui/UiHarness.h"

namespace test {

const rt::Color kPanel = rt::Color::bytes(240, 240, 240);
// Given to the engine as its correctColor, and distinct from kPanel, so a test can tell a target
// marked correct from an untouched one.
const rt::Color kRight = rt::Color::bytes(0, 200, 0);

struct ItemSpec {
    std::string text;
    int pairId = 1;
    std::string group;
};
// Panels read group and capitalize, jars read correctItems and maxItems; fields of the other sort
// are ignored. Only pairId serves both.
struct TargetSpec {
    int pairId = 1;
    std::string group;
    bool capitalize = false;
    int correctItems = 0; // jars
    int maxItems = 4;     // jars
};

// Chooses the engine. Jars also switches the targets to CatPanel and the items to DragCat, and
// SunMoon adds a text label per target; the rest share plain panels and items.
enum class Kind { Panels, Jars, Change, SunMoon, Bees };

class Board {
public:
    Board(Kind kind, std::vector<TargetSpec> targets, std::vector<ItemSpec> items, bool shuffle = false)
        : kind(kind) {
        rt::setLogToStderr(false);
        registerDragDropComponents();
        rt::Node& board = h.canvas.addChild("Board");
        board.setSizeDelta({1800, 1000});
        board.setActive(false); // built whole first, as a loaded scene is, then created at once
        sd = &board.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        switch (kind) {
        case Kind::Panels:
            engine = &board.add<DragDrop>();
            break;
        case Kind::Jars:
            engine = &board.add<Category>();
            break;
        case Kind::Change:
            engine = &board.add<DragDropChange>();
            break;
        case Kind::SunMoon:
            engine = &board.add<DragDropSunMoon>();
            break;
        case Kind::Bees:
            engine = &board.add<DragDropBees>();
            break;
        }
        engine->correctColor = kRight;
        // Off unless asked for, so that neither start nor restart shuffles the items.
        engine->ShuffleOnStart = engine->ShuffleOnRestart = shuffle;
        const bool jars = kind == Kind::Jars;
        for (size_t i = 0; i < targets.size(); ++i) {
            const TargetSpec& t = targets[i];
            // Centres lie at -700, -300, 100 and 500, which leaves 100 between targets 300 wide.
            float x = -700 + float(i) * 400;
            rt::Node& n = h.box(board, "Panel" + std::to_string(i + 1), {x, 250},
                                {300, jars ? 400.0f : 100.0f}, kPanel);
            n.add<rt::CanvasGroup>();
            if (jars) {
                auto& v = n.add<rt::VerticalLayoutGroup>();
                v.spacing = 10;
                v.childControlWidth = v.childControlHeight = false;
                v.childForceExpandWidth = v.childForceExpandHeight = false;
                auto& jar = n.add<CatPanel>();
                jar.PairId = t.pairId;
                jar.correctItems = t.correctItems;
                jar.maxItems = t.maxItems;
                rt::Node& lid = h.box(board, "Lid" + std::to_string(i + 1), {x, 500}, {320, 40});
                // The lid must not catch the pointer. At rest it sits just above its jar, whose
                // top edge is at 450 while the lid starts at 480.
                lid.get<rt::Image>()->raycastTarget = false;
                jar.cap = rt::Ref<rt::Node>(&lid);
            } else {
                auto& p = n.add<DropPanel>();
                p.PairId = t.pairId;
                p.Group = t.group;
                p.capitalize = t.capitalize;
            }
            if (kind == Kind::SunMoon) {
                rt::Node& label = board.addChild("Label" + std::to_string(i + 1));
                auto& text = label.add<rt::Text>();
                text.color = rt::Color::black();
                // Filled in the same loop as dropsList, so label and target share an index. The
                // cast holds because this kind created that engine.
                static_cast<DragDropSunMoon*>(engine)->dropTexts.emplace_back(&text);
            }
            engine->dropsList.emplace_back(&n);
        }
        pool = &h.box(board, "Pool", {0, -350}, {1700, 120}, rt::Color::bytes(200, 200, 200));
        auto& row = pool->add<rt::HorizontalLayoutGroup>();
        row.spacing = 10;
        row.childControlWidth = row.childControlHeight = false;
        row.childForceExpandWidth = row.childForceExpandHeight = false;
        for (size_t i = 0; i < items.size(); ++i) {
            rt::Node& n = h.box(*pool, "Item" + std::to_string(i + 1), {0, 0}, {150, 60});
            Drag* d = jars ? &n.add<DragCat>() : &n.add<Drag>();
            d->PairId = items[i].pairId;
            d->Group = items[i].group;
            // Only an item reading "cat" gets a replacement text; the others leave it empty.
            if (jars) static_cast<DragCat*>(d)->changed = items[i].text == "cat" ? "CAT!" : "";
            rt::Node& label = n.addChild("Text");
            auto& text = label.add<rt::Text>();
            text.text = items[i].text;
            // A press at the item's centre has to hit the item itself, not its label.
            text.raycastTarget = false;
            engine->dragsList.emplace_back(&n);
        }
        sd->lessonID = "L9";
        sd->sceneID = "Act1";
        sd->enableSave = true;
        sd->activityData = std::make_shared<ActivityData>();
        // A jar takes several items, so jars score per item and panels per target: five items make
        // 5 with two jars, but 3 with three panels.
        sd->activityData->totalScore = int(jars ? items.size() : targets.size());
        board.setActive(true);
        settle();
    }
    ~Board() { h.runtime.shutdown(); }

    /// Runs frames until nothing moves, a postponed check or restart included.
    void settle() {
        // Each round begins with a frame in which postponed work can start new motion, then waits
        // for tweens and effects to end. The cap of 2000 frames a round keeps endless motion from
        // hanging the test; settle then returns without reporting it.
        for (int round = 0; round < 3; ++round) {
            h.runtime.frame();
            for (int i = 0; i < 2000 && (h.runtime.tweens().count() > 0 || engine->effectsRunning() > 0); ++i)
                h.runtime.frame();
        }
    }
    // Items, targets and lids count from 1, like the node names "Item1" and "Panel1". The number
    // is not range-checked.
    rt::Node& item(int i) { return *engine->dragsList[size_t(i - 1)]; }
    rt::Node& target(int i) { return *engine->dropsList[size_t(i - 1)]; }
    // For jars only, as other targets have no CatPanel.
    rt::Node& lid(int i) { return *target(i).get<CatPanel>()->cap; }
    /// Drags item `i` onto target `t` (0: onto the pool's far right end, where nothing takes it).
    void drop(int i, int t) {
        // The pool is 1700 wide, so 800 from its centre is still 50 inside the right edge.
        rt::Vec2 to = t > 0 ? rt::screenCenterOf(target(t)) : rt::screenCenterOf(*pool) + rt::Vec2{800, 0};
        h.pointer.drag(rt::screenCenterOf(item(i)), to, 6);
        h.runtime.frame();
    }
    // Gives the parent's name, such as "Pool" or "Panel2", or an empty string for an item without
    // a parent.
    std::string where(int i) { return item(i).parent() ? item(i).parent()->name() : ""; }
    std::string text(int i) { return item(i).get<Drag>()->text()->text; }
    rt::Color colour(rt::Node& n) { return n.get<rt::Image>()->color; }
    bool open(int t) { return target(t).get<DropPanel>()->blocking(); }
    // Goes through the event manager, as restart does, and runs no frames itself.
    void check() { EventManager::Instance().Dispatch(CheckEvent{}); }
    void restart() { EventManager::Instance().Dispatch(RestartEvent{}); }
    int score() const { return sd->activityData->score; }

    Kind kind;
    UiHarness h;
    // These pointers refer to parts of the scene held by h and own nothing, so they are valid only
    // while it lives.
    SceneData* sd = nullptr;
    DragDrop* engine = nullptr;
    rt::Node* pool = nullptr;
};

} // namespace test
