#pragma once
// PlayOneWord: on the English text of every row of the lesson screen (the text is also a button). A tap
// plays the row alone and ends play-all; a click from code (play-all, the example panel) only plays it.

#include "runtime/scene/Component.h"
#include "runtime/scene/Object.h"

class WordContainer;

class PlayOneWord : public rt::Component {
public:
    /// The most recently created instance: the target of stop requests.
    static PlayOneWord* PlayOneWordVars() { return s_last.get(); }
    /// The row now playing, or nullptr.
    static WordContainer* currentPlayingWord();

    void PlayCurrentWord();
    /// Stops whatever row is playing (it counts neither as heard nor as done).
    static void ResetPreviousPlayingAudio();
    /// Clicks the text's button from code: plays the row without ending play-all.
    void clickFromCode();

    template <class V>
    void fields(V&) {}

protected:
    void onCreated() override { s_last = this; }
    void onActivated() override;
    void onDeactivated() override;

private:
    WordContainer* row() const;
    bool m_fromCode = false;
    static rt::Ref<PlayOneWord> s_last;
};
