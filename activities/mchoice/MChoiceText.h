#pragma once
// MChoiceText: multiple choice with every question on screen at once. The choice is held per question:
// pressing an answer unpresses only its own question's answers. Answers show one of four looks (a sprite
// and a text colour each): normal, selected, correct and false.

#include <vector>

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
#include "runtime/ui/Sprite.h"

class SceneData;
class MChoiceText;

/// One answer of an MChoiceText question: the look is the sprite of the image on its node and the colour
/// of the first text below it.
class AnswerMChoiceText : public rt::Component, public rt::PointerDownHandler {
public:
    bool IsTrue = false;
    bool IsPressed = false;
    rt::Asset<rt::AudioClip> clickSound;
    rt::Ref<MChoiceText> mchoiceText; // found among the ancestors when created

    template <class V>
    void fields(V& v) {
        v("IsTrue", IsTrue);
        v("clickSound", clickSound);
    }

    void onPointerDown(rt::PointerEventData& e) override;
    /// Unpresses the answers of its own question, marks itself and has every listening answer refresh.
    void Press();
    void ClickAnswer(OnAnswerClick& e);
    void SetNormal();
    void SetSelected();
    void SetCorrect();
    void SetFalse();

protected:
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    void look(const rt::Asset<rt::Sprite>& sprite, rt::Color text);
};

/// On each MChoiceText question object; its children are the answers.
class MChoiceTextPanel : public rt::Component {
public:
    bool isCorrect = false;

    template <class V>
    void fields(V& v) {
        v("isCorrect", isCorrect);
    }

    /// Sets isCorrect if a true answer is chosen; never clears it.
    void CheckCorrect();
    /// True answers the correct look, the others the false look; all stop listening.
    void Solve();
    /// Every answer back to normal, choices cleared.
    void Unsolve();
};

/// Sizes the packer laid a question out with; nothing reads them at run time.
class MChoiceTextPanelDimensions : public rt::Component {
public:
    float width = 0;
    std::vector<rt::Ref<rt::Node>> answers;

    template <class V>
    void fields(V& v) {
        v("width", width);
        v("answers", answers);
    }
};

class MChoiceText : public MainManager {
public:
    SceneData* SD = nullptr;
    MChoiceSave Save;
    rt::Asset<rt::Sprite> normalSprite, selectedSprite, correctSprite, falseSprite;
    rt::Color normalTextColor = rt::Color::black();
    rt::Color selectedTextColor = rt::Color::black();
    rt::Color correctTextColor = rt::Color::black();
    rt::Color falseTextColor = rt::Color::black();

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("normalSprite", normalSprite);
        v("selectedSprite", selectedSprite);
        v("correctSprite", correctSprite);
        v("falseSprite", falseSprite);
        v("normalTextColor", normalTextColor);
        v("selectedTextColor", selectedTextColor);
        v("correctTextColor", correctTextColor);
        v("falseTextColor", falseTextColor);
    }

    /// Every question's answers trade places.
    virtual void Shuffle();

protected:
    void setUp() override;
    void onDestroyed() override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

private:
    void rebuildSave();
    ActivityRecord m_record;
};
