#pragma once
// Unscramble: jumbled sentences, one a page. In the drag variant the words of a sentence stand in one row
// and are dragged into order; in the click variant (UnscrambleClick) they stand in a pool and a press
// writes each at the end of an answer line, from which a remove button takes the last one back. Check
// compares the words' text in their order with the solution, so equal words may swap; solved sentences
// freeze as plain text and are saved.

#include <string>
#include <vector>

#include "activities/unscramble/Pieces.h"
#include "activities/unscramble/SentenceModel.h"
#include "core/frame/MainManager.h"
#include "core/records/ActivitySave.h"
#include "lessons/setup/ActivityRecord.h"

class SceneData;

struct UnscrambleSave : BaseActivitySave {
    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
    }
};

class Unscramble : public MainManager {
public:
    /// Shuffles of one sentence before it is shown as it stands: its words admit only the solution order.
    static constexpr int kShuffleTries = 64;

    rt::Ref<rt::Node> sentencePrefab;
    rt::Ref<rt::Node> wordPrefab;
    rt::Ref<rt::Node> mainContainer;
    UnscrambleData* Data = nullptr;
    UnscrambleSave Save;
    SceneData* SD = nullptr;
    int wordSpaceH = 0;

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("sentencePrefab", sentencePrefab);
        v("wordPrefab", wordPrefab);
        v("mainContainer", mainContainer);
    }

    virtual void CreateSentences();
    virtual void LoadSentencesSave(rt::Node& sentence);
    virtual void SaveSentences(rt::Node& sentence);
    virtual void DisableObjects(rt::Node& sentence);
    virtual void CheckIfCorrect(rt::Node& sentence);
    virtual void ResetSentences(rt::Node& sentence);
    virtual void Shuffle(rt::Node& sentence);
    void LoadActivity();

    /// The sentence's index in the data (its page number from 0), or -1.
    int indexOf(const rt::Node& sentence) const;
    /// The entry's tokens with the first-letter rule of that sentence applied.
    unscramble::SentenceTokens tokensOf(int index) const;
    bool keepsCase(int index) const;

protected:
    void setUp() override;
    void onDestroyed() override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

    /// A new word tile for `token`, under `parent`.
    rt::Node* makeWord(const std::string& token, rt::Node& parent);
    /// What a shuffled row holds: the drag variant's words and ending, or the click variant's pool.
    enum class Row { WordsThenEnding, WordsOnly };
    /// Moves the children of `row` about until they no longer read as `solution`, within kShuffleTries;
    /// an ending goes back to the end after every try.
    void swapWords(rt::Node& row, const std::string& solution, Row kind, int index);
    /// Rebuilds the save from the sentences: one entry each, in page order.
    void rebuildSave();

private:
    void handOverPages();
    rt::Routine waitForPager();
    ActivityRecord m_record;
};

class UnscrambleClick : public Unscramble {
public:
    std::vector<rt::Ref<rt::Node>> ObjectsToReset;

    void CreateSentences() override;
    void LoadSentencesSave(rt::Node& sentence) override;
    void SaveSentences(rt::Node& sentence) override;
    void DisableObjects(rt::Node& sentence) override;
    void CheckIfCorrect(rt::Node& sentence) override;
    void ResetSentences(rt::Node& sentence) override;
    void Shuffle(rt::Node& sentence) override;

    /// The sentence's answer line (child 0), pool (child 1) and remove button (child 2).
    static rt::Node* answerLine(rt::Node& sentence) { return sentence.child(0); }
    static rt::Node* pool(rt::Node& sentence) { return sentence.child(1); }
    static rt::Node* removeButton(rt::Node& sentence) { return sentence.child(2); }

protected:
    void OnRestart(RestartEvent& e) override;

private:
    void WordToReset(rt::Node& sentence);
    void SetWordsBack();
    void EnableObjects(rt::Node& sentence);
    SentenceClick* poolSentence(rt::Node& sentence) const;
};

/// Registers the engines, their data and pieces for scene documents.
void registerUnscrambleComponents();
