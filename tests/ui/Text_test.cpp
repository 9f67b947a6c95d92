#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/render/PixelImage.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "tests/ui/UiHarness.h"

using namespace rt;

namespace {
Text& makeText(test::UiHarness& h, const std::string& s, Vec2 size) {
    Node& n = h.canvas.addChild("Label");
    n.setSizeDelta(size);
    auto& t = n.add<Text>();
    t.text = s;
    t.fontSize = 30;
    return t;
}
} // namespace

TEST(TextWidget, WrapsInsideItsRectangleAndItsMeasurementAgreesWithWhatItDraws) {
    test::UiHarness h;
    const std::string s = "The quick brown fox jumps over the lazy dog while Καλημέρα κόσμε • waits";
    Text& t = makeText(h, s, {260, 400});
    const TextLayout& l = t.layout();
    ASSERT_GT(t.lineCount(), 2);
    RectF r = t.node().rect();
    for (const TextLine& line : l.lines)
        EXPECT_LE(line.x + line.width, r.x + r.w + 0.01f);
    // Every character of a line sits on that line's baseline, left to right.
    for (int i = 1; i < t.characterCount(); ++i) {
        if (t.lineOfCharacter(i) != t.lineOfCharacter(i - 1)) {
            EXPECT_LT(t.characterPosition(i).y, t.characterPosition(i - 1).y);
            continue;
        }
        EXPECT_GE(t.characterPosition(i).x, t.characterPosition(i - 1).x);
    }
    // Measuring the same string at the same width gives the same lines as the widget drew.
    TextLayout m = t.measure(s, r.w);
    ASSERT_EQ(m.lines.size(), l.lines.size());
    for (size_t i = 0; i < m.lines.size(); ++i)
        EXPECT_EQ(m.lines[i].count, l.lines[i].count);
    EXPECT_FLOAT_EQ(m.preferredHeight, t.preferredHeight());
    EXPECT_FLOAT_EQ(t.measure(s, 1e6f).lines.front().width, t.preferredWidth()) << "unwrapped width";
}

TEST(TextWidget, FitterSizesTheRectangleToThePreferredSizeSoNothingWraps) {
    test::UiHarness h;
    Text& t = makeText(h, "Download all lessons", {50, 50});
    auto& f = t.node().add<ContentSizeFitter>();
    f.horizontalFit = f.verticalFit = ContentSizeFitter::Fit::PreferredSize;
    h.ui.updateCanvases();
    EXPECT_EQ(t.lineCount(), 1);
    EXPECT_FLOAT_EQ(t.node().size().x, t.preferredWidth());
    EXPECT_FLOAT_EQ(t.node().size().y, t.preferredHeight());
    EXPECT_GT(t.preferredHeight(), 30.0f);
}

TEST(TextWidget, TagsTakeNoWidthAndCharacterPositionsCountVisibleCharacters) {
    test::UiHarness h;
    Text& plain = makeText(h, "spelling", {800, 100});
    Text& tagged = makeText(h, "sp<color=#00B9E9FF>e</color>lling", {800, 100});
    EXPECT_EQ(tagged.characterCount(), 8);
    EXPECT_FLOAT_EQ(tagged.preferredWidth(), plain.preferredWidth());
    EXPECT_FLOAT_EQ(tagged.characterPosition(3).x, plain.characterPosition(3).x);
    EXPECT_EQ(tagged.layout().chars[2].color, Color::bytes(0x00, 0xB9, 0xE9));
    EXPECT_FLOAT_EQ(tagged.characterPosition(8).x - tagged.characterPosition(0).x, plain.preferredWidth());
}

TEST(TextWidget, RealLineBreaksStartNewLinesAndAlignmentPlacesThemInTheRectangle) {
    test::UiHarness h;
    Text& t = makeText(h, "one\ntwo\nthree", {400, 300});
    EXPECT_EQ(t.lineCount(), 3);
    EXPECT_EQ(t.lineOfCharacter(4), 1);
    RectF r = t.node().rect();
    t.alignment = TextAnchor::LowerRight;
    const TextLayout& l = t.layout();
    EXPECT_NEAR(l.lines.back().x + l.lines.back().width, r.x + r.w, 0.01f);
    EXPECT_NEAR(l.lines.back().top - l.lines.back().height, r.y, 0.01f);
    t.alignment = TextAnchor::MiddleCenter;
    const TextLayout& c = t.layout();
    float top = c.lines.front().top, bottom = c.lines.back().top - c.lines.back().height;
    EXPECT_NEAR((top + bottom) * 0.5f, r.y + r.h * 0.5f, 0.01f);
}

// A label too wide for its box shrinks on a scaled canvas too: the glyphs drawn at screen size are those
// of the size it shrank to, so its ink stays inside the box.
TEST(TextWidget, AShrunkLabelDrawsInsideItsBoxOnAScaledCanvas) {
    for (float minFontSize : {0.0f, 20.0f}) {
        test::UiHarness h({640, 360}, test::Draw::Yes);
        h.ui.clearColor = Color::black();
        auto& scaler = h.canvas.add<CanvasScaler>();
        scaler.referenceResolution = {1920, 1080};
        Text& t = makeText(h, "grandmother", {180, 80});
        t.fontSize = 40;
        t.bold = true;
        t.color = Color::white();
        t.alignment = TextAnchor::MiddleCenter;
        t.minFontSize = minFontSize;
        h.ui.updateCanvases();
        h.runtime.frame();
        PixelImage shot = h.renderer->readPixels();
        int left = shot.width, right = -1;
        for (int y = 0; y < shot.height; ++y)
            for (int x = 0; x < shot.width; ++x)
                if (shot.at(x, y)[0] > 100) left = std::min(left, x), right = std::max(right, x);
        ASSERT_GE(right, 0) << "the label is drawn";
        float boxOnScreen = 180.0f / 3; // the canvas is a third of the reference size
        if (minFontSize > 0) {
            EXPECT_EQ(t.lineCount(), 1);
            EXPECT_LE(float(right - left + 1), boxOnScreen + 1) << "drawn at the size it shrank to";
        } else {
            EXPECT_GT(t.lineCount(), 1) << "without a floor the word is split as before";
        }
    }
}

// A fitter sizes a shrinking text by its width at its own size: when the text grows, so does the
// rectangle, and the text keeps its size instead of shrinking into the old width.
TEST(TextWidget, AFittedTextThatGrowsKeepsItsSize) {
    test::UiHarness h;
    Text& t = makeText(h, "the", {10, 50});
    t.minFontSize = 12;
    t.wrap = false;
    auto& f = t.node().add<ContentSizeFitter>();
    f.horizontalFit = ContentSizeFitter::Fit::PreferredSize;
    h.ui.updateCanvases();
    t.setText("The cat");
    h.ui.updateCanvases();
    h.ui.updateCanvases();
    EXPECT_EQ(t.layout().size, 30.0f);
    EXPECT_FLOAT_EQ(t.node().size().x, t.measure("The cat", 1e6f).lines.front().width);
}
