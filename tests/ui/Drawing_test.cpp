/*
 * Draws small interface trees on an offscreen screen and judges them by the pixels read back, by
 * how many frames were really drawn or by how many quads a frame took. Each test builds its own
 * screen, changes the tree and steps the runtime, since a change shows only after a frame has run.
 * Drawn frames are compared with a count taken once the screen has settled, so the drawing done at
 * start-up does not matter. The last test compares a whole picture with a stored one, using
 * sprites made in code.
 */
#include <gtest/gtest.h>

#include <vector>

#include "runtime/scene/Tween.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Text.h"
#include "tests/ui/Golden.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {

struct Screen {
    test::UiHarness h{{320, 180}, test::Draw::Yes};
    // With a black clear, a pixel that nothing covers reads exactly 0, 0, 0, 255, which the mask
    // test relies on.
    Screen() { h.ui.clearColor = Color::black(); }
    // Steps first and reads afterwards, so the pixels include the changes made just before the
    // call. It needs a renderer; the first test asserts that there is one.
    PixelImage frame() {
        h.runtime.frame();
        return h.renderer->readPixels();
    }
};

// A 24 x 24 nine-patch: a dark rim 6 pixels wide around a light centre, with rounded corners.
SpritePtr rimSprite() {
    std::vector<uint8_t> px(24 * 24 * 4);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            uint8_t* p = &px[size_t(y * 24 + x) * 4];
            // Distance to the nearest edge on each axis: x = 2 and x = 21 both give 2. This makes
            // the four sides and corners mirror each other.
            int dx = std::min(x, 23 - x), dy = std::min(y, 23 - y);
            bool rim = dx < 6 || dy < 6;
            // Clears six pixels in each corner, those whose two distances add up to 0, 1 or 2.
            bool cut = dx + dy < 3;
            p[0] = rim ? 30 : 240;
            p[1] = rim ? 90 : 240;
            p[2] = rim ? 160 : 250;
            p[3] = cut ? 0 : 255;
        }
    // The borders of 8 are wider than the rim of 6, so the rim's thickness and the cut corners lie
    // wholly in the parts that are not stretched. The middle 8 x 8 pixels are one plain colour and
    // can stretch unseen.
    return Sprite::fromTexture(Texture::fromPixels(24, 24, px), 8, 8, 8, 8);
}

// Left half orange, right half teal, so a turn shows which side is which.
SpritePtr twoToneSprite() {
    std::vector<uint8_t> px(16 * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = &px[size_t(y * 16 + x) * 4];
            bool left = x < 8;
            p[0] = left ? 250 : 20;
            p[1] = left ? 140 : 170;
            p[2] = left ? 20 : 160;
            p[3] = 255;
        }
    auto t = Texture::fromPixels(16, 16, px);
    // Keeps the seam between the halves sharp when the 16 pixel texture is enlarged; smoothing
    // would mix the two colours there.
    t->setFilter(TextureFilter::Nearest);
    return Sprite::fromTexture(t);
}

} // namespace

TEST(Drawing, AFrameWhereNothingChangedDrawsNothing) {
    Screen s;
    ASSERT_NE(s.h.renderer, nullptr);
    Node& box = s.h.box(s.h.canvas, "Box", {0, 0}, {100, 50}, Color::bytes(200, 30, 30));
    Node& label = s.h.canvas.addChild("Label");
    label.setSizeDelta({200, 40});
    label.add<Text>().text = "idle";
    // Two frames let the new tree be drawn and settle before the count is taken.
    s.h.runtime.frame();
    s.h.runtime.frame();
    uint64_t drawn = s.h.ui.drawnFrames();
    s.h.runtime.runFrames(30);
    EXPECT_EQ(s.h.ui.drawnFrames(), drawn) << "an unchanged screen is not drawn again";

    // Changes that nobody announced are still noticed: a position, a text, a colour, an activity.
    auto expectRedraw = [&](const char* what, auto change) {
        change();
        s.h.runtime.frame();
        EXPECT_EQ(s.h.ui.drawnFrames(), drawn + 1) << what;
        // Moves the starting count on, so that each change is measured by itself and must cost
        // exactly one drawn frame.
        drawn = s.h.ui.drawnFrames();
        s.h.runtime.frame();
        EXPECT_EQ(s.h.ui.drawnFrames(), drawn) << what << ", then idle again";
    };
    expectRedraw("moved", [&] { box.setAnchoredPosition({10, 0}); });
    expectRedraw("text", [&] { label.get<Text>()->text = "busy"; });
    expectRedraw("colour", [&] { box.get<Image>()->color = Color::white(); });
    // Hidden after its move and its colour change, so that both of those happen while the box is
    // on show.
    expectRedraw("hidden", [&] { box.setActive(false); });
    // Nothing has changed here: the request alone must cause a draw.
    expectRedraw("asked", [&] { s.h.ui.requestRedraw(); });

    // A running tween keeps drawing every frame until it ends.
    s.h.runtime.tweens().moveLocal(label, {0, 50, 0}, 0.25f);
    // These ten frames end before the tween does, so each of them has to draw.
    s.h.runtime.runFrames(10);
    EXPECT_EQ(s.h.ui.drawnFrames(), drawn + 10);
}

TEST(Drawing, AScreenLeftAloneStillShowsAnnouncedChangesAtOnceAndOthersWithinFourFrames) {
    Screen s;
    Node& box = s.h.box(s.h.canvas, "Box", {0, 0}, {100, 50}, Color::bytes(200, 30, 30));
    s.h.runtime.runFrames(200); // more than two seconds without a change
    uint64_t drawn = s.h.ui.drawnFrames();
    box.get<Image>()->setColor(Color::white()); // through the setter: announced
    s.h.runtime.frame();
    EXPECT_EQ(s.h.ui.drawnFrames(), drawn + 1);
    s.h.runtime.runFrames(200);
    drawn = s.h.ui.drawnFrames();
    box.setAnchoredPosition({30, 0}); // a field written directly
    // After 30 idle frames, in the test above, such a move was drawn on the very next frame. After
    // 200 it may take up to four, but it must still cost only one draw.
    s.h.runtime.runFrames(4);
    EXPECT_EQ(s.h.ui.drawnFrames(), drawn + 1);
}

TEST(Drawing, LaterSiblingsCoverEarlierOnesAndGroupsFadeTheirSubtree) {
    Screen s;
    s.h.boxAt(s.h.canvas, "Red", {10, 10, 100, 100}, Color::bytes(255, 0, 0));
    Node& blue = s.h.boxAt(s.h.canvas, "Blue", {60, 60, 100, 100}, Color::bytes(0, 0, 255));
    PixelImage img = s.frame();
    EXPECT_EQ(img.at(30, 30), (PixelImage::Pixel{255, 0, 0, 255}));
    // Red spans 10 to 110 and blue 60 to 160 on both axes, so 80, 80 lies in both and 30, 30 in
    // red only.
    EXPECT_EQ(img.at(80, 80), (PixelImage::Pixel{0, 0, 255, 255})) << "y up: the later sibling on top";
    blue.add<CanvasGroup>().alpha = 0.5f;
    img = s.frame();
    auto p = img.at(80, 80);
    // Half of blue over red leaves 255 x 0.5 = 127.5 in both channels; the tolerance allows for
    // rounding.
    EXPECT_NEAR(p[0], 128, 3);
    EXPECT_NEAR(p[2], 128, 3);
}

TEST(Drawing, AnOpaqueCoverOverTheWholeScreenHidesWhatIsUnderIt) {
    // The fade layer of a screen switch: what lies beneath it is not drawn at all; once the cover is
    // translucent, everything shows again.
    Screen s;
    for (int i = 0; i < 20; ++i)
        s.h.boxAt(s.h.canvas, "Tile" + std::to_string(i), {float(i * 10), 10, 40, 40},
                  Color::bytes(255, 0, 0));
    // Reaches from -10 to 390 across and to 290 up, past every edge of the 320 x 180 screen, so no
    // tile shows beside it.
    Node& cover = s.h.boxAt(s.h.canvas, "Cover", {-10, -10, 400, 300}, Color::black());
    s.frame();
    // Only the cover is drawn. With the group's alpha at one half, the 20 tiles come back and make
    // 21.
    EXPECT_EQ(s.h.renderer->frameStats().quads, 1);
    EXPECT_EQ(s.h.renderer->readPixels().at(50, 30), (PixelImage::Pixel{0, 0, 0, 255}));
    cover.add<CanvasGroup>().alpha = 0.5f;
    PixelImage img = s.frame();
    EXPECT_EQ(s.h.renderer->frameStats().quads, 21);
    EXPECT_NEAR(img.at(50, 30)[0], 128, 3);
}

TEST(Drawing, AMaskClipsItsSubtreeToItsRectangle) {
    Screen s;
    Node& view = s.h.boxAt(s.h.canvas, "View", {100, 50, 100, 80}, Color::bytes(40, 40, 40));
    view.add<RectMask>();
    // Centred in the view, it would span x = 0 to 300 without the mask, while the view spans 100
    // to 200. The points at 90 and 210 are therefore inside the bar but outside the mask.
    Node& wide = s.h.box(view, "Wide", {0, 0}, {300, 20}, Color::bytes(0, 255, 0));
    (void)wide;
    PixelImage img = s.frame();
    EXPECT_EQ(img.at(150, 90)[1], 255);
    EXPECT_EQ(img.at(90, 90), (PixelImage::Pixel{0, 0, 0, 255})) << "outside the mask";
    EXPECT_EQ(img.at(210, 90), (PixelImage::Pixel{0, 0, 0, 255}));
}

TEST(Drawing, GoldenSlicedButtonTurnedTileAndGreekText) {
    Screen s;
    Node& button = s.h.boxAt(s.h.canvas, "Button", {12, 110, 180, 56});
    auto* img = button.get<Image>();
    img->setSprite(rimSprite());
    img->type = Image::Type::Sliced;
    Node& caption = button.addChild("Caption");
    caption.setAnchors({0, 0}, {1, 1});
    auto& ct = caption.add<Text>();
    ct.text = "Έλεγχος";
    ct.fontSize = 22;
    ct.alignment = TextAnchor::MiddleCenter;
    ct.color = Color::bytes(20, 40, 80);

    Node& tile = s.h.boxAt(s.h.canvas, "Tile", {220, 100, 80, 70});
    tile.setPivot({0.5f, 0.5f});
    // The pivot is now the centre, so the position is the centre of the same rectangle: 220 + 40
    // and 100 + 35.
    tile.setAnchoredPosition({260, 135});
    tile.get<Image>()->setSprite(twoToneSprite());
    // The 60 degrees about the vertical axis narrow the tile to about half its width, and the 15
    // tilt it in the plane of the screen.
    tile.setLocalEuler({0, 60, 15});

    Node& label = s.h.boxAt(s.h.canvas, "Greek", {10, 10, 300, 80}, Color::bytes(250, 250, 245));
    Node& words = label.addChild("Words");
    words.setAnchors({0, 0}, {1, 1});
    auto& t = words.add<Text>();
    // One text covers accented Greek, a line break, a bullet and a colour tag that must end after
    // one word.
    t.text = "Καλημέρα! Πώς είσαι;\n• <color=#C02020FF>good</color> morning";
    t.fontSize = 20;
    t.color = Color::bytes(30, 30, 30);
    test::expectGolden(s.frame(), "ui", "widgets");
}
