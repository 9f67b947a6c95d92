#pragma once
// CrossWord: the crossword engine. Each cell is a one-character input; each word an ordered list of cells
// with its solution. The learner picks a word by its number tile or by pressing one of its cells (pressing
// a crossing cell again switches to its other word), types letters that move on through the word
// (Backspace goes back a cell, the arrows move within the word; the engine reads the keys itself, so its
// cells' inputs only show the letter and the caret), and checks: every word whose cells spell
// its solution is frozen and its number tile turns green; the other cells are emptied. Nothing is saved.

#include <string>
#include <vector>

#include "activities/crossword/Pieces.h"
#include "core/frame/MainManager.h"

struct ListOfWords {
    CellList word; // the cells, in reading order
    std::string solution;

    template <class V>
    void fields(V& v) {
        v("word", word);
        v("solution", solution);
    }
};

class CrossWord : public MainManager {
public:
    std::vector<ListOfWords> listOfWords; // word n is entry n - 1
    std::vector<CellList> allWords;       // appended by Init, in listOfWords order
    NodeRef currentInput;                 // the cell whose text changed last
    ColorNumEvent colorNumEvent;
    ResetNumEvent resetNumEvent;
    NumClickEvent numClickEvent;

    template <class V>
    void fields(V& v) {
        MainManager::fields(v);
        v("listOfWords", listOfWords);
    }

    const CellList& currentWord() const { return m_currentWord; }
    /// Assigning the word being edited also highlights it.
    void setCurrentWord(const CellList& word);

    /// Every cell joins its words again, enabled and empty.
    void Init();
    void OnNumClick(NumClickEvent& e);
    void OnLetterClick(LetterClickEvent& e);
    void OnPanelClick(CrossPanelEvent& e);
    /// A cell's text changed: upper case, then back (Backspace), blank (Delete) or on to the next cell.
    void OnValueChanged(rt::Node& cell, const std::string& text);

    void colorWord(const CellList& word);
    /// Focuses the next enabled cell of the word after currentInput; false at the word's end.
    bool nextLetter();
    /// Empties currentInput and focuses the enabled cell before it; false at the word's first cell.
    bool previousLetter();
    void clearCross();
    void clearOnlyTexts();
    void CheckWords();

protected:
    void setUp() override;
    void onActivated() override;
    void onDeactivated() override;
    void onUpdate() override;
    void OnCheck(CheckEvent& e) override;
    void OnRestart(RestartEvent& e) override;

private:
    const CellList& getCurrentWord(Letter& cell) const;
    std::vector<Letter*> cells() const;
    void attachCells();
    void detachCells();
    /// The arrow keys move the focus within the word without touching the letters.
    void moveWithinWord(int step);
    enum class Typing { None, Letter, Back, Delete };
    /// The focused cell, when it is one of this crossword's open cells.
    Letter* selectedCell() const;
    /// Sets a cell's text as a key of the keyboard would.
    void edit(Letter& cell, const std::string& text, Typing how);

    CellList m_currentWord;
    Typing m_typing = Typing::None;
    bool m_attached = false;
};

/// Registers CrossWord, Letter, Clue, WordNum, CrossPanel, ScreenKeyboard and ScreenKey for scene
/// documents.
void registerCrossWordComponents();
