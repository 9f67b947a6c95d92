// Text layout and drawing.
//
// Sections: helpers, line breaking, vertical and horizontal placement, shrinking to fit, drawing.

#include "runtime/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "runtime/base/Log.h"
#include "runtime/render/Renderer.h"

namespace rt {

// --- helpers ---

namespace {

bool isSpace(char32_t cp) {
    return cp == ' ' || cp == '\t';
}

int row(TextAlign a) {
    return int(a) / 3;
} // 0 upper, 1 middle, 2 lower
int column(TextAlign a) {
    return int(a) % 3;
} // 0 left, 1 centre, 2 right

// Kerning applies between neighbours of one font on one line.
float kernBetween(const LaidChar& prev, const LaidChar& c) {
    return prev.font == c.font ? c.font->kerning(prev.cp, c.cp) : 0.0f;
}

struct Break {
    int first, end; // characters [first, end)
    float width;
};

} // namespace

// --- line breaking ---

namespace {

// Lines at hard breaks, and within them at spaces when a word would pass `limit`; a word longer
// than the whole width breaks between characters. Fills every character's x from its line start.
std::vector<Break> breakLines(std::vector<LaidChar>& chars, bool wrap, float limit) {
    std::vector<Break> lines;
    int n = int(chars.size());
    int lineStart = 0, lastBreak = -1;
    float pen = 0, inkEnd = 0, widthAtBreak = 0;
    bool sawSpace = false;
    int i = 0;
    while (i < n) {
        LaidChar& c = chars[std::size_t(i)];
        if (c.cp == '\n') {
            c.origin.x = pen;
            lines.push_back({lineStart, i + 1, inkEnd});
            lineStart = ++i;
            pen = inkEnd = 0;
            lastBreak = -1;
            sawSpace = false;
            continue;
        }
        float kern = i > lineStart ? kernBetween(chars[std::size_t(i - 1)], c) : 0.0f;
        if (isSpace(c.cp)) {
            sawSpace = true;
        } else {
            if (sawSpace) { // a word starts here: a place to break
                lastBreak = i;
                widthAtBreak = inkEnd;
                sawSpace = false;
            }
            if (wrap && i > lineStart && pen + kern + c.advance > limit) {
                bool atSpace = lastBreak > lineStart;
                int at = atSpace ? lastBreak : i;
                lines.push_back({lineStart, at, atSpace ? widthAtBreak : inkEnd});
                // The characters after the break are measured again from the new line's start.
                i = lineStart = at;
                pen = inkEnd = 0;
                lastBreak = -1;
                continue;
            }
        }
        c.origin.x = pen + kern;
        pen += kern + c.advance;
        if (!isSpace(c.cp)) inkEnd = pen;
        ++i;
    }
    lines.push_back({lineStart, n, inkEnd});
    return lines;
}

// The widest line when only "\n" breaks, measured exactly as breakLines measures.
float unwrappedWidth(const std::vector<LaidChar>& chars) {
    float widest = 0, pen = 0, inkEnd = 0;
    std::size_t lineStart = 0;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const LaidChar& c = chars[i];
        if (c.cp == '\n') {
            widest = std::max(widest, inkEnd);
            pen = inkEnd = 0;
            lineStart = i + 1;
            continue;
        }
        float kern = i > lineStart ? kernBetween(chars[i - 1], c) : 0.0f;
        pen += kern + c.advance;
        if (!isSpace(c.cp)) inkEnd = pen;
    }
    return std::max(widest, inkEnd);
}

} // namespace

// --- vertical and horizontal placement ---

namespace {

// The layout at the style's size; size tags are multiplied by `tagScale`.
TextLayout layoutAt(std::string_view text, const TextStyle& style, RectF rect, float tagScale) {
    TextLayout out;
    out.rect = rect;
    out.size = style.size;
    out.face = style.face ? style.face : FontFace::defaultFace();
    Font* base = out.face ? out.face->font(style.size) : nullptr;
    if (!base) {
        out.lines.push_back({});
        return out; // the reason is logged where the font failed
    }

    ParsedText parsed = parseRichText(text, style.rich);
    std::vector<Font*> fonts(parsed.styles.size(), base);
    for (std::size_t s = 1; s < parsed.styles.size(); ++s)
        if (parsed.styles[s].size > 0)
            if (Font* f = out.face->font(parsed.styles[s].size * tagScale)) fonts[s] = f;

    out.chars.resize(parsed.chars.size());
    for (std::size_t i = 0; i < parsed.chars.size(); ++i) {
        const RichChar& r = parsed.chars[i];
        const CharStyle& cs = parsed.styles[std::size_t(r.style)];
        LaidChar& c = out.chars[i];
        c.cp = r.cp;
        c.byteBegin = r.byteBegin;
        c.byteEnd = r.byteEnd;
        c.font = fonts[std::size_t(r.style)];
        c.color = cs.hasColor ? cs.color : style.color;
        c.advance = c.font->glyph(r.cp).advance;
    }

    bool wrap = style.wrap == TextWrap::On;
    std::vector<Break> breaks = breakLines(out.chars, wrap, rect.w + 0.01f);
    out.preferredWidth = unwrappedWidth(out.chars);

    // Line metrics: the tallest font on each line; an empty line takes the font of its "\n" or the base.
    out.lines.resize(breaks.size());
    float total = 0;
    for (std::size_t k = 0; k < breaks.size(); ++k) {
        TextLine& line = out.lines[k];
        line.first = breaks[k].first;
        line.count = breaks[k].end - breaks[k].first;
        line.width = breaks[k].width;
        Font* lineFont = line.count > 0 ? out.chars[std::size_t(line.first)].font : base;
        float ascent = lineFont->ascent(), descent = lineFont->descent(), height = lineFont->lineHeight();
        for (int i = line.first; i < line.first + line.count; ++i) {
            const Font* f = out.chars[std::size_t(i)].font;
            ascent = std::max(ascent, f->ascent());
            descent = std::max(descent, f->descent());
            height = std::max(height, f->lineHeight());
        }
        line.ascent = ascent;
        line.descent = descent;
        line.height = height * style.lineSpacing;
        total += line.height;
        // Extra spacing is shared above and below, so spacing 1 puts the baseline one ascent down.
        line.baseline = -(height * (style.lineSpacing - 1) * 0.5f) - ascent; // from the line's top, for now
    }
    out.preferredHeight = out.chars.empty() ? 0 : total;

    float top = rect.y + rect.h;
    if (row(style.align) == 1)
        top = rect.y + rect.h * 0.5f + total * 0.5f;
    else if (row(style.align) == 2)
        top = rect.y + total;
    for (TextLine& line : out.lines) {
        line.top = top;
        line.baseline += top;
        int col = column(style.align);
        line.x = col == 0   ? rect.x
                 : col == 1 ? rect.x + (rect.w - line.width) * 0.5f
                            : rect.x + rect.w - line.width;
        for (int i = line.first; i < line.first + line.count; ++i) {
            LaidChar& c = out.chars[std::size_t(i)];
            c.line = int(&line - out.lines.data());
            c.origin = {line.x + c.origin.x, line.baseline};
            c.box = {c.origin.x, top - line.height, c.advance, line.height};
        }
        top -= line.height;
    }
    return out;
}

// --- shrinking to fit ---

bool tallerThan(const TextLayout& l, RectF rect) {
    return rect.h > 0 && l.preferredHeight > rect.h + 0.01f;
}

// Whether the lines are the text's own: no line was wrapped and none runs past the rectangle.
bool fitsOnOwnLines(const TextLayout& l, RectF rect) {
    return unwrappedWidth(l.chars) <= rect.w + 0.01f && !tallerThan(l, rect);
}

// Whether the text fits wrapped between words: no word split across lines, no line past the bottom.
bool fitsWrappedWhole(const TextLayout& l, RectF rect) {
    for (std::size_t k = 1; k < l.lines.size(); ++k) {
        int first = l.lines[k].first;
        if (first <= 0 || first >= int(l.chars.size())) continue;
        char32_t before = l.chars[std::size_t(first - 1)].cp, after = l.chars[std::size_t(first)].cp;
        if (before != '\n' && !isSpace(before) && !isSpace(after)) return false;
    }
    return !tallerThan(l, rect);
}

} // namespace

TextLayout layoutText(std::string_view text, const TextStyle& style, RectF rect) {
    TextLayout full = layoutAt(text, style, rect, 1);
    const int top = int(std::lround(style.size)), floor = int(std::ceil(style.minSize));
    if (style.minSize <= 0 || floor >= top || rect.w <= 0 || full.chars.empty() || fitsOnOwnLines(full, rect))
        return full;
    // A shrunk layout still asks for the width of the text at its own size, so a layout that sizes the
    // rectangle from it gives the text room to grow back (a word that became longer, say).
    auto at = [&](int size) {
        TextStyle s = style;
        s.size = float(size);
        TextLayout l = layoutAt(text, s, rect, float(size) / style.size);
        l.preferredWidth = full.preferredWidth;
        return l;
    };
    // On its own lines: widths grow about linearly with the size, so start from the ratio and step down
    // for what hinting and kerning add.
    float ratio = rect.w / std::max(full.preferredWidth, 1.0f);
    if (rect.h > 0) ratio = std::min(ratio, rect.h / std::max(full.preferredHeight, 1.0f));
    for (int size = std::min(top - 1, int(std::floor(style.size * ratio)) + 1); size >= floor; --size) {
        TextLayout l = at(size);
        if (fitsOnOwnLines(l, rect)) return l;
        if (size < int(std::floor(style.size * ratio)) - 2) break; // far below the estimate: it will not
    }
    if (style.wrap == TextWrap::Off) return at(floor);
    // Wrapped: the largest size at which every word stays whole and the lines fit; else the floor, where
    // only a word wider than the whole rectangle is split.
    if (fitsWrappedWhole(full, rect)) return full;
    int lo = floor, hi = top - 1;
    TextLayout best = at(floor);
    if (!fitsWrappedWhole(best, rect)) return best;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        TextLayout l = at(mid);
        if (fitsWrappedWhole(l, rect))
            lo = mid, best = std::move(l);
        else
            hi = mid - 1;
    }
    return best;
}

int TextLayout::charAt(Vec2 p) const {
    for (std::size_t i = 0; i < chars.size(); ++i)
        if (chars[i].box.w > 0 && chars[i].box.contains(p)) return int(i);
    return -1;
}

// --- drawing ---

void drawText(Renderer& renderer, const TextLayout& layout, const Mat4& world, RectF localRect, Color tint) {
    if (tint.a <= 0) return;
    Vec2 shift{localRect.x - layout.rect.x, localRect.y - layout.rect.y};
    // Without rotation or scale, glyphs land on whole pixels so they stay sharp.
    bool snap = world.m[0][0] == 1 && world.m[1][1] == 1 && world.m[1][0] == 0 && world.m[0][1] == 0;
    for (const LaidChar& c : layout.chars) {
        const Glyph& g = c.font->rasterised(c.cp);
        if (g.page < 0) continue;
        RectF quad{c.origin.x + shift.x + float(g.offsetX), c.origin.y + shift.y + float(g.offsetY),
                   float(g.width), float(g.height)};
        if (snap) {
            float wx = quad.x + world.m[3][0], wy = quad.y + world.m[3][1];
            quad.x += std::round(wx) - wx;
            quad.y += std::round(wy) - wy;
        }
        renderer.drawQuad(world, quad, c.color * tint, c.font->page(g.page), g.uv);
    }
}

} // namespace rt
