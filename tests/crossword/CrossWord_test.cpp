// The crossword engine on a headless screen: cells made of an Image, an InputField with its Text and a
// Letter, pressed with the pointer and typed into through the input, as the window feeds them.
//
//   word 1 across: C A T     (row 0)
//   word 2 down:     A N T   (column 1, crossing word 1 at A)
//   word 3 down:       T O E (column 2, crossing word 1 at T)

#include <gtest/gtest.h>

#include <map>

#include "activities/crossword/CrossWord.h"
#include "core/events/EventManager.h"
#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Text.h"
#include "tests/ui/UiHarness.h"

namespace {

using rt::Key;

struct Pos {
    int row, col;
};

// Builds the board, number tiles, clues and screen keys in code, and gives the tests short ways to
// press, type and look. The solutions are in mixed case on purpose, so the comparison has to
// ignore case.
class CrossWorld {
public:
    explicit CrossWorld(std::vector<std::pair<std::vector<Pos>, std::string>> words = {
                            {{{0, 0}, {0, 1}, {0, 2}}, "cat"},
                            {{{0, 1}, {1, 1}, {2, 1}}, "ANT"},
                            {{{0, 2}, {1, 2}, {2, 2}}, "toe"}}) {
        rt::setLogToStderr(false);
        registerCrossWordComponents();
        rt::Node& board = h.canvas.addChild("Board");
        engine = &board.add<CrossWord>();
        // cell() hands back the same node for a position already built, so crossing words share
        // one cell: the A at row 0, column 1 is in words 1 and 2.
        for (auto& [cells, solution] : words) {
            ListOfWords entry;
            entry.solution = solution;
            for (Pos p : cells)
                entry.word.emplace_back(&cell(board, p));
            engine->listOfWords.push_back(entry);
        }
        rt::Node& numbers = h.canvas.addChild("Numbers");
        // No index is handed to a tile or clue; the number is only in its name, its text and its
        // order. It must therefore match the word's place in the list, counted from one.
        for (size_t n = 1; n <= words.size(); ++n) {
            rt::Node& t = h.box(numbers, "Num" + std::to_string(n), {600, 300 - float(n) * 80}, {60, 60});
            t.addChild("Text").add<rt::Text>().text = std::to_string(n);
            tiles.push_back(&t.add<WordNum>());
            rt::Node& c = h.canvas.addChild("Clue" + std::to_string(n));
            c.add<rt::CanvasGroup>();
            clues.push_back(&c.add<Clue>());
            c.addChild("Face");
            c.addChild("Number").addChild("Text").add<rt::Text>().text = std::to_string(n);
        }
        rt::Node& keys = h.canvas.addChild("Keyboard");
        keyboard = &keys.add<ScreenKeyboard>();
        for (std::string k : {"C", "A", "T", "Backspace"}) {
            // The x position comes from the number of keys already in the map, so each key must be
            // entered before the next is placed: -600, -520, -440, -360.
            rt::Node& key = h.box(keys, "Key_" + k, {-600 + float(screenKeys.size()) * 80, -400}, {60, 60});
            key.add<ScreenKey>().key = k;
            screenKeys[k] = &key;
        }
        // One frame passes before a test acts, so that whatever the components set up at their
        // start is in place.
        h.runtime.frame();
    }
    // Runs while the harness and its nodes still exist, since members are destroyed only after
    // this body.
    ~CrossWorld() { h.runtime.shutdown(); }

    // Returns the cell at a position, making it on first request. Rows go down the screen, so y
    // falls as the row grows: row 2, column 1 lies at x -230, y 60.
    rt::Node& cell(rt::Node& board, Pos p) {
        const std::string name = "Cell" + std::to_string(p.row) + std::to_string(p.col);
        if (auto it = cells.find({p.row, p.col}); it != cells.end()) return *it->second;
        rt::Node& n = h.box(board, name, {float(p.col) * 70 - 300, 200 - float(p.row) * 70}, {60, 60});
        rt::Node& label = n.addChild("Text");
        label.setAnchors({0, 0}, {1, 1});
        rt::Text& t = label.add<rt::Text>();
        t.fontSize = 30;
        rt::InputField& in = n.add<rt::InputField>();
        in.textComponent = &t;
        // Keeps the field from showing states of its own, so the colours the tests read are the
        // crossword's.
        in.transition = rt::Selectable::Transition::None;
        n.add<Letter>();
        cells[{p.row, p.col}] = &n;
        return n;
    }

    // Throws for a position that no word covers, so a mistyped position fails loudly instead of
    // making a new cell.
    rt::Node& at(Pos p) { return *cells.at({p.row, p.col}); }
    std::string text(Pos p) { return at(p).get<rt::InputField>()->text; }
    rt::Color colour(Pos p) { return at(p).get<rt::Image>()->color; }
    // A frozen cell is one whose Letter component is disabled; its text and colour are checked
    // apart from this.
    bool frozen(Pos p) { return !at(p).get<Letter>()->enabled(); }
    rt::Node* selected() { return h.events.selected(); }
    bool focused(Pos p) { return selected() == &at(p); }

    void press(Pos p) { h.pointer.click(at(p)); }
    void number(int n) { h.pointer.click(tiles[size_t(n - 1)]->node()); }
    // Sends one code point per frame. decode() moves pos past the whole character, which is why
    // the loop has no step: "γη" is four bytes but two frames.
    void type(const std::string& s) {
        for (size_t pos = 0; pos < s.size();) {
            std::string one;
            rt::utf8::append(one, rt::utf8::decode(s, pos));
            h.input().enterText(one);
            h.runtime.frame();
        }
    }
    // Press and release fall within the same frame, so the press must be noticed even though the
    // key is up again by then.
    void key(Key k) {
        h.input().pressKey(k);
        h.input().releaseKey(k);
        h.runtime.frame();
    }
    void check() {
        // Sent through the shared event manager rather than to the engine directly; the frame
        // after it lets any delayed effects settle before the test looks.
        EventManager::Instance().Dispatch(CheckEvent{});
        h.runtime.frame();
    }
    void restart() {
        EventManager::Instance().Dispatch(RestartEvent{});
        h.runtime.frame();
    }
    int score() const { return engine->activityData->score; }

    // Owns the node tree. The pointers in the members below are borrowed from it and are of no use
    // once it is gone.
    test::UiHarness h;
    CrossWord* engine = nullptr;
    std::map<std::pair<int, int>, rt::Node*> cells;
    std::vector<WordNum*> tiles;
    std::vector<Clue*> clues;
    ScreenKeyboard* keyboard = nullptr;
    std::map<std::string, rt::Node*> screenKeys;
};

const rt::Color kWhite = rt::Color::bytes(255, 255, 255);

TEST(CrossWord, TypingGoesUpperCaseAndOnThroughTheWordAndStaysInItsLastCell) {
    CrossWorld w;
    w.number(1);
    ASSERT_TRUE(w.focused({0, 0}));
    w.type("c");
    EXPECT_EQ(w.text({0, 0}), "C");
    EXPECT_TRUE(w.focused({0, 1}));
    w.type("at");
    EXPECT_EQ(w.text({0, 1}), "A");
    EXPECT_EQ(w.text({0, 2}), "T");
    EXPECT_TRUE(w.focused({0, 2})) << "the word's last cell keeps the focus";
    // The last cell already holds T and keeps the focus, so X has to take its place and not be
    // appended to it.
    w.type("x");
    EXPECT_EQ(w.text({0, 2}), "X") << "typing again replaces the cell's letter";
    EXPECT_TRUE(w.focused({0, 2}));
}

TEST(CrossWord, KeysOfOneFrameAllLandAndTheSameLetterAgainMovesOn) {
    CrossWorld w;
    w.number(1);
    // Order within the frame matters. C and A land, Backspace steps back from the empty third cell
    // to the second, then A and T fill the last two. Handling all the text before the key would
    // leave the third cell blank.
    w.h.input().enterText("c");
    w.h.input().enterText("A");
    w.h.input().pressKey(Key::Backspace);
    w.h.input().releaseKey(Key::Backspace);
    w.h.input().enterText("at");
    w.h.runtime.frame();
    EXPECT_EQ(w.text({0, 0}) + w.text({0, 1}) + w.text({0, 2}), "CAT") << "typed faster than a frame";
    // The first cell already holds C, so typing C changes no text. Moving on must therefore not
    // depend on a change of text.
    w.number(1);
    w.type("C");
    EXPECT_TRUE(w.focused({0, 1})) << "retyping the letter a cell holds moves on too";
}

TEST(CrossWord, BackspaceEmptiesTheCellAndGoesBackButNotBeforeTheFirst) {
    CrossWorld w;
    w.number(1);
    w.type("ca");
    ASSERT_TRUE(w.focused({0, 2}));
    w.key(Key::Backspace);
    EXPECT_TRUE(w.focused({0, 1}));
    EXPECT_EQ(w.text({0, 1}), "A") << "the empty cell was emptied, the letter before it stays";
    w.key(Key::Backspace);
    // An emptied cell holds one space, not an empty string.
    EXPECT_EQ(w.text({0, 1}), " ");
    EXPECT_TRUE(w.focused({0, 0}));
    w.key(Key::Backspace);
    EXPECT_EQ(w.text({0, 0}), " ");
    EXPECT_TRUE(w.focused({0, 0})) << "nothing before the first cell";
}

TEST(CrossWord, ArrowsMoveWithinTheWordAndLeaveTheLetters) {
    CrossWorld w;
    w.number(1);
    w.type("ca");
    w.key(Key::Left);
    EXPECT_TRUE(w.focused({0, 1}));
    w.key(Key::Left);
    // The focus is already on the first cell, so this further step must neither leave the word nor
    // wrap round to its end.
    w.key(Key::Up);
    EXPECT_TRUE(w.focused({0, 0})) << "the word's first cell is as far as it goes";
    w.key(Key::Right);
    EXPECT_TRUE(w.focused({0, 1}));
    EXPECT_EQ(w.text({0, 0}) + w.text({0, 1}), "CA");
}

TEST(CrossWord, PressingACrossingCellAgainSwitchesBetweenItsTwoWords) {
    CrossWorld w;
    const rt::Color current = crossword::kCurrent;
    // The cell lies in two words; the first press takes the one listed first, which is the across
    // word.
    w.press({0, 1});
    EXPECT_EQ(w.engine->currentWord(), w.engine->allWords[0]);
    EXPECT_EQ(w.colour({0, 0}), current);
    EXPECT_EQ(w.colour({1, 1}), kWhite);
    w.press({0, 1});
    EXPECT_EQ(w.engine->currentWord(), w.engine->allWords[1]) << "the down word now";
    EXPECT_EQ(w.colour({0, 0}), kWhite);
    EXPECT_EQ(w.colour({2, 1}), current);
    // The same cell leads on to row 1 in the down word, where the across word would have gone to
    // column 2.
    w.type("a");
    EXPECT_TRUE(w.focused({1, 1})) << "typing follows the word picked";
    w.press({2, 2});
    EXPECT_EQ(w.engine->currentWord(), w.engine->allWords[2]) << "a cell of one word picks that word";

    // Word 3 is current here and the end cell belongs to word 2 alone, so the change can only come
    // from where the drag ended.
    w.h.pointer.drag(w.at({2, 2}), w.at({2, 1}));
    EXPECT_EQ(w.engine->currentWord(), w.engine->allWords[1]) << "a drag ending on a cell picks its word";
    EXPECT_TRUE(w.focused({2, 1})) << "and the cell where it ended, for the next letter";
}

TEST(CrossWord, ANumberPicksItsWordFocusesItsFirstFreeCellAndShowsOnlyItsClue) {
    CrossWorld w;
    w.number(3);
    EXPECT_EQ(w.engine->currentWord(), w.engine->allWords[2]);
    EXPECT_TRUE(w.focused({0, 2}));
    EXPECT_TRUE(w.clues[2]->shown());
    w.number(2);
    EXPECT_FALSE(w.clues[2]->shown());
    EXPECT_TRUE(w.clues[1]->shown());
    EXPECT_TRUE(w.focused({0, 1})) << "the release of the tile does not take the focus away again";

    // Once word 1 is solved, its cells are out of play: word 3 starts typing below its frozen T.
    w.number(1);
    // Solving CAT freezes the T that word 3 begins with, so the first free cell of word 3 is the O
    // one row down.
    w.type("CAT");
    w.check();
    w.number(3);
    EXPECT_TRUE(w.focused({1, 2}));
}

TEST(CrossWord, CheckFreezesOnlySolvedWordsEmptiesTheRestAndTurnsTheirNumbersGreen) {
    CrossWorld w;
    w.number(1);
    w.type("cat"); // lower case counts: texts and solutions are compared in upper case
    w.number(2);
    // Starts on the shared A and types the same letter over it, so word 1 stays correct while word
    // 2 reads ANX instead of ANT.
    w.type("anx"); // wrong, through the A it shares with word 1
    w.number(3);
    w.type("toe"); // its T is shared with word 1
    w.check();
    EXPECT_EQ(w.score(), 2);
    // Two solved words of three letters share the T, which makes five frozen cells.
    for (Pos p : {Pos{0, 0}, Pos{0, 1}, Pos{0, 2}, Pos{1, 2}, Pos{2, 2}}) {
        EXPECT_TRUE(w.frozen(p)) << p.row << p.col;
        EXPECT_EQ(w.colour(p), crossword::kSolved);
    }
    // The A is also part of the wrong word 2, so emptying a wrong word has to pass over cells that
    // a solved word holds.
    EXPECT_EQ(w.text({0, 1}), "A") << "a cell shared with a solved word keeps its letter";
    EXPECT_EQ(w.text({1, 1}), " ");
    EXPECT_EQ(w.text({2, 1}), " ");
    EXPECT_FALSE(w.frozen({1, 1}));
    EXPECT_EQ(w.tiles[0]->get<rt::Image>()->color, crossword::kNumSolved);
    EXPECT_EQ(w.tiles[1]->get<rt::Image>()->color, rt::Color::white());
    EXPECT_EQ(w.tiles[2]->get<rt::Image>()->color, crossword::kNumSolved);
    for (Clue* c : w.clues)
        EXPECT_FALSE(c->shown());

    w.check();
    // The score is worked out anew at each check: it stays 2, neither growing to 4 nor dropping
    // because the words are already frozen.
    EXPECT_EQ(w.score(), 2) << "solved words count again at every check";

    w.restart();
    EXPECT_EQ(w.score(), 0);
    // Goes through each cell built for this board, so both the frozen ones and those emptied by
    // the check must be free and blank.
    for (auto& [p, n] : w.cells) {
        EXPECT_FALSE(w.frozen({p.first, p.second}));
        EXPECT_EQ(w.text({p.first, p.second}), " ");
    }
    EXPECT_EQ(w.tiles[0]->get<rt::Image>()->color, crossword::kNumNeutral);
    w.number(2);
    EXPECT_TRUE(w.focused({0, 1})) << "after a restart the shared cell is free again";
}

TEST(CrossWord, GreekLettersAreKeptAndComparedInUpperCase) {
    // The two words cross at the first letter. Only Γ of the second gets typed, so it stays
    // unsolved and the score is 1. Accents survive the change of case: ά becomes Ά.
    CrossWorld w({{{{0, 0}, {0, 1}, {0, 2}, {0, 3}}, "γάτα"}, {{{0, 0}, {1, 0}}, "γη"}});
    w.number(1);
    w.type("γάτα");
    EXPECT_EQ(w.text({0, 0}) + w.text({0, 1}) + w.text({0, 2}) + w.text({0, 3}), "ΓΆΤΑ");
    w.check();
    EXPECT_EQ(w.score(), 1);
}

TEST(CrossWord, TheScreenKeysTypeIntoTheCellTheyTookTheFocusFrom) {
    CrossWorld w;
    w.number(1);
    // Clicking a screen key moves the focus off the cell, so the keyboard has to remember which
    // cell had it. The extra frame gives the letter time to arrive.
    w.h.pointer.click(*w.screenKeys["C"]);
    w.h.runtime.frame();
    EXPECT_EQ(w.text({0, 0}), "C");
    EXPECT_TRUE(w.focused({0, 1})) << "the key gave the focus back before typing";
    w.h.pointer.click(*w.screenKeys["A"]);
    w.h.runtime.frame();
    // After C and A the focus is on the empty third cell, so the first Backspace only steps back
    // to the A; the second one empties that cell and moves to the first.
    w.h.pointer.click(*w.screenKeys["Backspace"]);
    w.h.runtime.frame();
    EXPECT_TRUE(w.focused({0, 1}));
    w.h.pointer.click(*w.screenKeys["Backspace"]);
    w.h.runtime.frame();
    EXPECT_EQ(w.text({0, 1}), " ");
    EXPECT_TRUE(w.focused({0, 0}));
}

} // namespace
