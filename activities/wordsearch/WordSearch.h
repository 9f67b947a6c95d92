#pragma once
// WordSearch: the word-search engine. The learner drags along a row or a column of the letter grid; the
// letters become the selected label's current word, and on release they turn into coloured gems.
// Pressing another label commits the selection to the previous one. Check solves every label whose
// letters spell its word; solved words are saved as the tiles' sibling indices and restored at start.

#include <string>
#include <vector>

#include "activities/wordsearch/GridPattern.h"
#include "activities/wordsearch/Pieces.h"
#include "core/frame/MainManager.h"
#include "core/records/ActivitySave.h"
#include "lessons/setup/ActivityRecord.h"

class SceneData;

struct ColoredWord {
    std::vector<int32_t> lettersIndexes; // sibling indices of a correct label's tiles, in word order

    template <class V>
    void fields(V& v) {
        v("lettersIndexes", lettersIndexes);
    }
};

struct WordSearchSave : BaseActivitySave {
    std::vector<ColoredWord> coloredWords; // one per label, in label order

    template <class V>
    void fields(V& v) {
        BaseActivitySave::fields(v);
        v("coloredWords", coloredWords);
    }
};

class WordSearch : public MainManager {
public:
    enum class TweenType { rotate = 0, pop = 1 };

    NodeRef currentLetter, startLetter, endLetter;
    rt::Vec2 startPos{}, endPos{};
    GridPattern gridPattern;
    std::vector<NodeRef> LetterList; // every tile in grid order; taken from the LetterGrid when empty
    std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    NodeRef selectedWordText;
    TweenType tweenType = TweenType::rotate;
    rt::Color letterBackColor = rt::Color::bytes(115, 205, 255);
    rt::Color letterTextColorDefault = rt::Color::bytes(255, 255, 255);
    rt::Color letterTextColor = rt::Color::bytes(255, 255, 255);
    rt::Color selectColor = rt::Color::bytes(253, 220, 0);
    SceneData* SD = nullptr;
    WordSearchSave Save;
    rt::Asset<rt::AudioClip> clickSound;

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("LetterList", LetterList);
        v("alphabet", alphabet);
        v("tweenType", tweenType);
        v("letterBackColor", letterBackColor);
        v("letterTextColorDefault", letterTextColorDefault);
        v("letterTextColor", letterTextColor);
        v("selectColor", selectColor);
        v("clickSound", clickSound);
    }

    void OnPointerEvent(PointerEvent& e);
    void OnSelect(SelectionEvent& e);
    void OnSelectWord(SelectedWordEvent& e);

    void FillRandom();
    void loadCorrect();
    /// Selects the first open label; with none open, the grid stops taking selections.
    void SelectWordText();
    void ClearOtherWords();
    void Colorize();
    /// On release: a line of at most one tile is dropped.
    void clearIt();
    void ClearAll(rt::Node& tile);
    void fixColor(rt::Node& tile);
    void ColorWords();
    void gemTween(rt::Node& gem);
    void gemReset(rt::Node& gem);
    void OnCompleteGemRotation(rt::Node& gem);
    void OnCompleteGemScale(rt::Node& gem);

    /// The tiles of the line being dragged (or last dragged), from start to end.
    const std::vector<NodeRef>& line() const { return m_line; }
    WordText* selectedLabel() const;

protected:
    void setUp() override;
    void onActivated() override;
    void onDeactivated() override;
    void onDestroyed() override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

private:
    rt::Routine gemSequence(std::vector<NodeRef> tiles);
    void stopGemSequence();
    void scaleLabel(rt::Node& label, float to, float seconds);
    void turnGem(rt::Node& gem); // sound, letter colour and colour sprite, when a gem has turned
    std::vector<WordText*> labels() const;
    bool inAnyWord(const rt::Node* tile) const;

    std::vector<NodeRef> m_line;
    rt::RoutineHandle m_gems;
    ActivityRecord m_record;
};

/// Registers WordSearch, LetterGrid, LetterPress, Gem, WordText and BlockGrid for scene documents.
void registerWordSearchComponents();
