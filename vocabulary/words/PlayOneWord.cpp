/*
 * Passes taps on a row's English text to the screen, which keeps track of the playing row. Taps
 * and clicks from code go through the same button listener, and m_fromCode tells them apart.
 */
#include "vocabulary/words/PlayOneWord.h"

#include "vocabulary/words/AddWords.h"

rt::Ref<PlayOneWord> PlayOneWord::s_last;

WordContainer* PlayOneWord::currentPlayingWord() {
    AddWords* screen = AddWords::AddWordsVars();
    return screen ? screen->playingRow() : nullptr;
}

WordContainer* PlayOneWord::row() const {
    return node().findInParents<WordContainer>();
}

void PlayOneWord::onActivated() {
    if (auto* b = get<rt::Button>())
        b->onClick.add(
            [this] {
                AddWords* screen = AddWords::AddWordsVars();
                if (!m_fromCode && screen) {
                    screen->TurnOffPlayAll();
                    screen->EmptyPlayAllList();
                }
                PlayCurrentWord();
            },
            this);
}

void PlayOneWord::onDeactivated() {
    // The listener captures this; left in place, a reactivated row would hold two and play twice
    // per tap.
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

void PlayOneWord::clickFromCode() {
    auto* b = get<rt::Button>();
    if (!b) return PlayCurrentWord();
    // Set only around click(), because the listener reads it; without it, play-all would empty its
    // own list.
    m_fromCode = true;
    b->click();
    m_fromCode = false;
}

void PlayOneWord::PlayCurrentWord() {
    AddWords* screen = AddWords::AddWordsVars();
    WordContainer* r = row();
    if (screen && r) screen->playRow(*r);
}

void PlayOneWord::ResetPreviousPlayingAudio() {
    if (AddWords* screen = AddWords::AddWordsVars()) screen->stopPlayingRow();
}
