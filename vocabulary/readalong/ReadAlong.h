#pragma once
// The read-along activity: one recording played with Play, Pause and Stop while the passage it reads is
// highlighted phrase by phrase. The timing is a SubRip file whose blocks are the phrases in order; the
// phrases joined with single spaces are the passage, spread over text blocks named "Text<page>_<block>"
// ("Text1_1" first) on the pages of frameList. Each block holds whole phrases. Following the recording to
// its end completes the activity and opens the lesson menu.

#include <string>
#include <vector>

#include "core/frame/ActivityData.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Text.h"

class SceneData;
class HandleAudioScript;

class HighlightDisplayer : public rt::Component {
public:
    rt::Ref<rt::AudioSource> myAudioSource;
    rt::Asset<std::string> mySubsFile;
    rt::Ref<HandleAudioScript> handleAudioScript;
    rt::Ref<rt::Text> textToRead;
    std::vector<int> spaces;
    std::vector<std::string> subs;
    std::vector<double> timeForSubtitleToAppear;
    std::vector<rt::Ref<rt::Node>> frameList;
    int currentFrame = 0;
    std::shared_ptr<ActivityData> activityData;
    SceneData* SD = nullptr;
    rt::Color highlightColor = rt::Color::bytes(255, 214, 10);
    int i = 0;
    double previousStartTime = 0, durationOfCurrentHighlight = 0;
    int previousTextSpaces = 0;

    template <class V>
    void fields(V& v) {
        v("myAudioSource", myAudioSource);
        v("mySubsFile", mySubsFile);
        v("handleAudioScript", handleAudioScript);
        v("frameList", frameList);
        v("highlightColor", highlightColor);
    }

    /// Reads the timing and the recording's length (also called by tests with text of their own).
    void readTiming(const std::string& text);
    rt::Routine HighlightCurrentAudioPlaying(double timeElapsedBeforePause);
    void InsertColorTags();
    void RemoveColorTags();
    void ResetToFirstFrame();
    void AddAttempt();
    /// "<color=#RRGGBBAA>" of highlightColor.
    std::string openingTag() const;
    /// The text block of that name on any page, shown or not; nullptr when there is none.
    rt::Text* block(const std::string& name) const;

protected:
    void onStart() override;

private:
    bool m_ready = false;
    double m_wait = 0;
};

class HandleAudioScript : public rt::Component {
public:
    rt::Ref<rt::AudioSource> myAudioSource;
    rt::Ref<rt::Button> playButton, pauseButton, stopButton;
    rt::Ref<HighlightDisplayer> displayer;
    double timeElapsedBeforePause = 0;
    rt::RoutineHandle co;

    template <class V>
    void fields(V& v) {
        v("myAudioSource", myAudioSource);
        v("playButton", playButton);
        v("pauseButton", pauseButton);
        v("stopButton", stopButton);
    }

    void OnPlayClick();
    void OnPauseClick();
    void OnStopClick();
    void ActivatePlay();
    void DeactivatePlay();

protected:
    void onStart() override;
};
