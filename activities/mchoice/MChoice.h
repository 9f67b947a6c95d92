#pragma once
// MChoice: multiple choice with one question per page of the pager. A question object's first child is
// the question (a picture or a text), the others are coloured answer tiles; pressing a tile clears every
// other listening tile, so only one question may be on screen at a time. Check freezes the solved
// questions in the correct colours and clears the others; the stored record keeps one solved flag per
// question.

#include <string>

#include "activities/mchoice/ChoiceCommon.h"
#include "core/events/Events.h"
#include "core/frame/MainManager.h"
#include "lessons/setup/ActivityRecord.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/base/Math.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"

class SceneData;

/// One answer tile of an MChoice question: the tile is the image on its node, its text the text on the
/// first child.
class Answer : public rt::Component, public rt::PointerDownHandler {
public:
    bool IsTrue = false;
    bool IsPressed = false;
    rt::Color selectedColor = rt::Color::bytes(145, 145, 200);
    rt::Color selectedTextColor = rt::Color::white();
    rt::Color clearSelectedColor = rt::Color::bytes(145, 145, 200);
    rt::Color clearSelectedTextColor = rt::Color::white();
    rt::Asset<rt::AudioClip> clickSound;
    ClearAnswerEvent clearAnswerEvent;

    template <class V>
    void fields(V& v) {
        v("IsTrue", IsTrue);
        v("selectedColor", selectedColor);
        v("selectedTextColor", selectedTextColor);
        v("clearSelectedColor", clearSelectedColor);
        v("clearSelectedTextColor", clearSelectedTextColor);
        v("clickSound", clickSound);
    }

    void onPointerDown(rt::PointerEventData& e) override;
    /// Clears every listening answer, then marks this one.
    void Press();
    void ClearAnswer(ClearAnswerEvent&) { ClearIt(); }
    /// Enabled again, not chosen, clear colours.
    void ClearIt();
    void paint(rt::Color tile, rt::Color text);

protected:
    void onCreated() override { IsPressed = false; }
    void onActivated() override;
    void onDeactivated() override;
};

/// On each MChoice question object.
class McPanel : public rt::Component {
public:
    bool isCorrect = false;

    template <class V>
    void fields(V& v) {
        v("isCorrect", isCorrect);
    }
};

class MChoice : public MainManager {
public:
    SceneData* SD = nullptr;
    MChoiceSave Save;
    rt::Color correctAnswerColor = rt::Color::bytes(125, 255, 0);
    rt::Color correctAnswerTextColor = rt::Color::white();

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("correctAnswerColor", correctAnswerColor);
        v("correctAnswerTextColor", correctAnswerTextColor);
    }

    /// Every question's answers trade places.
    virtual void Shuffle();
    void LoadActivity();
    /// A solved question: its answers stop listening and its true answers show the correct colours.
    void DisableObjects(rt::Node& question);
    void ClearWrong();

protected:
    void setUp() override;
    void onDestroyed() override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

private:
    void rebuildSave();
    /// Hands the questions to the pager, and colours its knobs if the activity was judged; the pager
    /// lives in the template scene, which may load a few frames after this one.
    rt::Routine pageWhenPagerArrives();
    void page();
    ActivityRecord m_record;
};

/// Registers MChoice, Answer, McPanel and the text variant's components for scene documents.
void registerMChoiceComponents();
