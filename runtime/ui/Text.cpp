#include "runtime/ui/Text.h"

#include <algorithm>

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
    if (!s.face && bold) s.face = FontFace::defaultFace(FontWeight::Bold);
    s.size = fontSize;
    s.color = color;
    s.align = TextAlign(int(alignment));
    s.wrap = wrap ? TextWrap::On : TextWrap::Off;
    s.lineSpacing = lineSpacing;
    s.rich = richText ? RichText::On : RichText::Off;
    return s;
}

uint64_t Text::layoutKey(RectF r) const {
    uint64_t h = hashBytes(0, text.data(), text.size());
    h = hashMix(h, reinterpret_cast<uintptr_t>(font.get()));
    h = hashMix(h, uint64_t(alignment) | uint64_t(bold) << 4 | uint64_t(wrap) << 5 | uint64_t(richText) << 6);
    h = hashFloat(hashFloat(h, fontSize), lineSpacing);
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
    return layoutText(s, style(), RectF{0, 0, width, 1e6f});
}

Vec2 Text::characterPosition(int index) const {
    const TextLayout& l = layout();
    if (l.chars.empty()) {
        const TextLine& line = l.lines.front();
        return {line.x, line.baseline};
    }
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
    if (index >= int(l.chars.size())) return int(l.lines.size()) - 1;
    return l.chars[size_t(std::max(0, index))].line;
}

void Text::draw(Renderer& renderer, const Mat4& world, float alpha) {
    Color t = tint;
    t.a *= alpha;
    if (text.empty() || t.a <= 0) return;
    const TextLayout& l = layout();
    drawText(renderer, l, world, node().rect(), t);
}

uint64_t Text::visualHash() const {
    return hashColor(layoutKey(node().rect()), tint);
}

AxisSizes Text::layoutSizes(int axis) const {
    const TextLayout& l = layout();
    return {0, axis == 0 ? l.preferredWidth : l.preferredHeight, -1};
}

} // namespace rt
