#pragma once
// DragDrop: items are dragged from a pool onto targets that take one each; an item is right on the
// target with its pair id. Check colours and freezes the right targets and shakes the wrong items back
// to the pool. Category: the targets are jars taking several items; a jar holding exactly its items, all
// right, closes with its lid. Both save one record per item (right or not, and where it stood).

#include <vector>

#include "activities/dragdrop/Pieces.h"
#include "core/frame/MainManager.h"
#include "core/records/ActivitySave.h"
#include "lessons/setup/ActivityRecord.h"
#include "runtime/ui/Sprite.h"

namespace rt {
class Text;
}
class SceneData;

struct DragDropSave : BaseActivitySave {
    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
    }
};

class DragDrop : public MainManager {
public:
    static constexpr float kShake = 8.3f;
    static constexpr float kEffectSeconds = 0.5f;

    std::vector<rt::Ref<rt::Node>> wrongList;
    bool ShuffleOnStart = true;
    bool ShuffleOnRestart = true;
    std::vector<rt::Ref<rt::Node>> dragsList;
    std::vector<rt::Ref<rt::Node>> dropsList;
    rt::Color correctColor = rt::Color::bytes(120, 210, 140);
    rt::Color startingColor = rt::Color::white();
    rt::Color startingDragColor = rt::Color::white();
    SceneData* SD = nullptr;
    DragDropSave Save;

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("ShuffleOnStart", ShuffleOnStart);
        v("ShuffleOnRestart", ShuffleOnRestart);
        v("dragsList", dragsList);
        v("dropsList", dropsList);
        v("correctColor", correctColor);
    }

    /// Takes the item's right-or-not from its saved record.
    virtual void LoadSentencesSave(rt::Node& item);
    /// Restore: a right item goes back onto its target.
    virtual void createPairs(rt::Node& item);
    /// Judges what the target holds; adds to the score.
    virtual void checkPairs(rt::Node& target);
    virtual void wrongEffect(rt::Node& item);
    virtual void onCompleteEffect(rt::Node& item);
    virtual void resetDrags(rt::Node& target);
    void shuffleDrags();

    /// Wrong items still shaking or growing on their way back to the pool.
    int effectsRunning() const { return m_effects; }

protected:
    void setUp() override;
    void onDestroyed() override;
    bool isMoving() const override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

    /// Restores every item from the save, then lays the board out as one pass would.
    virtual void restore();
    /// Clears the save and writes one record per item, in dragsList order.
    void SavePairs();
    /// Lets every item block pointer hits again and clears its right mark.
    void enableDrags();
    /// Starts the wrong items' effects (wrongList, shuffled first).
    void sendWrongBack();
    static Drag* drag(rt::Node* n) { return n ? n->get<Drag>() : nullptr; }
    static DropPanel* panel(rt::Node* n) { return n ? n->get<DropPanel>() : nullptr; }
    static void capitalizeFirst(Drag& item, bool upper);

private:
    ActivityRecord m_record;
    int m_effects = 0;
    int m_restoredIndex = 0;
};

/// Right items take a coloured sprite of their pair instead of colouring the target.
class DragDropBees : public DragDrop {
public:
    std::vector<rt::Asset<rt::Sprite>> colorSprites;
    rt::Asset<rt::Sprite> graySprite;

    template <class V>
    void fields(V& v) {
        DragDrop::fields(v);
        v("colorSprites", colorSprites);
        v("graySprite", graySprite);
    }

    void checkPairs(rt::Node& target) override;
    void resetDrags(rt::Node& target) override;
};

/// Right items change colour as well.
class DragDropChange : public DragDrop {
public:
    rt::Color correctDragColor = rt::Color::bytes(120, 210, 140);

    template <class V>
    void fields(V& v) {
        DragDrop::fields(v);
        v("correctDragColor", correctDragColor);
    }

    void checkPairs(rt::Node& target) override;
    void resetDrags(rt::Node& target) override;
    void createPairs(rt::Node& item) override;
};

/// A text per pair lights up when its target is right.
class DragDropSunMoon : public DragDrop {
public:
    std::vector<rt::Ref<rt::Text>> dropTexts;
    rt::Color textInitColor = rt::Color::black();
    rt::Color textCorrectColor = rt::Color::bytes(38, 132, 89);

    template <class V>
    void fields(V& v) {
        DragDrop::fields(v);
        v("dropTexts", dropTexts);
        v("textInitColor", textInitColor);
        v("textCorrectColor", textCorrectColor);
    }

    void checkPairs(rt::Node& target) override;
    void resetDrags(rt::Node& target) override;

private:
    rt::Text* dropText(int pairId) const;
};

class Category : public DragDrop {
public:
    static constexpr rt::Color kClosedJar = rt::Color::bytes(148, 148, 148, 255);
    std::vector<rt::Ref<rt::Node>> dragsToReset;

    void createPairs(rt::Node& item) override;
    void checkPairs(rt::Node& jar) override;
    void onCompleteEffect(rt::Node& item) override;
    void resetDrags(rt::Node& jar) override;
    /// Closes the jar when it holds exactly its items, all right: no more items, none taken out.
    void disableDrops(rt::Node& jar);
    /// Every lid back where it stood.
    void unCapJars();

protected:
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;
    void restore() override;

private:
    void markRight(Drag& item, const CatPanel& jar);
    bool m_restoring = false;
};

/// Registers the engines and their pieces for scene documents.
void registerDragDropComponents();
