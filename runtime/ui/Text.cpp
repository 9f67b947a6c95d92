/*
 * Lays out a string, caches the result and draws it. layout() rebuilds when a hash of the text,
 * style and rectangle changes, so the public fields can be written directly without invalidating
 * anything. Caret and size queries read that cached layout. draw() uses it too, or on an evenly
 * scaled canvas a second one that sharpLayout() builds at screen size.
 */
#include "runtime/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/Runtime.h"

namespace rt {

Text::Text() {
    color = Color::bytes(50, 50, 50);
}

void Text::setText(std::string s) {
    if (s == text) return;
    text = std::move(s);
    if (Runtime::exists()) Runtime::current().markDirty();
}

TextStyle Text::style() const {
    TextStyle s;
    s.face = font.value;
    // `bold` matters only when no font is set; a chosen font is used as it is.
    if (!s.face && bold) s.face = FontFace::defaultFace(FontWeight::Bold);
    s.size = fontSize;
    s.color = color;
    s.align = TextAlign(int(alignment));
    s.wrap = wrap ? TextWrap::On : TextWrap::Off;
    s.lineSpacing = lineSpacing;
    s.rich = richText ? RichText::On : RichText::Off;
    s.minSize = minFontSize;
    return s;
}

// Whatever style() reads must be hashed here too, or changing it would leave a stale layout in
// use.
uint64_t Text::layoutKey(RectF r) const {
    uint64_t h = hashBytes(0, text.data(), text.size());
    h = hashMix(h, reinterpret_cast<uintptr_t>(font.get()));
    // The nine alignments fit in the low four bits, so the flags start at bit 4 and do not overlap
    // them.
    h = hashMix(h, uint64_t(alignment) | uint64_t(bold) << 4 | uint64_t(wrap) << 5 | uint64_t(richText) << 6);
    h = hashFloat(hashFloat(hashFloat(h, fontSize), lineSpacing), minFontSize);
    h = hashColor(h, color);
    h = hashFloat(hashFloat(hashFloat(hashFloat(h, r.x), r.y), r.w), r.h);
    return h;
}

const TextLayout& Text::layout() const {
    RectF r = node().rect();
    uint64_t key = layoutKey(r);
    if (!m_hasLayout || key != m_layoutKey) {
        m_layout = layoutText(text, style(), r);
        m_layoutKey = key;
        m_hasLayout = true;
    }
    return m_layout;
}

TextLayout Text::measure(std::string_view s, float width) const {
    TextStyle st = style();
    // Turns shrinking off, so the string is measured at its full font size.
    st.minSize = 0;
    return layoutText(s, st, RectF{0, 0, width, 1e6f});
}

Vec2 Text::characterPosition(int index) const {
    const TextLayout& l = layout();
    if (l.chars.empty()) {
        const TextLine& line = l.lines.front();
        return {line.x, line.baseline};
    }
    // An index equal to the count is valid and means the position after the last character.
    index = std::clamp(index, 0, int(l.chars.size()));
    if (index < int(l.chars.size())) return l.chars[size_t(index)].origin;
    const LaidChar& last = l.chars.back();
    if (last.cp == '\n') {
        // After a final line break the caret sits at the start of the next line.
        const TextLine& line = l.lines.back();
        return {line.x, line.baseline};
    }
    return {last.origin.x + last.advance, last.origin.y};
}

int Text::lineOfCharacter(int index) const {
    const TextLayout& l = layout();
    if (l.chars.empty()) return 0;
    // An index at or past the end counts as on the last line; a negative one is treated as the
    // first character.
    if (index >= int(l.chars.size())) return int(l.lines.size()) - 1;
    return l.chars[size_t(std::max(0, index))].line;
}

// On a scaled canvas the glyphs are rendered at the size they take on screen, so they stay sharp; the
// lines break exactly where the widget's own layout broke them.
const TextLayout* Text::sharpLayout(float scale) {
    // Must come first: it refreshes m_layoutKey, from which the key below is made.
    const TextLayout& l = layout();
    if (text.find("<size=") != std::string::npos) return nullptr; // tag sizes are not scaled
    uint64_t key = hashFloat(m_layoutKey, scale);
    if (key == m_sharpKey) return &m_sharp;
    std::string broken;
    size_t from = 0;
    for (size_t i = 1; i < l.lines.size(); ++i) {
        const TextLine& line = l.lines[i];
        if (line.count == 0 || line.first >= int(l.chars.size())) continue;
        const LaidChar& prev = l.chars[size_t(line.first - 1)];
        if (prev.cp == '\n') continue; // a break of its own
        // Copies the source up to the wrap point and adds a line break. "one two" wrapped before
        // "two" has line.first = 4, giving "one \ntwo". Cutting the original string by byte offset
        // carries its tags along.
        size_t at = size_t(l.chars[size_t(line.first)].byteBegin);
        broken.append(text, from, at - from);
        broken += '\n';
        from = at;
    }
    broken.append(text, from, std::string::npos);
    TextStyle st = style();
    st.size = l.size * scale; // the size it shrank to, if it did
    st.minSize = 0;
    // The breaks are now in the string, so small differences in glyph widths at the new size
    // cannot move them.
    st.wrap = TextWrap::Off;
    RectF r = node().rect();
    m_sharp = layoutText(broken, st, {r.x * scale, r.y * scale, r.w * scale, r.h * scale});
    m_sharpKey = key;
    return &m_sharp;
}

void Text::draw(Renderer& renderer, const Mat4& world, float alpha) {
    Color t = tint;
    t.a *= alpha;
    if (text.empty() || t.a <= 0) return;
    float sx = world.m[0][0], sy = world.m[1][1];
    bool axisAligned = world.m[1][0] == 0 && world.m[0][1] == 0;
    // Only an even, unrotated, positive scale other than 1 takes the sharp path; anything else
    // draws the plain layout through the full matrix.
    if (axisAligned && sx > 0 && std::fabs(sx - sy) < 1e-4f && std::fabs(sx - 1) > 1e-3f) {
        if (const TextLayout* sharp = sharpLayout(sx)) {
            // The scale is already in the layout, so it is taken out of the matrix while the
            // translation stays. At scale 2, size 24 is laid out at 48 and drawn at 1. The
            // diagonal is then set to exactly 1 to remove rounding.
            Mat4 unscaled = world * Mat4::scaling({1 / sx, 1 / sx, 1});
            unscaled.m[0][0] = unscaled.m[1][1] = 1;
            RectF r = node().rect();
            drawText(renderer, *sharp, unscaled, {r.x * sx, r.y * sx, r.w * sx, r.h * sx}, t);
            return;
        }
    }
    drawText(renderer, layout(), world, node().rect(), t);
}

// The tint is added here and not in layoutKey(), since it changes the look but not the layout.
uint64_t Text::visualHash(RectF rect) const {
    return hashColor(layoutKey(rect), tint);
}

// The height comes from lines wrapped at the rectangle's present width, so it changes when that
// width does.
AxisSizes Text::layoutSizes(int axis) const {
    const TextLayout& l = layout();
    return {0, axis == 0 ? l.preferredWidth : l.preferredHeight, -1};
}

} // namespace rt
