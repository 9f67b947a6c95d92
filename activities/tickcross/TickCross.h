#pragma once
// Tick-or-cross: each question shows a few sentences, each with a marker the learner opens to choose tick
// or cross. The choices of a question are linked: ticking one sentence crosses the others, crossing one
// ticks the others. Check freezes the markers that agree with the key and scores each question whose true
// sentence is ticked; the other markers go back to their first look. It has its own check and restart
// buttons and score text (no activity frame), and saves the choices as they were at the last check.
//
// Scene: MainScript's node holds the questions (Question) as its children; a sentence (tickcross::Sentence)
// holds its marker (DropDownScript: a Button and an Image, the tick and cross option buttons its children).

#include <memory>
#include <string>
#include <vector>

#include "core/events/Events.h"
#include "core/frame/ActivityData.h"
#include "core/records/ActivitySave.h"
#include "lessons/setup/ActivityRecord.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Focusable.h"
#include "runtime/ui/Sprite.h"

namespace rt {
class Button;
class Text;
} // namespace rt
class SceneData;

struct TickCrossSave : BaseActivitySave {
    std::vector<bool> givenAnswers; // per sentence, all questions in order: ticked
    std::vector<bool> hasPlayed;    // per sentence: chosen

    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
        v("givenAnswers", givenAnswers);
        v("hasPlayed", hasPlayed);
    }
};

class Question : public rt::Component {
public:
    rt::Ref<rt::Text> Number;
    std::vector<NodeRef> sentencesList;

    template <class V>
    void fields(V& v) {
        v("Number", Number);
        v("sentencesList", sentencesList);
    }
};

namespace tickcross {
/// One sentence of a question with its marker (not the unscramble's sentence).
class Sentence : public rt::Component {
public:
    rt::Ref<rt::Text> letter;
    rt::Ref<rt::Text> sentence;
    NodeRef dropDown;

    template <class V>
    void fields(V& v) {
        v("letter", letter);
        v("sentence", sentence);
        v("dropDown", dropDown);
    }
};
} // namespace tickcross

class DropDownScript : public rt::Component, public rt::PointerDownHandler, public rt::CancelHandler {
public:
    rt::Ref<rt::Button> tick, cross;
    rt::Asset<rt::AudioClip> UIClick;
    rt::Asset<rt::Sprite> tickImage, crossImage;
    bool isCorrect = false;  // the question's true sentence
    bool isSelected = false; // ticked
    bool hasPlayed = false;  // a choice was made

    static rt::Ref<DropDownScript> Instance;               // the marker created last
    static rt::Ref<DropDownScript> currentDropDownEnabled; // the marker whose options are open

    template <class V>
    void fields(V& v) {
        v("tick", tick);
        v("cross", cross);
        v("UIClick", UIClick);
        v("tickImage", tickImage);
        v("crossImage", crossImage);
        v("isCorrect", isCorrect);
    }

    void onPointerDown(rt::PointerEventData& e) override;
    /// Escape closes the open options without a choice, as a drop-down list closes.
    bool onCancel() override;
    void OnTickClick();
    void OnCrossClick();
    /// Hides the options.
    void close();
    bool isOpen() const;
    void show(const rt::Asset<rt::Sprite>& sprite);
    rt::Button* button() const;
    /// The other markers of this marker's question (the Question on its grandparent).
    std::vector<DropDownScript*> others() const;

protected:
    void onCreated() override;
    void onStart() override;

private:
    void sound() const;
    void choose(bool ticked);
};

class MainScript : public rt::Component {
public:
    rt::Ref<rt::Button> checkBtn, restartBtn;
    rt::Ref<rt::Text> scoreText;
    rt::Asset<rt::Sprite> initialDropDownSprite;
    rt::Asset<rt::AudioClip> checkSound, restartSound;
    SceneData* SD = nullptr;
    std::shared_ptr<ActivityData> activityData;
    TickCrossSave Save;
    bool countAttempt = false;
    NextActivityEvent nextActivityEvent;
    std::vector<NodeRef> questionsList;
    std::vector<bool> givenAnswersList, hasPlayedList;

    template <class V>
    void fields(V& v) {
        v("checkBtn", checkBtn);
        v("restartBtn", restartBtn);
        v("scoreText", scoreText);
        v("initialDropDownSprite", initialDropDownSprite);
        v("checkSound", checkSound);
        v("restartSound", restartSound);
    }
    static void methods(rt::MethodList<MainScript>& m) {
        m("ChangeCountAttemptValue", &MainScript::ChangeCountAttemptValue);
        m("OnCheckClick", &MainScript::OnCheckClick);
        m("OnRestartClick", &MainScript::OnRestartClick);
    }

    void ChangeCountAttemptValue(bool value) { countAttempt = value; }
    void OnCheckClick();
    void OnRestartClick();
    void showScore();
    /// Every marker, question by question.
    std::vector<DropDownScript*> markers() const;

protected:
    void onStart() override;
    void onDestroyed() override;

private:
    void restore();
    ActivityRecord m_record;
};

/// Registers MainScript, Question, tickcross::Sentence (as "TickSentence") and DropDownScript.
void registerTickCrossComponents();
