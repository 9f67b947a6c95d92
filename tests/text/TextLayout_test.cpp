#include "runtime/text/TextLayout.h"

#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/render/Renderer.h"
#include "tests/render/Headless.h"
#include "tests/support/TempDir.h"

using namespace rt;

namespace {

TextStyle style(TextAlign align = TextAlign::UpperLeft, TextWrap wrap = TextWrap::On) {
    TextStyle s;
    s.size = 24;
    s.align = align;
    s.wrap = wrap;
    return s;
}

float rightEdge(const TextLayout& l) {
    float r = 0;
    for (const LaidChar& c : l.chars)
        if (c.cp != ' ' && c.cp != '\n') r = std::max(r, c.origin.x + c.advance);
    return r;
}

std::string lineText(const TextLayout& l, const std::string& src, int line) {
    const TextLine& ln = l.lines[std::size_t(line)];
    if (ln.count == 0) return "";
    const LaidChar& first = l.chars[std::size_t(ln.first)];
    const LaidChar& last = l.chars[std::size_t(ln.first + ln.count - 1)];
    return src.substr(std::size_t(first.byteBegin), std::size_t(last.byteEnd - first.byteBegin));
}

class TextLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(FontFace::defaultFace(), nullptr) << "DejaVu Sans is needed"; }
};

} // namespace

TEST_F(TextLayoutTest, WrappingAndMeasurementAgree) {
    const std::string src = "The quick brown fox jumps over the lazy dog";
    TextLayout wide = layoutText(src, style(), {0, 0, 10000, 100});
    ASSERT_EQ(wide.lines.size(), 1u);
    EXPECT_FLOAT_EQ(wide.preferredWidth, rightEdge(wide));
    EXPECT_FLOAT_EQ(wide.preferredWidth, wide.lines[0].width);
    EXPECT_FLOAT_EQ(wide.preferredHeight, wide.lines[0].height);

    // Exactly the preferred width fits on one line; a pixel less wraps the last word.
    TextLayout exact = layoutText(src, style(), {0, 0, wide.preferredWidth, 100});
    EXPECT_EQ(exact.lines.size(), 1u);
    TextLayout less = layoutText(src, style(), {0, 0, wide.preferredWidth - 1, 100});
    ASSERT_EQ(less.lines.size(), 2u);
    EXPECT_EQ(lineText(less, src, 1), "dog");
    EXPECT_FLOAT_EQ(less.preferredWidth, wide.preferredWidth); // preferred width ignores the rectangle

    // In a narrow rectangle every line fits, breaks fall at spaces, and each line starts at the left.
    TextLayout narrow = layoutText(src, style(), {0, 0, 150, 100});
    ASSERT_GT(narrow.lines.size(), 2u);
    std::string joined;
    for (std::size_t k = 0; k < narrow.lines.size(); ++k) {
        const TextLine& line = narrow.lines[k];
        EXPECT_LE(line.width, 150.0f);
        EXPECT_FLOAT_EQ(narrow.chars[std::size_t(line.first)].origin.x, 0);
        if (k > 0) {
            EXPECT_EQ(src[std::size_t(narrow.chars[std::size_t(line.first)].byteBegin) - 1], ' ');
        }
        joined += lineText(narrow, src, int(k));
    }
    EXPECT_EQ(joined, src); // no character lost or repeated
    EXPECT_FLOAT_EQ(narrow.preferredHeight, narrow.lines[0].height * float(narrow.lines.size()));
    for (const LaidChar& c : narrow.chars)
        EXPECT_EQ(c.origin.y, narrow.lines[std::size_t(c.line)].baseline);

    // Measurement of a wrapped layout: the preferred width of each line's text is that line's width.
    for (std::size_t k = 0; k < narrow.lines.size(); ++k) {
        std::string text = lineText(narrow, src, int(k));
        EXPECT_FLOAT_EQ(layoutText(text, style(), {0, 0, 10000, 100}).preferredWidth, narrow.lines[k].width)
            << text;
    }
}

TEST_F(TextLayoutTest, WordsLongerThanTheWidthBreakBetweenCharactersAndHardBreaksAlwaysBreak) {
    const std::string word = "Supercalifragilistic";
    TextLayout l = layoutText(word, style(), {0, 0, 60, 100});
    ASSERT_GT(l.lines.size(), 2u);
    int total = 0;
    for (const TextLine& line : l.lines) {
        EXPECT_LE(line.width, 60.0f);
        EXPECT_GT(line.count, 0);
        total += line.count;
    }
    EXPECT_EQ(total, int(word.size()));
    // Narrower than one character: one character a line, never an empty line.
    EXPECT_EQ(layoutText("WW", style(), {0, 0, 3, 100}).lines.size(), 2u);

    const std::string src = "one\ntwo\n\nthree\n";
    TextLayout hard = layoutText(src, style(TextAlign::UpperLeft, TextWrap::Off), {0, 0, 5, 100});
    ASSERT_EQ(hard.lines.size(), 5u);
    EXPECT_EQ(lineText(hard, src, 0), "one\n");
    EXPECT_EQ(lineText(hard, src, 2), "\n");
    EXPECT_EQ(hard.lines[4].count, 0); // after a final "\n", an empty line for the caret
    EXPECT_EQ(hard.chars[3].line, 0);  // the "\n" belongs to the line it ends
    EXPECT_FLOAT_EQ(hard.preferredWidth, layoutText("three", style(), {0, 0, 999, 99}).preferredWidth);
    EXPECT_GT(hard.lines[0].width, 5.0f); // wrapping off: the line overflows the rectangle
}

TEST_F(TextLayoutTest, NineAlignmentsPlaceTheBlockInTheRectangle) {
    const RectF rect{10, 20, 200, 100};
    TextLayout probe = layoutText("Hi", style(), rect);
    float w = probe.lines[0].width, h = probe.preferredHeight;
    struct Case {
        TextAlign align;
        float left, top;
    } cases[] = {
        {TextAlign::UpperLeft, 10, 120},
        {TextAlign::UpperCenter, 10 + (200 - w) / 2, 120},
        {TextAlign::UpperRight, 210 - w, 120},
        {TextAlign::MiddleLeft, 10, 70 + h / 2},
        {TextAlign::MiddleCenter, 10 + (200 - w) / 2, 70 + h / 2},
        {TextAlign::MiddleRight, 210 - w, 70 + h / 2},
        {TextAlign::LowerLeft, 10, 20 + h},
        {TextAlign::LowerCenter, 10 + (200 - w) / 2, 20 + h},
        {TextAlign::LowerRight, 210 - w, 20 + h},
    };
    for (const Case& c : cases) {
        TextLayout l = layoutText("Hi", style(c.align), rect);
        EXPECT_FLOAT_EQ(l.lines[0].x, c.left) << int(c.align);
        EXPECT_FLOAT_EQ(l.lines[0].top, c.top) << int(c.align);
        EXPECT_FLOAT_EQ(l.chars[0].origin.x, c.left) << int(c.align);
        EXPECT_FLOAT_EQ(l.chars[0].box.y + l.chars[0].box.h, c.top) << int(c.align);
    }
    // Lines of a centred block are centred one by one.
    TextLayout two = layoutText("a\nwide line", style(TextAlign::MiddleCenter), rect);
    EXPECT_FLOAT_EQ(two.lines[0].x, 10 + (200 - two.lines[0].width) / 2);
    EXPECT_FLOAT_EQ(two.lines[1].x, 10 + (200 - two.lines[1].width) / 2);
}

TEST_F(TextLayoutTest, RichTagsTakeNoWidthAndColourTheirCharacters) {
    TextStyle s = style();
    s.color = Color::bytes(10, 20, 30);
    TextLayout plain = layoutText("abc def", s, {0, 0, 500, 100});
    TextLayout tagged = layoutText("a<color=#FF0000>bc d</color>ef", s, {0, 0, 500, 100});
    ASSERT_EQ(tagged.chars.size(), plain.chars.size());
    EXPECT_FLOAT_EQ(tagged.preferredWidth, plain.preferredWidth);
    for (std::size_t i = 0; i < plain.chars.size(); ++i)
        EXPECT_EQ(tagged.chars[i].origin, plain.chars[i].origin);
    const Color red = Color::bytes(255, 0, 0);
    std::vector<Color> expected = {s.color, red, red, red, red, s.color, s.color};
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(tagged.chars[i].color, expected[i]) << i;

    // A size tag makes its characters and their line bigger; the rest keep the style's size.
    TextLayout sized = layoutText("<size=48>A</size>A", s, {0, 0, 500, 100});
    EXPECT_GT(sized.chars[0].advance, sized.chars[1].advance * 1.8f);
    EXPECT_GT(sized.lines[0].height, plain.lines[0].height * 1.8f);
    EXPECT_EQ(sized.chars[0].origin.y, sized.chars[1].origin.y); // one baseline

    // A malformed tag is text and takes room.
    TextLayout shown = layoutText("<b>x", s, {0, 0, 500, 100});
    EXPECT_EQ(shown.chars.size(), 4u);
    EXPECT_GT(shown.preferredWidth, layoutText("x", s, {0, 0, 500, 100}).preferredWidth * 3);
    // Rich text off: tags are text too.
    s.rich = RichText::Off;
    EXPECT_EQ(layoutText("<color=#FF0000>x</color>", s, {0, 0, 500, 100}).chars.size(), 24u);
}

TEST_F(TextLayoutTest, OverflowingTextStillLaysOutAndLineSpacingScalesLines) {
    TextLayout l = layoutText("one\ntwo\nthree\nfour", style(), {0, 0, 100, 30});
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_GT(l.preferredHeight, 30.0f);
    EXPECT_LT(l.chars.back().origin.y, 0.0f); // below the rectangle, kept
    TextStyle spaced = style();
    spaced.lineSpacing = 2;
    TextLayout s = layoutText("one\ntwo", spaced, {0, 0, 100, 30});
    EXPECT_FLOAT_EQ(s.preferredHeight, layoutText("one\ntwo", style(), {0, 0, 100, 30}).preferredHeight * 2);
    EXPECT_FLOAT_EQ(s.lines[0].baseline - s.lines[1].baseline, s.lines[0].height);

    TextLayout empty = layoutText("", style(), {0, 0, 100, 30});
    EXPECT_EQ(empty.lines.size(), 1u);
    EXPECT_EQ(empty.preferredWidth, 0);
    EXPECT_EQ(empty.preferredHeight, 0);
}

TEST_F(TextLayoutTest, CharAtFindsTheCharacterUnderAPoint) {
    TextLayout l = layoutText("ab cd\nef", style(), {0, 0, 300, 100});
    for (int i : {0, 1, 3, 6, 7})
        EXPECT_EQ(l.charAt(l.chars[std::size_t(i)].box.center()), i);
    EXPECT_EQ(l.charAt({-5, 50}), -1);
}

TEST_F(TextLayoutTest, GreekAndBulletsDrawAsInk) {
    auto r = test::offscreen(320, 60);
    TextStyle s = style();
    s.color = Color::white();
    for (const char* text : {"Καλημέρα", "• English", "Ελληνικά ΆΈΉ"}) {
        TextLayout l = layoutText(text, s, {0, 0, 320, 60});
        r->beginFrame(Color::clear());
        drawText(*r, l, Mat4::identity(), {0, 0, 320, 60}, Color::white());
        r->endFrame();
        // One atlas page: one batch, or on the software renderer one copy a glyph.
        EXPECT_EQ(r->frameStats().geometryCalls, r->isAccelerated() ? 1 : r->frameStats().quads) << text;
        PixelImage img = r->readPixels();
        int ink = 0, outside = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.at(x, y)[3] > 0) {
                    ++ink;
                    if (x > l.preferredWidth + 2 || y < 60 - l.preferredHeight - 2) ++outside;
                }
        EXPECT_GT(ink, 200) << text;
        EXPECT_EQ(outside, 0) << text; // the ink stays in the measured box
    }
    for (const LaidChar& c : layoutText("Καλημέρα•", s, {0, 0, 320, 60}).chars) {
        EXPECT_TRUE(c.font->glyph(c.cp).provided) << std::hex << std::uint32_t(c.cp);
        EXPECT_GT(c.advance, 0);
    }
}

TEST_F(TextLayoutTest, BadFontFilesAreRefusedWithAReason) {
    test::TempDir dir;
    test::writeFile(dir / "broken.ttf", "not a font at all");
    auto broken = FontFace::load((dir / "broken.ttf").string());
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("broken.ttf"), std::string::npos);
    EXPECT_FALSE(FontFace::load((dir / "missing.ttf").string()).ok());
    EXPECT_FALSE(FontFace::fromBytes({}, "empty").ok());
    // A real face from bytes works, and sizes are clamped rather than refused.
    auto bold = FontFace::defaultFace(FontWeight::Bold);
    ASSERT_NE(bold, nullptr);
    EXPECT_EQ(bold->font(0)->pixelSize(), 1);
    EXPECT_EQ(bold->font(100000)->pixelSize(), FontFace::kMaxPixelSize);
}

namespace {
// Whether any line starts inside a word (the previous line ends on a letter and this one starts with one).
bool splitsAWord(const TextLayout& l) {
    for (std::size_t k = 1; k < l.lines.size(); ++k) {
        int first = l.lines[k].first;
        if (first <= 0 || first >= int(l.chars.size())) continue;
        char32_t before = l.chars[std::size_t(first - 1)].cp, after = l.chars[std::size_t(first)].cp;
        if (before != '\n' && before != ' ' && after != ' ') return true;
    }
    return false;
}
} // namespace

TEST_F(TextLayoutTest, TextTooBigShrinksBeforeItWrapsAndSplitsAWordOnlyWhenItCannotFitAtTheFloor) {
    TextStyle s = style(TextAlign::MiddleCenter);
    s.size = 36;
    s.minSize = 22;
    const float natural = layoutText("grandmother", s, {0, 0, 1e4f, 200}).preferredWidth;
    const float paragraph =
        layoutText("My mother's mother is my grandmother and she makes cakes", s, {0, 0, 1e4f, 400})
            .preferredWidth;
    struct Case {
        const char* text;
        RectF rect;
        TextWrap wrap;
        bool shrinks;
        size_t lines;
        bool split;
    } cases[] = {
        // Fits: nothing changes.
        {"grandmother", {0, 0, natural + 2, 80}, TextWrap::On, false, 1, false},
        // One word a little too wide: smaller, on one line, whole.
        {"grandmother", {0, 0, natural * 0.8f, 80}, TextWrap::On, true, 1, false},
        // Two words: smaller on one line rather than wrapped.
        {"school bag",
         {0, 0, layoutText("school bag", s, {0, 0, 1e4f, 80}).preferredWidth * 0.8f, 80},
         TextWrap::On,
         true,
         1,
         false},
        // Too long for one line even at the floor: wraps between words at its own size.
        {"My mother's mother is my grandmother and she makes cakes",
         {0, 0, paragraph / 3, 400},
         TextWrap::On,
         false,
         4,
         false},
        // Wrapped lines too tall for the rectangle: smaller until they fit, words whole.
        {"My mother's mother is my grandmother and she makes cakes",
         {0, 0, paragraph / 3, 140},
         TextWrap::On,
         true,
         0,
         false},
        // One word that cannot fit even at the floor: the floor, split between characters.
        {"grandmother", {0, 0, natural * 0.3f, 200}, TextWrap::On, true, 0, true},
        // Wrapping off and too wide at the floor: the floor on one line.
        {"grandmother", {0, 0, natural * 0.3f, 80}, TextWrap::Off, true, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.rect.w) + " x " +
                     std::to_string(c.rect.h));
        s.wrap = c.wrap;
        TextLayout l = layoutText(c.text, s, c.rect);
        EXPECT_EQ(l.size < s.size, c.shrinks) << l.size;
        EXPECT_GE(l.size, s.minSize);
        if (c.lines) {
            EXPECT_EQ(l.lines.size(), c.lines);
        }
        EXPECT_EQ(splitsAWord(l), c.split);
        if (!c.split && c.wrap == TextWrap::On) {
            EXPECT_LE(l.preferredHeight, c.rect.h);
            for (const TextLine& line : l.lines)
                EXPECT_LE(line.width, c.rect.w + 0.01f);
        }
        // The largest size that fits: a pixel more would not.
        if (c.shrinks && !c.split && l.size > s.minSize && c.wrap == TextWrap::On) {
            TextStyle bigger = s;
            bigger.size = l.size + 1;
            bigger.minSize = 0;
            TextLayout b = layoutText(c.text, bigger, c.rect);
            EXPECT_TRUE(splitsAWord(b) || b.preferredHeight > c.rect.h || b.lines.size() > l.lines.size());
        }
    }
    // Without a floor a text never shrinks: it splits the word as before.
    s.minSize = 0;
    s.wrap = TextWrap::On;
    EXPECT_TRUE(splitsAWord(layoutText("grandmother", s, {0, 0, natural * 0.8f, 80})));
}

TEST_F(TextLayoutTest, SizeTagsShrinkWithTheText) {
    TextStyle s = style();
    s.size = 40;
    s.minSize = 10;
    const std::string src = "big <size=20>small</size>";
    float natural = layoutText(src, s, {0, 0, 1e4f, 200}).preferredWidth;
    TextLayout l = layoutText(src, s, {0, 0, natural / 2, 200});
    ASSERT_EQ(l.lines.size(), 1u);
    ASSERT_LT(l.size, 30.0f);
    // The tagged part keeps its proportion to the base size.
    EXPECT_NEAR(float(l.chars.back().font->pixelSize()), 20 * l.size / 40, 1.0f);
}
