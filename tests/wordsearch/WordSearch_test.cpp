// The word-search engine on a headless board: a grid of tiles with gems and letters, the overlay that
// takes the drag, labels with their letter texts, and a SceneData whose record is stored in a real
// SQLite file. Drags are fed the way the event system delivers them: the overlay's press, the tiles the
// pointer enters, the overlay's release.

#include <gtest/gtest.h>

#include "activities/wordsearch/WordSearch.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

// Makes a sprite with a name and no picture. The tests tell sprites apart by address, so a state
// is recognised by which of the shared sprites below an image points to.
rt::Asset<rt::Sprite> sprite(const std::string& name) {
    auto s = std::make_shared<rt::Sprite>();
    s->name = name;
    return {name, s};
}
const rt::Asset<rt::Sprite> kNormal = sprite("normal"), kSelected = sprite("selected"),
                            kGrey = sprite("grey"), kColor = sprite("color");
// Given to the engine as its letter colour; the reopening test expects to find it on the letters
// of restored tiles.
const rt::Color kGemLetter = rt::Color::bytes(40, 40, 90);

// Row and column both count from zero, from the top left of the strings that describe the board.
struct Cell {
    int row, col;
};

// Builds a complete board in memory, runs its first frame, and then stands in for the pointer by
// calling the handlers directly. The lesson and scene ids are the same in every world, so a second
// world in one test finds what the first one stored. The storage path must be set before a world
// is built, which the fixture's constructor does.
class SearchWorld {
public:
    /// `rows` are the grid's rows; '.' is an empty tile. `words` are the labels' words. `gridSize`
    /// defaults to the table's size.
    SearchWorld(std::vector<std::string> rows, std::vector<std::string> words, rt::Vec2 gridSize = {0, 0},
                WordSearch::TweenType tween = WordSearch::TweenType::rotate) {
        rt::setLogToStderr(false);
        registerWordSearchComponents();
        auto scene = std::make_unique<rt::Scene>("Act1");
        rt::Node& board = scene->addRoot("Board");
        sd = &board.addChild("Context").add<SceneData>();
        sd->templateName.clear();
        engine = &board.add<WordSearch>();
        engine->letterTextColor = kGemLetter;
        engine->tweenType = tween;
        rt::Node& gridNode = board.addChild("Grid");
        grid = &gridNode.add<LetterGrid>();
        // In these vectors x counts rows and y counts columns. A size passed in is used as it
        // stands, even when it does not fit the tiles; the wrong-size test needs that.
        grid->gridSize = gridSize.x > 0 ? gridSize : rt::Vec2{float(rows.size()), float(rows[0].size())};
        cols = int(rows[0].size());
        // Tiles are added row by row, and tileNode() relies on it: on a board four wide, the cell
        // in row 3, column 2 is child 3 * 4 + 2 = 14. The saved letter indexes count the same way.
        // All rows must be as long as the first.
        for (size_t r = 0; r < rows.size(); ++r)
            for (size_t c = 0; c < rows[r].size(); ++c) {
                rt::Node& tile = gridNode.addChild("T" + std::to_string(r) + "_" + std::to_string(c));
                tile.add<rt::Image>().sprite = kNormal;
                LetterPress& lp = tile.add<LetterPress>();
                lp.normal = kNormal;
                lp.selected = kSelected;
                rt::Node& gem = tile.addChild("Gem");
                Gem& g = gem.add<Gem>();
                g.greyGem = kGrey;
                g.colorGem = kColor;
                gem.add<rt::Image>().sprite = kGrey;
                rt::Text& t = gem.addChild("Letter").add<rt::Text>();
                // A '.' leaves the text unset, which marks the tile as one for the engine to fill
                // with a letter.
                if (rows[r][c] != '.') t.text = std::string(1, rows[r][c]);
            }
        rt::Node& overlay = board.addChild("Overlay");
        blocker = &overlay.add<BlockGrid>();
        overlay.add<rt::CanvasGroup>();
        rt::Node& list = board.addChild("Labels");
        for (auto& w : words) {
            rt::Node& label = list.addChild("Label_" + w);
            label.add<rt::Image>();
            label.add<WordText>().correct = w;
            label.addChild("Word").add<rt::Text>().text = w;
            label.addChild("Letters").add<rt::Text>();
            // The order of the words is the order of the labels here, and so also of the saved
            // records; the first label is the one selected at the start.
            engine->ActivityObjects.emplace_back(&label);
        }
        h.runtime.loadScene(std::move(scene), rt::LoadMode::Add);
        // The ids and a fresh record are in place before the first frame runs. The total equals
        // the number of labels, so a board counts as completed when every word is solved.
        sd->lessonID = "L1";
        sd->sceneID = "Act1";
        sd->activityData = std::make_shared<ActivityData>();
        sd->activityData->sceneID = "Act1";
        sd->activityData->totalScore = int(words.size());
        h.runtime.frame();
    }
    // The runtime is shut down while the harness is still whole, and before a following world
    // starts.
    ~SearchWorld() { h.runtime.shutdown(); }

    LetterPress* tile(Cell c) const { return tileNode(c)->get<LetterPress>(); }
    rt::Node* tileNode(Cell c) const { return grid->node().child(c.row * cols + c.col); }
    // Gives null for a word that has no label, and shown() uses the result unchecked, so tests
    // must pass a word the world was built with.
    WordText* label(const std::string& w) const {
        for (auto& o : engine->ActivityObjects)
            if (o->get<WordText>()->correct == w) return o->get<WordText>();
        return nullptr;
    }
    std::string shown(const std::string& w) const { return label(w)->lettersText()->text; }
    rt::Node* gem(Cell c) const { return tile(c)->gem(); }
    rt::Sprite* gemSprite(Cell c) const { return gem(c)->get<rt::Image>()->sprite.get(); }
    rt::Sprite* tileSprite(Cell c) const { return tileNode(c)->get<rt::Image>()->sprite.get(); }

    // The event carries no position, so in these drags the line starts at the first tile entered
    // afterwards. The test of a press on a tile builds its own event instead.
    void pressGrid() {
        rt::PointerEventData e;
        blocker->onPointerDown(e);
    }
    void enter(Cell c) {
        rt::PointerEventData e;
        // Calling the handler directly would reach a switched-off tile as well. This check leaves
        // such a tile deaf, which the test of a fully solved board depends on.
        if (LetterPress* lp = tile(c); lp->isActiveAndEnabled()) lp->onPointerEnter(e);
    }
    void releaseGrid() {
        rt::PointerEventData e;
        blocker->onPointerUp(e);
    }
    /// Press, enter every cell of `path` in turn, release, and let the gems turn.
    void drag(std::vector<Cell> path) {
        pressGrid();
        for (Cell c : path)
            enter(c);
        releaseGrid();
        settle();
    }
    /// A straight drag from `a` to `b`, entering each tile on the way.
    void line(Cell a, Cell b) {
        std::vector<Cell> path;
        // Each difference of comparisons gives a step of -1, 0 or 1. From (3,2) to (3,0), dr is 0
        // and dc is -1, so the path is (3,2), (3,1), (3,0).
        int dr = (b.row > a.row) - (b.row < a.row), dc = (b.col > a.col) - (b.col < a.col);
        // The loop ends on reaching `b` exactly, so both cells must share a row, a column or a
        // true diagonal; otherwise the steps would pass it by and never stop.
        for (Cell c = a;; c = {c.row + dr, c.col + dc}) {
            path.push_back(c);
            if (c.row == b.row && c.col == b.col) break;
        }
        drag(path);
    }
    void pressLabel(const std::string& w) {
        rt::PointerEventData e;
        label(w)->onPointerDown(e);
        settle();
    }
    // Two seconds of running time let the gems finish turning or popping, so rotation, scale and
    // sprite can be compared with their resting values.
    void settle() { h.runtime.runFor(2.0); }
    void check() { EventManager::Instance().Dispatch(CheckEvent{}); }
    void restart() { EventManager::Instance().Dispatch(RestartEvent{}); }
    int score() const { return sd->activityData->score; }

    test::SceneHarness h;
    SceneData* sd = nullptr;
    WordSearch* engine = nullptr;
    LetterGrid* grid = nullptr;
    BlockGrid* blocker = nullptr;
    int cols = 0;
};

class WordSearchTest : public ::testing::Test {
protected:
    // The members are built before this body runs, so the directory exists when the path is set.
    // It lasts for the whole test, which lets two worlds in one test share the database.
    WordSearchTest() { Storage::setDatabasePath(dir / "preferences.sqlite"); }
    test::IsolatedHome home;
    test::TempDir dir;
};

// C A T .
// O W L .
// W . . .
// G O D .   ("DOG" right to left on the last row)
const std::vector<std::string> kBoard = {"CAT.", "OWL.", "W...", "GOD."};

TEST_F(WordSearchTest, LinesFollowRowsAndColumnsBothWaysAndADiagonalKeepsTheLastStraightLine) {
    SearchWorld w(kBoard, {"CAT"});
    auto letters = [&](const std::vector<NodeRef>& tiles) {
        std::string s;
        for (auto& t : tiles)
            s += t->get<LetterPress>()->letter();
        return s;
    };
    GridPattern& g = w.engine->gridPattern;
    const auto& all = w.engine->LetterList;
    // This has to come first: the pattern remembers its last straight line, and here there is none
    // yet to fall back on.
    EXPECT_EQ(letters(g.ReturnObjects(all, {1, 1}, {2, 2})), "") << "a diagonal before any straight line";
    // The cases run in order on one pattern and depend on each other. The start on (1,1) leaves
    // "W" as the last straight line, and the two diagonals after it return that same "W". Moving a
    // row of the table would change what they expect.
    struct Case {
        rt::Vec2 start, end;
        const char* expected;
    } cases[] = {
        {{0, 0}, {0, 2}, "CAT"},  // right
        {{3, 2}, {3, 0}, "DOG"},  // left
        {{2, 0}, {0, 0}, "WOC"},  // up
        {{0, 0}, {2, 0}, "COW"},  // down
        {{1, 1}, {1, 1}, "W"},    // start on the end tile
        {{1, 1}, {2, 2}, "W"},    // diagonal: the last straight line stays
        {{0, 0}, {3, 3}, "W"},    // the other diagonal too
        {{3, 0}, {0, 0}, "GWOC"}, // a whole column upward
    };
    for (const Case& c : cases)
        EXPECT_EQ(letters(g.ReturnObjects(all, c.start, c.end)), c.expected)
            << c.start.x << "," << c.start.y << " to " << c.end.x << "," << c.end.y;
}

TEST_F(WordSearchTest, EmptyTilesGetALetterAndAuthoredLettersStay) {
    SearchWorld w(kBoard, {"CAT"});
    EXPECT_EQ(w.tile({0, 0})->letter(), "C");
    EXPECT_EQ(w.tile({3, 2})->letter(), "D");
    // These three cells are '.' in the board. The letter itself is not fixed, so the test asks for
    // a single capital from A to Z.
    for (Cell c : {Cell{0, 3}, Cell{2, 1}, Cell{3, 3}}) {
        std::string l = w.tile(c)->letter();
        ASSERT_EQ(l.size(), 1u);
        EXPECT_TRUE(l[0] >= 'A' && l[0] <= 'Z') << l;
    }
}

TEST_F(WordSearchTest, DraggingLeftCollectsRightToLeftAndADiagonalDetourKeepsTheRow) {
    SearchWorld w(kBoard, {"DOG"});
    w.pressGrid();
    w.enter({3, 2});
    w.enter({3, 1});
    // From the start at (3,2) this tile is one row and two columns away, so it lies on no straight
    // line and the label keeps "DO".
    w.enter({2, 0}); // off the row, diagonally from the start
    EXPECT_EQ(w.shown("DOG"), "DO");
    w.enter({3, 0});
    EXPECT_EQ(w.shown("DOG"), "DOG");
    // While the drag lasts, tiles of the line wear the selected sprite; after the release they
    // return to normal and their gems carry the colour.
    EXPECT_EQ(w.tileSprite({3, 0}), kSelected.get());
    EXPECT_EQ(w.tileSprite({2, 0}), kNormal.get());
    w.releaseGrid();
    w.settle();
    EXPECT_EQ(w.label("DOG")->word(), "DOG");
    for (Cell c : {Cell{3, 0}, Cell{3, 1}, Cell{3, 2}}) {
        EXPECT_EQ(w.gemSprite(c), kColor.get());
        EXPECT_EQ(w.tileSprite(c), kNormal.get());
        EXPECT_NEAR(w.gem(c)->localEuler().y, 0, 1e-3);
    }
}

TEST_F(WordSearchTest, APressStartsTheLineOnTheTileBeneathBeforeThePointerMovesOn) {
    SearchWorld w(kBoard, {"OWL"});
    // Tiles get a size and a place because this press is resolved by position. The third tile sits
    // at x = 200, so a press at 210 falls on it and starts the line with L.
    for (int c = 0; c < 4; ++c) { // the second row laid out as a layout would: 100 units a tile
        w.tileNode({1, c})->setSize({100, 100});
        w.tileNode({1, c})->setLocalPosition({float(c) * 100, 0, 0});
    }
    rt::PointerEventData e;
    e.position = {210, 30}; // inside the third tile
    w.blocker->onPointerDown(e);
    EXPECT_EQ(w.engine->startLetter.get(), w.tileNode({1, 2}));
    EXPECT_EQ(w.shown("OWL"), "L");
    // The middle tile is never entered, yet W appears: the line is worked out from its two ends,
    // not gathered from the tiles the pointer met.
    w.enter({1, 0}); // a swipe that reached the first tile before any tile saw the pointer
    EXPECT_EQ(w.shown("OWL"), "LWO");
    w.releaseGrid();
}

TEST_F(WordSearchTest, ReleasingOnTheStartTileClearsTheLabelAndTheTile) {
    SearchWorld w(kBoard, {"CAT"});
    w.line({0, 0}, {0, 2});
    ASSERT_EQ(w.shown("CAT"), "CAT");
    // A drag of one tile ends where it began. That is taken as clearing the label, so the CAT
    // committed before goes as well and its gems turn grey again.
    w.drag({{1, 1}});
    EXPECT_EQ(w.shown("CAT"), "");
    EXPECT_TRUE(w.label("CAT")->currentWord.empty());
    EXPECT_TRUE(w.engine->line().empty());
    for (Cell c : {Cell{0, 0}, Cell{1, 1}}) {
        EXPECT_EQ(w.tileSprite(c), kNormal.get());
        EXPECT_EQ(w.gemSprite(c), kGrey.get());
    }
}

TEST_F(WordSearchTest, SwitchingLabelsKeepsTheCommittedGemsAndPressingTheLabelAgainClearsThem) {
    // The zero size selects the default and is passed just to reach the tween argument. With pop,
    // the resting state to check is a scale of 1 instead of a rotation of 0.
    SearchWorld w(kBoard, {"CAT", "OWL"}, {0, 0}, WordSearch::TweenType::pop);
    ASSERT_EQ(w.engine->selectedLabel(), w.label("CAT"));
    w.line({0, 0}, {0, 2});
    w.pressLabel("OWL");
    EXPECT_EQ(w.engine->selectedLabel(), w.label("OWL"));
    EXPECT_TRUE(w.label("OWL")->selected);
    EXPECT_FALSE(w.label("CAT")->selected);
    w.line({1, 0}, {1, 2});
    // CAT's tiles must stay marked as coloured while OWL's line is drawn, because that mark keeps
    // a new drag from resetting committed gems.
    for (Cell c : {Cell{0, 0}, Cell{0, 1}, Cell{0, 2}})
        EXPECT_TRUE(w.tile(c)->colored);
    for (Cell c : {Cell{0, 0}, Cell{0, 2}, Cell{1, 0}, Cell{1, 2}}) {
        EXPECT_EQ(w.gemSprite(c), kColor.get());
        EXPECT_NEAR(w.gem(c)->localScale().x, 1, 1e-3); // popped and back
    }
    EXPECT_EQ(w.shown("CAT"), "CAT");
    EXPECT_EQ(w.label("OWL")->get<rt::Image>()->color, w.engine->selectColor);

    // Coming back to a label that already holds a word empties it and frees its tiles, while the
    // word of the label being left stays.
    w.pressLabel("CAT"); // OWL is committed; CAT is looked for afresh
    EXPECT_EQ(w.shown("CAT"), "");
    EXPECT_TRUE(w.label("CAT")->currentWord.empty());
    for (Cell c : {Cell{0, 0}, Cell{0, 1}, Cell{0, 2}}) {
        EXPECT_FALSE(w.tile(c)->colored);
        EXPECT_EQ(w.gemSprite(c), kGrey.get());
    }
    for (Cell c : {Cell{1, 0}, Cell{1, 1}, Cell{1, 2}}) {
        EXPECT_TRUE(w.tile(c)->colored);
        EXPECT_EQ(w.gemSprite(c), kColor.get());
    }
    // A new drag for CAT leaves OWL's gems alone.
    w.line({0, 0}, {2, 0});
    // The new line runs down C, O, W and crosses OWL's first tile at (1,0); OWL must still keep
    // its own word and colours.
    EXPECT_EQ(w.shown("CAT"), "COW");
    EXPECT_EQ(w.gemSprite({1, 1}), kColor.get());
    EXPECT_EQ(w.label("OWL")->word(), "OWL");
}

TEST_F(WordSearchTest, CheckSolvesRightWordsClearsWrongOnesAndAllSolvedStopsSelection) {
    SearchWorld w(kBoard, {"CAT", "OWL"});
    w.line({0, 0}, {0, 2});
    w.pressLabel("OWL");
    w.line({1, 2}, {1, 0}); // backwards: "LWO" is wrong
    w.check();
    // The check treats the labels differently: CAT is solved, so it is switched off and keeps its
    // gems; OWL is emptied, stays enabled and remains selected for another try.
    EXPECT_EQ(w.score(), 1);
    EXPECT_FALSE(w.label("CAT")->enabled());
    EXPECT_EQ(w.label("CAT")->get<rt::Image>()->color, rt::Color::white());
    EXPECT_TRUE(w.label("OWL")->enabled());
    EXPECT_EQ(w.shown("OWL"), "");
    EXPECT_FALSE(w.tile({1, 2})->colored);
    EXPECT_EQ(w.gemSprite({1, 2}), kGrey.get());
    EXPECT_EQ(w.gemSprite({0, 1}), kColor.get());
    EXPECT_EQ(w.engine->selectedLabel(), w.label("OWL"));
    // One record is kept per label, in label order, even when a label has no solved word. CAT's
    // tiles in row 0 are indexes 0, 1 and 2; OWL's list is empty.
    ASSERT_EQ(w.engine->Save.coloredWords.size(), 2u);
    EXPECT_EQ(w.engine->Save.coloredWords[0].lettersIndexes, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_TRUE(w.engine->Save.coloredWords[1].lettersIndexes.empty());

    w.line({1, 0}, {1, 2});
    w.check();
    EXPECT_EQ(w.score(), 2); // the solved word counts again
    EXPECT_TRUE(w.sd->activityData->isCompleted);
    EXPECT_FALSE(w.engine->selectedLabel());
    // One tile of a solved word and one that belongs to no word: both are switched off once
    // nothing is left to find.
    for (auto* lp : {w.tile({0, 0}), w.tile({2, 2})})
        EXPECT_FALSE(lp->enabled());
    w.drag({{3, 0}, {3, 1}, {3, 2}});
    EXPECT_EQ(w.gemSprite({3, 1}), kGrey.get());
    EXPECT_EQ(w.tileSprite({3, 1}), kNormal.get());
    EXPECT_EQ(w.label("OWL")->word(), "OWL");

    // Restart must undo what the checks did: tiles are enabled and grey again, the saved words are
    // gone, and selection returns to the first label.
    w.restart();
    EXPECT_EQ(w.score(), 0);
    EXPECT_TRUE(w.engine->Save.coloredWords.empty());
    EXPECT_EQ(w.engine->selectedLabel(), w.label("CAT"));
    EXPECT_TRUE(w.tile({0, 0})->enabled());
    EXPECT_FALSE(w.tile({0, 0})->colored);
    EXPECT_EQ(w.gemSprite({0, 0}), kGrey.get());
    EXPECT_EQ(w.shown("CAT"), "");
}

TEST_F(WordSearchTest, ReopeningRestoresAWordWrittenBackwardsAndTheNextCheckCountsIt) {
    {
        // This world lives in its own block so that it has shut down before the next one opens the
        // same record.
        SearchWorld w(kBoard, {"CAT", "DOG"});
        w.pressLabel("DOG");
        // The drag covers indexes 14, 13, 12. The order matters when the word is restored: sorted
        // upwards, the same tiles would read "GOD".
        w.line({3, 2}, {3, 0});
        w.check();
        ASSERT_EQ(w.score(), 1);
    }
    SearchWorld w(kBoard, {"CAT", "DOG"});
    WordText* dog = w.label("DOG");
    EXPECT_EQ(dog->word(), "DOG");
    // A restored word is locked like one just solved, so selection starts at CAT, the first label
    // still open.
    EXPECT_FALSE(dog->enabled());
    EXPECT_EQ(w.shown("DOG"), "DOG");
    for (Cell c : {Cell{3, 0}, Cell{3, 1}, Cell{3, 2}}) {
        EXPECT_TRUE(w.tile(c)->colored);
        EXPECT_EQ(w.gemSprite(c), kColor.get());
        EXPECT_EQ(w.tile(c)->letterText()->color, kGemLetter);
    }
    EXPECT_EQ(w.engine->selectedLabel(), w.label("CAT"));
    w.line({0, 0}, {0, 2});
    w.check();
    // DOG was not drawn again in this world, yet it counts: the score covers all solved words, not
    // those new since the last check.
    EXPECT_EQ(w.score(), 2);
}

TEST_F(WordSearchTest, AGridOfTheWrongSizeAndSavedTilesOutsideTheGridAreLoggedOnceAndPlayGoesOn) {
    {
        SearchWorld w(kBoard, {"CAT", "DOG"});
        w.line({0, 0}, {0, 2});
        w.check();
        // On this board of 16 tiles the valid indexes are 0 to 15. Index 13 is row 3, column 1,
        // the letter O; 99 and -1 lie past either end.
        w.engine->Save.coloredWords[1].lettersIndexes = {13, 99, -1}; // one tile inside, two outside
    }
    // The capture has to exist before the world is built, since the messages are written while the
    // board starts up.
    rt::LogCapture log;
    SearchWorld w(kBoard, {"CAT", "DOG"}, {5, 5});
    auto count = [&](const std::string& needle) {
        size_t n = 0;
        for (size_t p = log.text().find(needle); p != std::string::npos; p = log.text().find(needle, p + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("but its size is 5 x 5"), 1u) << log.text();
    // Two saved indexes are outside the grid, but they share a single message.
    EXPECT_EQ(count("outside the grid"), 1u) << log.text();
    EXPECT_EQ(w.label("CAT")->word(), "CAT");
    EXPECT_EQ(w.label("DOG")->word(), "O"); // what could be restored, judged again at the next check
    EXPECT_FALSE(w.label("DOG")->enabled());
    // After the restart, CAT is selected again and can be drawn and scored, so the wrong size and
    // the damaged record do not stop play.
    w.restart();
    w.line({0, 0}, {0, 2});
    w.check();
    EXPECT_EQ(w.score(), 1);
}

} // namespace
