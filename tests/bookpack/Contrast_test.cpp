// The contrast check on small screens built the way the packer builds its own.

#include "tools/bookpack/Contrast.h"

#include <gtest/gtest.h>

#include "tools/bookpack/UiKit.h"

using namespace bookpack;

TEST(Contrast, RatiosAndTheSizesThatCountAsLarge) {
    EXPECT_NEAR(contrastRatio(Color::black(), Color::white()), 21.0f, 0.01f);
    EXPECT_NEAR(contrastRatio(Color::white(), Color::black()), 21.0f, 0.01f);
    EXPECT_NEAR(contrastRatio(kInk, kInk), 1.0f, 1e-4f);
    // The grey that just passes for body text on white.
    EXPECT_NEAR(contrastRatio(Color::bytes(0x76, 0x76, 0x76), Color::white()), 4.54f, 0.01f);
    struct {
        float size;
        bool bold;
        float needed;
    } sizes[] = {{35.9f, false, 4.5f}, {36, false, 3}, {27.9f, true, 4.5f}, {28, true, 3}, {52, true, 3}};
    for (auto& s : sizes)
        EXPECT_EQ(neededContrast(s.size, s.bold), s.needed) << s.size << (s.bold ? " bold" : "");
}

TEST(Contrast, EachTextIsJudgedOnWhatLiesBehindItAtTheSizeItMayShrinkTo) {
    BundlePlan plan;
    Ui ui(plan);
    SceneDoc doc("Screen");
    DocNode& canvas = Ui::canvas(doc, "Canvas", 0);
    Ui::image(canvas.child("Background").stretch(), Color::bytes(20, 20, 20), {}, false);
    // On the dark page: light text passes, dark ink fails (found by the covering sibling, not the paper).
    Ui::text(canvas.child("Light").sized(400, 60), "light", 30, kWhite, MiddleCenter);
    Ui::text(canvas.child("Dark").sized(400, 60), "dark", 30, kInk, MiddleCenter);
    // A white panel at half strength over the dark page: mid grey, where neither white nor ink reads.
    DocNode& veil = canvas.child("Veil").sized(600, 200);
    Ui::image(veil, withAlpha(kWhite, 0.5f), ui.rounded(600, 200, 20), false);
    Ui::text(veil.child("OnVeil").stretch(), "on the veil", 20, kWhite, MiddleCenter);
    // A button: its label against its own face; faded label text counts with its alpha.
    DocNode& button = canvas.child("Button");
    ui.labelledButton(button, 240, 100, kRestart, "fine", 34);
    Ui::text(button.child("Faint").stretch(), "faint", 34, withAlpha(kWhite, 0.3f), MiddleCenter, true);
    // 40 regular is large text (in the default window too), but it may shrink below 36.
    DocNode& bar = canvas.child("Bar").sized(800, 100);
    Ui::image(bar, Color::bytes(0x94, 0x94, 0x94), {}, false);
    bar.child("Big").sized(800, 100).add(
        "Text", Json{{"text", "big"}, {"fontSize", 40}, {"color", colourJson(kWhite)}});
    bar.child("Shrinks").sized(800, 100).add(
        "Text",
        Json{{"text", "shrinks"}, {"fontSize", 40}, {"minFontSize", 30}, {"color", colourJson(kWhite)}});
    // A cover drawn over a tile tints its text and the tile alike: a heavy one leaves nothing to read.
    DocNode& tile = canvas.child("Tile").sized(200, 200);
    Ui::image(tile, kWhite, ui.rounded(200, 200, 20), false);
    Ui::text(tile.child("Face").stretch(10, 10, 10, 10), "covered", 30, kInk, MiddleCenter);
    Ui::image(tile.child("Cover").stretch(), withAlpha(Color::black(), 0.8f), {}, false);
    DocNode& light = canvas.child("LightTile").sized(200, 200);
    Ui::image(light, kWhite, ui.rounded(200, 200, 20), false);
    Ui::text(light.child("Face").stretch(10, 10, 10, 10), "lightly covered", 30, kInk, MiddleCenter);
    Ui::image(light.child("Cover").stretch(), withAlpha(kWhite, 0.3f), {}, false);
    // A label drawn into a sprite, and the same on a template row.
    DocNode& next = canvas.child("Next").sized(250, 100);
    Ui::image(next, kWhite, ui.marked(250, 100, 40, "Next ▶", Color::bytes(200, 200, 200), false, "next"));
    DocNode& row = doc.addTemplate("Row");
    Ui::text(row.child("Name").sized(300, 60), "", 30, Color::bytes(250, 240, 220), MiddleLeft);

    std::map<std::string, float> found;
    for (const ContrastProblem& p : contrastProblems(doc.toJson(), plan.sprites))
        found[p.text] = p.ratio;
    EXPECT_EQ(found.count("light"), 0u);
    EXPECT_EQ(found.count("dark"), 1u);
    EXPECT_EQ(found.count("on the veil"), 1u);
    EXPECT_EQ(found.count("fine"), 0u);
    EXPECT_EQ(found.count("faint"), 1u);
    EXPECT_EQ(found.count("big"), 0u) << "3:1 is enough for large text";
    EXPECT_EQ(found.count("shrinks"), 1u) << "judged at its floor of 30";
    EXPECT_EQ(found.count("covered"), 1u);
    EXPECT_EQ(found.count("lightly covered"), 0u);
    EXPECT_EQ(found.count("Next ▶"), 1u);
    EXPECT_EQ(found.count("Row/Name"), 1u) << "an empty text is named by its node; the paper lies behind it";
    // Neither the page alone (about 18:1) nor the white alone (1:1): the half-white panel over the page.
    EXPECT_NEAR(found["on the veil"], 3.4f, 0.2f);
}
