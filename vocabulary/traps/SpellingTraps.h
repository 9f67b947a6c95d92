#pragma once
// The spelling-traps panel of the lesson vocabulary screen: one exercise per word whose entry marks trap
// letters. Play blinks the trap letters of the spaced-out word while the recording plays; then each trap
// letter becomes a blank with a one-letter field over it. Check colours the fields (green right, red
// wrong); try again reopens only the wrong ones. Numbered buttons move between the words; an info bubble
// explains the panel the first time it opens.
//
// Sections of SpellingTraps.cpp: helpers - one exercise - the panel - typing - the info bubble.

#include <string>
#include <vector>

#include "lessons/navigation/Navigation.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/Component.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"

class WordContainer;

/// One exercise: the spaced word, its translation, the answer fields and the buttons.
class SpellingTrapsContainer : public rt::Component {
public:
    rt::Ref<rt::Button> playBtn;
    rt::Ref<rt::Text> Word;
    rt::Ref<rt::Text> WordGreek;
    rt::Ref<rt::Image> correct, wrong;
    rt::Ref<rt::Button> checkBtn, tryAgainBtn;

    // State.
    std::vector<rt::Ref<rt::InputField>> answersList;
    std::string english;          // the entry's English text
    std::string key;              // the entry key, which names its recording
    std::vector<int> trapIndexes; // 1-based positions inside `english`, ascending, all in range

    template <class V>
    void fields(V& v) {
        v("playBtn", playBtn);
        v("Word", Word);
        v("WordGreek", WordGreek);
        v("correct", correct);
        v("wrong", wrong);
        v("checkBtn", checkBtn);
        v("tryAgainBtn", tryAgainBtn);
    }

    /// The letter field `i` should hold (the English character at trap position i).
    std::string expectedLetter(size_t i) const;
    /// Selects the first empty answer field at the end of the frame.
    void ActivateFirstBlankInputField();
    rt::Routine Activate();
};

class SpellingTrapsScript : public rt::Component {
public:
    static SpellingTrapsScript* Instance() { return s_instance.get(); }

    rt::Ref<rt::Node> spellingTrapContainer; // the exercise template
    rt::Ref<rt::AudioSource> myAudioSource;
    rt::Ref<rt::Node> navigationButton; // template of the numbered buttons
    rt::Ref<rt::Node> navigationPanel;

    // State.
    std::vector<rt::Ref<SpellingTrapsContainer>> spellingTrapContainerList;
    std::vector<rt::Ref<rt::Button>> navigationButtons;
    rt::Color initialColor = rt::Color::bytes(0, 0, 0);
    rt::Ref<SpellingTrapsContainer> currentSpellingTrap;
    rt::Ref<WordContainer> currentWordContainer;
    int currentTextIndex = -1;
    int currentShowingSpellingTrapWordNumber = 0;

    template <class V>
    void fields(V& v) {
        v("spellingTrapContainer", spellingTrapContainer);
        v("myAudioSource", myAudioSource);
        v("navigationButton", navigationButton);
        v("navigationPanel", navigationPanel);
    }

    static constexpr const char* kOpenTag = "<color=#00B9E9FF>";
    static constexpr const char* kCloseTag = "</color>";
    static rt::Color rightColour() { return rt::Color::bytes(21, 122, 0, 255); }
    static rt::Color wrongColour() { return rt::Color::bytes(192, 0, 0, 255); }

    /// " b i r d" for "bird".
    static std::string spacedWord(const std::string& english);
    /// The valid trap positions of `list` for `english`; the others are left out with a log line.
    static std::vector<int> trapPositions(const std::vector<std::string>& list, const std::string& english,
                                          const std::string& key);

    void OnNavigationBtnClick(int number);
    void OnSpellingTrapPlayBtnClick(SpellingTrapsContainer& exercise);
    void OnSpellingTrapCheckBtnClick(SpellingTrapsContainer& exercise);
    void OnSpellingTrapTryAgainBtnClick(SpellingTrapsContainer& exercise);
    /// Stops the recording and the blinking of the shown exercise.
    void ResetPreviousPlayingSpellingTrap();
    bool blinking() const { return bool(m_blink); }

protected:
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;
    void onUpdate() override;
    void onDestroyed() override;

private:
    void build();
    rt::Routine HighLightTrapLetters(rt::Ref<SpellingTrapsContainer> exercise);
    void makeAnswerFields(SpellingTrapsContainer& exercise);
    void moveSelection(int step);

    rt::RoutineHandle m_blink;
    bool m_built = false;
    static rt::Ref<SpellingTrapsScript> s_instance;
};

/// On every answer field: typing makes the letter small unless a capital is expected, and enables check
/// once every field has a letter.
class OnValueChange : public rt::Component {
public:
    template <class V>
    void fields(V&) {}
    void ValueChange();
    void SetCheckBtnState();

protected:
    void onActivated() override;
    void onDeactivated() override;

private:
    SpellingTrapsContainer* exercise() const;
};

/// The panel's info button (a child of the panel); its first child is the bubble. It opens by itself the
/// first time the panel is shown and then on each tap; an open bubble closes after a few seconds.
class InfoButtonSpelling : public rt::Component {
public:
    bool showSpellingTrapInfo = true;
    float autoHideSeconds = 4;

    template <class V>
    void fields(V& v) {
        v("showSpellingTrapInfo", showSpellingTrapInfo);
        v("autoHideSeconds", autoHideSeconds);
    }
    void openInfo();
    void toggleBubble();
    bool bubbleShown() const;

protected:
    void onStart() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    rt::Node* bubble() const;
    rt::Routine hideLater();
    rt::RoutineHandle m_hide;
};

/// For a screen whose ordinary info button stands where the spelling-traps one goes: a click swaps them
/// (when the lesson has spelling traps) and opens the spelling bubble the first time.
class OpenSpellingInfo : public ClickControl {
public:
    rt::Ref<rt::Node> info, infoSpelling;
    rt::Ref<InfoButtonSpelling> infoButtonSpelling;

    template <class V>
    void fields(V& v) {
        v("info", info);
        v("infoSpelling", infoSpelling);
        v("infoButtonSpelling", infoButtonSpelling);
    }
    void OnClick() override;
};

/// Puts the ordinary info button back.
class CloseSpellingInfo : public ClickControl {
public:
    rt::Ref<rt::Node> info, infoSpelling;

    template <class V>
    void fields(V& v) {
        v("info", info);
        v("infoSpelling", infoSpelling);
    }
    void OnClick() override;
};
