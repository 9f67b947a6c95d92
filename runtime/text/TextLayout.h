#pragma once
// Text layout: a string and a style laid out in a rectangle, giving lines, every character's place
// and the string's preferred size. Measuring and drawing both read the same layout, so what a
// widget measures is what it draws.
//
// Positions are in the rectangle's local space, y up, like the rest of the runtime. Characters are
// those of the text without tags, counted as RichText counts them (spaces and "\n" included).

#include <memory>
#include <string_view>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/text/Font.h"
#include "runtime/text/RichText.h"

namespace rt {

class Renderer;

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class TextWrap { Off, On };

struct TextStyle {
    FontFacePtr face; // null: DejaVu Sans
    float size = 24;  // pixels
    Color color = Color::black();
    TextAlign align = TextAlign::UpperLeft;
    TextWrap wrap = TextWrap::On;
    float lineSpacing = 1; // times the font's line height
    RichText rich = RichText::On;
    /// Above 0: text too big for its rectangle first shrinks (to whole pixel sizes, not below this) to
    /// fit on its own lines, and only then wraps; size tags shrink with it. A rectangle without width
    /// has nothing to fit.
    float minSize = 0;
};

struct LaidChar {
    char32_t cp = 0;
    int line = 0;
    int byteBegin = 0, byteEnd = 0; // in the source string
    Vec2 origin;                    // the pen on the baseline
    float advance = 0;
    RectF box;   // advance wide, the line's height tall
    Color color; // from the style or a colour tag
    Font* font = nullptr;
};

struct TextLine {
    int first = 0, count = 0; // characters, "\n" included
    float x = 0;              // left edge after alignment
    float width = 0;          // without trailing spaces
    float baseline = 0;
    float top = 0, height = 0;
    float ascent = 0, descent = 0;
};

struct TextLayout {
    std::vector<LaidChar> chars;
    std::vector<TextLine> lines; // at least one, so an empty text still has a line for a caret
    RectF rect;
    /// Width that fits the widest line with only "\n" breaking, at the style's size even when the text
    /// shrank to fit; height of the lines as laid out.
    float preferredWidth = 0, preferredHeight = 0;
    FontFacePtr face; // keeps the fonts the characters point at
    float size = 0;   // the base size laid out with: below the style's when the text shrank to fit

    /// The character whose box holds `p`, or -1.
    int charAt(Vec2 p) const;
};

TextLayout layoutText(std::string_view text, const TextStyle& style, RectF rect);

/// Draws a layout into `localRect` (its rectangle may have moved since it was laid out) through a
/// node's world matrix; the tint multiplies every character's colour. Glyphs are batched.
void drawText(Renderer& renderer, const TextLayout& layout, const Mat4& world, RectF localRect, Color tint);

} // namespace rt
