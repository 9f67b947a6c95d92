// The matching board as the packer lays it out, run by the real engine on a headless 1920 x 1080 screen
// (a 1280 x 720 window shows the same picture two thirds as big): finished pairs stay readable, and the
// pair being built frames only its own tile.

#include <gtest/gtest.h>

#include "activities/match/Match.h"
#include "runtime/base/Log.h"
#include "runtime/scene/SceneDocument.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "tests/match/Settle.h"
#include "tests/ui/UiHarness.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Scenes.h"
#include "tools/bookpack/UiKit.h"

namespace {

using bookpack::Json;

/// The scene document of a greek-style matching activity of `pairs` pairs, framed as the packer frames
/// every activity (a full-size canvas, the board inside its margins).
Json matchDocument(int pairs) {
    bookpack::ActivitySource source;
    source.kind = "match";
    source.options.push_back({"style", "greek"});
    source.optionLines.push_back(1);
    // There are eight words, so pairs must not exceed 8.
    const char* words[] = {"pencil", "scissors", "rabbit",  "weather",
                           "sister", "brother",  "holiday", "bread"};
    for (int i = 0; i < pairs; ++i)
        source.items.push_back({{words[i], "λέξη" + std::to_string(i + 1)}, i + 2});
    bookpack::Book book;
    bookpack::Lesson lesson;
    lesson.colour = rt::Color::bytes(30, 150, 180);
    bookpack::BundlePlan plan;
    bookpack::Ui ui(plan);
    bookpack::SceneDoc doc("Act1");
    bookpack::DocNode& canvas = bookpack::Ui::canvas(doc, "Canvas", 0);
    bookpack::DocNode& board = canvas.child("Board").stretch(60, 60, 190, 190);
    bookpack::ActivityScene scene{book, lesson, source, "Act1", plan, ui, doc, canvas, board};
    // The builder writes through the references gathered in scene, so the result ends up in doc,
    // which is turned into JSON only afterwards.
    bookpack::findActivityKind("match")->build(scene);
    return doc.toJson();
}

// An upright rectangle in world units with y growing upwards, so bottom is less than top.
struct Rect {
    float left, bottom, right, top;
    // The slack forgives rounding of up to half a unit on each side: against a left edge of 100,
    // 99.6 still counts as inside and 99.4 does not.
    bool inside(const Rect& o, float slack = 0.5f) const {
        return left >= o.left - slack && right <= o.right + slack && bottom >= o.bottom - slack &&
               top <= o.top + slack;
    }
    // The comparisons are strict, so rectangles that merely touch do not overlap: 0 to 100 beside
    // 100 to 200 gives 100 < 100, which is false.
    bool overlaps(const Rect& o) const {
        return left < o.right && o.left < right && bottom < o.top && o.bottom < top;
    }
    float width() const { return right - left; }
};

// Two opposite corners describe the node fully only while it is not rotated.
Rect rectOf(const rt::Node& n) {
    auto c = n.worldCorners(); // lower left, upper left, upper right, lower right
    return {c[0].x, c[0].y, c[2].x, c[2].y};
}

// Loads the packed scene into a headless runtime. If the document cannot be read, engine stays
// null, so each test asserts it before touching the board.
class PackedBoard {
public:
    explicit PackedBoard(int pairs) {
        rt::setLogToStderr(false);
        registerMatchComponents();
        auto scene = rt::readScene(matchDocument(pairs), "Act1", nullptr);
        EXPECT_TRUE(scene.ok()) << (scene.ok() ? "" : scene.error());
        if (!scene.ok()) return;
        h.runtime.loadScene(std::move(scene.value()), rt::LoadMode::Add);
        engine = h.runtime.findComponent<Match>();
        settle();
    }
    ~PackedBoard() { h.runtime.shutdown(); }

    void settle() { matchtest::settle(h.runtime); }
    // Searches the whole tree by name, because a tile changes its parent when it joins a pair. The
    // name must exist.
    rt::Node& tile(const std::string& name) { return *h.runtime.findPath("//" + name); }
    // Calls the tile's handler directly, without a hit test, so a tile hidden under something
    // would still respond. That is why the tests compare rectangles to find out whether anything
    // is covered.
    void press(const std::string& name) {
        rt::PointerEventData e;
        tile(name).get<Single>()->onPointerDown(e);
    }
    rt::Node& strip() { return *h.runtime.findPath("//PairContainer"); }

    test::UiHarness h;
    Match* engine = nullptr;
};

TEST(PackedMatchBoard, FinishedPairsReadAtBodyTextSizeAndStayInsideTheStrip) {
    // The number of pairs changes how much has to fit in the strip, so size and position are
    // checked from the smallest board to the fullest.
    for (int pairs : {2, 4, 6, 8}) {
        PackedBoard w(pairs);
        ASSERT_TRUE(w.engine) << pairs;
        Rect strip = rectOf(w.strip());
        for (int i = 1; i <= pairs; ++i) {
            // Checked before the press, while the tile still lies in its place on the board.
            EXPECT_FALSE(rectOf(w.tile("Primary" + std::to_string(i))).overlaps(strip)) << pairs;
            w.press("Primary" + std::to_string(i));
            w.press("Secondary" + std::to_string(i));
            // The pair has to land before the next one is begun, and the positions are read only
            // once nothing moves.
            w.settle();
        }
        rt::Node* content = w.engine->pairContainer.get();
        ASSERT_EQ(content->childCount(), pairs);
        for (int i = 0; i < content->childCount(); ++i) {
            rt::Node& pair = *content->child(i);
            EXPECT_TRUE(rectOf(pair).inside(strip)) << pairs << " pairs: pair " << i << " leaves the strip";
            for (int t = 0; t < pair.childCount(); ++t) {
                auto* text = pair.child(t)->findInChildren<rt::Text>();
                ASSERT_TRUE(text);
                // The size seen on screen is the font size times the scale of all parents: 40 at a
                // scale of 0.7 gives 28, the least accepted. In the smaller window that is still
                // about 18.7.
                float shown = text->fontSize * text->node().lossyScale().y;
                EXPECT_GE(shown, 28.0f) << pairs << " pairs: \"" << text->getText() << "\" is too small";
            }
        }
    }
}

TEST(PackedMatchBoard, APairUnderConstructionFramesOnlyItsTileAndAnEmptyOneDrawsNothing) {
    PackedBoard w(8);
    ASSERT_TRUE(w.engine);
    w.press("Primary1");
    w.settle();
    rt::Node* pair = w.engine->currentPair.get();
    ASSERT_EQ(pair->childCount(), 1);
    Rect card = rectOf(*pair);
    // Tile 1 is left out because its primary half is now in the card. The other fourteen tiles
    // must stay uncovered on the fullest board.
    for (int i = 2; i <= 8; ++i)
        for (const char* kind : {"Primary", "Secondary"}) {
            std::string name = kind + std::to_string(i);
            EXPECT_FALSE(card.overlaps(rectOf(w.tile(name)))) << "the card covers " << name;
        }
    EXPECT_TRUE(rectOf(w.tile("Primary1")).inside(card));
    EXPECT_TRUE(pair->get<rt::Image>()->isActiveAndEnabled());

    w.press("Primary1"); // taken back: no empty card stays over the board
    w.settle();
    // The pair node itself stays, ready for the next tile, and only its image is switched off.
    EXPECT_EQ(pair->childCount(), 0);
    EXPECT_FALSE(pair->get<rt::Image>()->isActiveAndEnabled());
}

} // namespace
