#include "runtime/text/RichText.h"

#include <gtest/gtest.h>

#include "runtime/base/Utf8.h"

using namespace rt;

namespace {

// The colour of each character, as text: "-" without a tag, otherwise the 8-digit tag.
std::vector<std::string> colours(const ParsedText& p) {
    std::vector<std::string> out;
    for (const RichChar& c : p.chars) {
        const CharStyle& s = p.styles[std::size_t(c.style)];
        out.push_back(s.hasColor ? colorTag(s.color) : "-");
    }
    return out;
}

} // namespace

TEST(RichText, TagsTakeNoCharactersAndCharactersMapToSourceBytes) {
    std::string src = "a<color=#FF000080>βγ</color>d";
    ParsedText p = parseRichText(src);
    EXPECT_EQ(p.plain(), "aβγd");
    ASSERT_EQ(p.size(), 4);
    EXPECT_EQ(p.chars[1].cp, U'β');
    EXPECT_EQ(p.byteOfChar(0), 0);
    EXPECT_EQ(p.byteOfChar(1), 18); // after the opening tag
    EXPECT_EQ(p.byteOfChar(2), 20); // β is two bytes
    EXPECT_EQ(p.byteOfChar(3), 30); // after the closing tag
    EXPECT_EQ(p.byteOfChar(4), int(src.size()));
    EXPECT_EQ(p.charAtByte(19), 1); // inside β
    EXPECT_EQ(p.charAtByte(5), 1);  // inside the tag: the next character
    EXPECT_EQ(p.charAtByte(int(src.size())), 4);
    EXPECT_EQ(colours(p), (std::vector<std::string>{"-", "<color=#FF000080>", "<color=#FF000080>", "-"}));
}

TEST(RichText, WellFormedTagsNestAndCloseInnermostFirst) {
    struct Case {
        const char* src;
        std::vector<std::string> colours;
        std::vector<float> sizes;
    } cases[] = {
        {"<color=#ff0000>x", {"<color=#FF0000FF>"}, {0}},
        {"<color=#00FF00>x</color>y", {"<color=#00FF00FF>", "-"}, {0, 0}},
        {"<color=#0000ff80>x", {"<color=#0000FF80>"}, {0}},
        {"<color=#ff0000>r<color=#00ff00>g</color>r</color>n",
         {"<color=#FF0000FF>", "<color=#00FF00FF>", "<color=#FF0000FF>", "-"},
         {0, 0, 0, 0}},
        {"<size=30>a<size=12.5>b</size>c</size>d", {"-", "-", "-", "-"}, {30, 12.5f, 30, 0}},
        {"<size=20><color=#123456>x</size>y</color>z",
         {"<color=#123456FF>", "<color=#123456FF>", "-"},
         {20, 0, 0}},
    };
    for (const Case& c : cases) {
        ParsedText p = parseRichText(c.src);
        EXPECT_EQ(colours(p), c.colours) << c.src;
        ASSERT_EQ(p.size(), int(c.sizes.size())) << c.src;
        for (int i = 0; i < p.size(); ++i)
            EXPECT_FLOAT_EQ(p.styles[std::size_t(p.chars[std::size_t(i)].style)].size,
                            c.sizes[std::size_t(i)])
                << c.src << " [" << i << "]";
    }
}

TEST(RichText, MalformedTagsAreShownAsWritten) {
    for (const char* src : {"<color=#12>x", "<color=red>x", "</color>x", "<b>x</b>", "a < b > c", "<size=0>x",
                            "<size=abc>x", "<size=9999>x", "<color=#GGGGGG>x", "open <color=#ff0000",
                            "<color=#ff0000 >x", "<>", "<COLOR=#ff0000>x"}) {
        ParsedText p = parseRichText(src);
        EXPECT_EQ(p.plain(), src);
        for (const RichChar& c : p.chars)
            EXPECT_EQ(c.style, 0) << src;
    }
    // A stray closing tag after a real one: the real one closes, the stray one is text.
    EXPECT_EQ(parseRichText("<color=#ff0000>a</color></color>").plain(), "a</color>");
    // With rich text off every tag is text.
    EXPECT_EQ(parseRichText("<color=#ff0000>a</color>", RichText::Off).plain(), "<color=#ff0000>a</color>");
}

TEST(RichText, ColourTagsGoAroundCharactersCountedWithoutTags) {
    // Inside a plain word.
    EXPECT_EQ(wrapInColor("Καλημέρα", 2, 4, Color::bytes(255, 0, 0)), "Κα<color=#FF0000FF>λη</color>μέρα");
    // Inside a word that is already coloured: the new tag nests inside it.
    std::string src = "Hello <color=#0000FFFF>world</color>!";
    std::string out = wrapInColor(src, 6, 8, Color::bytes(255, 255, 0));
    EXPECT_EQ(out, "Hello <color=#0000FFFF><color=#FFFF00FF>wo</color>rld</color>!");
    EXPECT_EQ(colours(parseRichText(out))[7], "<color=#FFFF00FF>");
    EXPECT_EQ(colours(parseRichText(out))[8], "<color=#0000FFFF>");
    EXPECT_EQ(colours(parseRichText(out))[11], "-");
    // Out of range: clamped; empty: unchanged.
    EXPECT_EQ(wrapInColor("ab", 1, 99, Color::black()), "a<color=#000000FF>b</color>");
    EXPECT_EQ(wrapInColor("ab", 1, 1, Color::black()), "ab");
}

TEST(RichText, MalformedUtf8DecodesAsReplacementCharacters) {
    struct Case {
        std::string src;
        std::u32string chars;
    } cases[] = {{"a\xff"
                  "b",
                  U"a\uFFFDb"},
                 {"\xce", U"\uFFFD"},                     // cut off
                 {"\xc0\xaf", U"\uFFFD\uFFFD"},           // overlong
                 {"\xed\xa0\x80", U"\uFFFD\uFFFD\uFFFD"}, // a surrogate
                 {"•é", U"•é"}};
    for (const Case& c : cases) {
        ParsedText p = parseRichText(c.src);
        std::u32string got;
        for (const RichChar& ch : p.chars)
            got += ch.cp;
        EXPECT_EQ(got, c.chars);
        EXPECT_EQ(p.byteOfChar(p.size()), int(c.src.size())); // every byte belongs to a character
        EXPECT_EQ(utf8::length(c.src), c.chars.size());
    }
}
