/*
 * Draws word pictures, lesson covers, the application's icon and white widget shapes. Flat shapes
 * go onto a Raster as signed distances, later fills over earlier ones. Text takes a longer path:
 * drawMask renders it on the offscreen surface and keeps the alpha, textMask sizes and centres it,
 * and the caller blends that coverage in one colour. The renderer and the two font faces are
 * shared state set up by create(), and each drawMask call resizes and repaints the one surface.
 */
#include "tools/bookpack/Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/base/Utf8.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextLayout.h"
#include "tools/bookpack/Drawings.h"
#include "tools/bookpack/Raster.h"

namespace bookpack {

namespace {

rt::Color lighter(rt::Color c, float t) {
    return rt::lerp(c, rt::Color::white(), t);
}
rt::Color darker(rt::Color c, float t) {
    return rt::lerp(c, rt::Color::black(), t);
}

/// A small stable hash of a word, for the per-word variations.
uint32_t hashText(const std::string& s) {
    // This is 32-bit FNV-1a, whose unsigned product wraps by design. Another hash would change the
    // shade and spots of the word tiles.
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Only the first code point is kept, so "cat" gives "C". An empty word gives "?" without calling
// decode, which would have nothing to read.
std::string firstLetterUpper(const std::string& s) {
    size_t pos = 0;
    char32_t cp = s.empty() ? U'?' : rt::utf8::decode(s, pos);
    std::string out;
    rt::utf8::append(out, rt::utf8::toUpper(cp));
    return out;
}

} // namespace

// The order of choice (symbol, drawing, letter) has to match wordTile, or the text would describe
// another picture than the one drawn.
std::string pictureOf(const std::string& symbol, const std::string& english) {
    if (!symbol.empty()) return "the symbol " + symbol;
    if (const Drawing* d = findDrawing(english)) return std::string("the drawing of \"") + d->name + "\"";
    return "the letter " + firstLetterUpper(english);
}

rt::Result<std::unique_ptr<Painter>> Painter::create() {
    std::unique_ptr<Painter> p(new Painter());
    p->m_regular = rt::FontFace::defaultFace(rt::FontWeight::Regular);
    p->m_bold = rt::FontFace::defaultFace(rt::FontWeight::Bold);
    if (!p->m_regular || !p->m_bold)
        return rt::fail("DejaVu Sans is not installed (package fonts-dejavu-core)");
    auto r = rt::Renderer::createOffscreen(64, 64);
    if (!r) return rt::fail("cannot draw pictures: " + r.error());
    p->m_renderer = std::move(r.value());
    return p;
}

// Defined here because the header only forward-declares rt::Renderer, and unique_ptr needs the
// complete type to delete it.
Painter::~Painter() = default;

// Looks in the regular face, the one wordTile and lessonCover draw symbols with; a missing font
// counts as a missing glyph.
bool Painter::hasGlyph(char32_t cp) {
    rt::Font* f = m_regular ? m_regular->font(64) : nullptr;
    return f && f->glyph(cp).provided;
}

std::vector<uint8_t> Painter::drawMask(const std::string& text, float pixelSize, bool bold, int w, int h,
                                       InkBox& ink) {
    // Drawn white on a clear surface: the alpha that comes back is the glyphs' coverage.
    m_renderer->setSize(w, h);
    rt::TextStyle style;
    style.face = bold ? m_bold : m_regular;
    style.size = pixelSize;
    style.color = rt::Color::white();
    style.align = rt::TextAlign::MiddleCenter;
    style.wrap = rt::TextWrap::Off;
    style.rich = rt::RichText::Off;
    rt::RectF rect{0, 0, float(w), float(h)};
    rt::TextLayout layout = rt::layoutText(text, style, rect);
    m_renderer->beginFrame(rt::Color::clear());
    rt::drawText(*m_renderer, layout, rt::Mat4::identity(), rect, rt::Color::white());
    m_renderer->endFrame();
    rt::PixelImage img = m_renderer->readPixels();
    std::vector<uint8_t> alpha(size_t(w) * size_t(h), 0);
    // The box starts inside out, so the first inked pixel sets all four sides. If none is found,
    // x1 stays -1, which textMask takes as no ink.
    ink = {w, h, -1, -1};
    if (img.width != w || img.height != h) return alpha;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t a = img.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4 + 3];
            alpha[size_t(y) * size_t(w) + size_t(x)] = a;
            if (a > 0) {
                ink.x0 = std::min(ink.x0, x), ink.x1 = std::max(ink.x1, x);
                ink.y0 = std::min(ink.y0, y), ink.y1 = std::max(ink.y1, y);
            }
        }
    return alpha;
}

std::vector<uint8_t> Painter::textMask(const std::string& text, float inkSize, bool bold, int w, int h,
                                       bool fixedSize) {
    // Symbols differ widely in how much of their em they fill: draw once to measure the ink, then again
    // at the size that makes the ink's larger side `inkSize`. A label is drawn at a fixed font size.
    InkBox ink;
    float size = inkSize;
    if (!fixedSize) drawMask(text, size, bold, w, h, ink);
    if (!fixedSize && ink.x1 >= 0) {
        float extent = float(std::max(ink.x1 - ink.x0, ink.y1 - ink.y0) + 1);
        // Ink grows in step with the font size: if size 100 gave ink 50 pixels across, the second
        // pass uses 200. The upper limit is the shorter side, which must be at least 8 for
        // std::clamp.
        size = std::clamp(size * inkSize / extent, 8.0f, float(std::min(w, h)));
    }
    std::vector<uint8_t> alpha = drawMask(text, size, bold, w, h, ink);
    std::vector<uint8_t> cover(size_t(w) * size_t(h), 0);
    if (ink.x1 < 0) return cover;
    // Centre the ink itself: symbols sit anywhere in their line box.
    int dx = (w - (ink.x1 - ink.x0 + 1)) / 2 - ink.x0, dy = (h - (ink.y1 - ink.y0 + 1)) / 2 - ink.y0;
    // Ink in columns 10 to 29 of a 100-pixel width gives dx = 30, so it lands in columns 40 to 59
    // with 40 clear on each side.
    for (int y = ink.y0; y <= ink.y1; ++y)
        for (int x = ink.x0; x <= ink.x1; ++x) {
            int tx = x + dx, ty = y + dy;
            if (tx >= 0 && ty >= 0 && tx < w && ty < h)
                cover[size_t(ty) * size_t(w) + size_t(tx)] = alpha[size_t(y) * size_t(w) + size_t(x)];
        }
    return cover;
}

rt::PixelImage Painter::wordTile(const std::string& symbol, const std::string& english, rt::Color colour,
                                 int size) {
    float s = float(size);
    uint32_t h = hashText(english);
    // Neighbouring words differ a little in shade and in where the decorations sit.
    float shade = float(h % 5) * 0.06f - 0.12f;
    // The remainder 0 to 4 gives five shades, from 12% towards black to 12% towards white in steps
    // of 6%. The same English word gets the same shift each time.
    rt::Color base = shade < 0 ? darker(colour, -shade) : lighter(colour, shade);
    Raster r(size, size);
    float inset = s * 0.02f;
    r.fill(base, [&](float x, float y) {
        return roundedRectSdf(x, y, s / 2, s / 2, s / 2 - inset, s / 2 - inset, s * 0.14f);
    });
    // Decorations stay inside the tile: drawn clipped by the tile's own shape.
    auto insideTile = [&](float x, float y) {
        return roundedRectSdf(x, y, s / 2, s / 2, s / 2 - inset, s / 2 - inset, s * 0.14f);
    };
    rt::Color spot = lighter(base, 0.18f);
    spot.a = 0.55f;
    // Separate bits of the hash place the spots: bits 8 to 10 put the lower one at 0.12 to 0.33 of
    // the width, bits 11 and 12 at 0.80 to 0.89 of the height.
    float bx = s * (0.12f + float(h >> 8 & 7) * 0.03f), by = s * (0.80f + float(h >> 11 & 3) * 0.03f);
    // The larger of two signed distances is negative only where both are, so this fills the
    // overlap of circle and tile.
    r.fill(spot,
           [&](float x, float y) { return std::max(circleSdf(x, y, bx, by, s * 0.16f), insideTile(x, y)); });
    float tx = s * (0.86f - float(h >> 13 & 7) * 0.02f), ty = s * 0.16f;
    r.fill(spot,
           [&](float x, float y) { return std::max(circleSdf(x, y, tx, ty, s * 0.10f), insideTile(x, y)); });
    if (const Drawing* drawing = symbol.empty() ? findDrawing(english) : nullptr) {
        // A drawing in its own colours, on a light panel so every colour reads on every lesson.
        r.fillWithin(lighter(base, 0.88f), s * 0.09f, s * 0.09f, s * 0.91f, s * 0.91f, [&](float x, float y) {
            return roundedRectSdf(x, y, s / 2, s / 2, s * 0.41f, s * 0.41f, s * 0.10f);
        });
        drawDrawing(*drawing, r, s * 0.13f, s * 0.13f, s * 0.74f);
        return r.image();
    }
    r.fill(lighter(base, 0.30f), [&](float x, float y) { return circleSdf(x, y, s / 2, s / 2, s * 0.33f); });

    bool haveSymbol = !symbol.empty();
    std::string mark = haveSymbol ? symbol : firstLetterUpper(english);
    auto cover = textMask(mark, s * (haveSymbol ? 0.36f : 0.30f), !haveSymbol, size, size);
    // A soft shadow under the mark, then the mark.
    std::vector<uint8_t> shadow(cover.size(), 0);
    // The offset is 4 pixels at size 256 and never below 1. The loops stop short by the same
    // amount, which keeps the shifted writes inside the image.
    int off = std::max(1, size / 64);
    for (int y = 0; y + off < size; ++y)
        for (int x = 0; x + off < size; ++x)
            shadow[size_t(y + off) * size_t(size) + size_t(x + off)] =
                cover[size_t(y) * size_t(size) + size_t(x)];
    r.mask(shadow, {darker(base, 0.35f).r, darker(base, 0.35f).g, darker(base, 0.35f).b, 0.45f});
    r.mask(cover, rt::Color::white());
    return r.image();
}

rt::PixelImage Painter::lessonCover(const std::string& symbol, rt::Color colour, int size) {
    float s = float(size);
    Raster r(size, size);
    r.fill(colour, [&](float x, float y) { return circleSdf(x, y, s / 2, s / 2, s / 2 - 1); });
    r.fill(lighter(colour, 0.25f),
           [&](float x, float y) { return circleSdf(x, y, s / 2, s / 2, s * 0.38f); });
    auto cover = textMask(symbol, s * 0.40f, false, size, size);
    r.mask(cover, rt::Color::white());
    return r.image();
}

rt::PixelImage Painter::appIcon(int size, rt::Color tile, rt::Color page, rt::Color ink, rt::Color rule) {
    float s = float(size);
    Raster r(size, size);
    r.fill(tile,
           [&](float x, float y) { return roundedRectSdf(x, y, s / 2, s / 2, s / 2, s / 2, s * 0.2f); });
    // The page leans to the right of the tile's middle, leaving a spine on the left.
    float px0 = s * 0.22f, px1 = s * 0.84f, py0 = s * 0.14f, py1 = s * 0.86f;
    r.fill(page, [&](float x, float y) {
        return roundedRectSdf(x, y, (px0 + px1) / 2, (py0 + py1) / 2, (px1 - px0) / 2, (py1 - py0) / 2,
                              s * 0.06f);
    });
    if (size >= 32) {
        for (int i = 1; i <= 4; ++i) {
            float y = py0 + (py1 - py0) * float(i) / 5.0f;
            r.fill(rule, [&](float x, float yy) {
                // The added half pixel keeps each line more than one pixel thick: at size 50 it is
                // 1.8 pixels.
                return roundedRectSdf(x, yy, (px0 + px1) / 2, y, (px1 - px0) / 2 - s * 0.06f,
                                      s * 0.008f + 0.5f, 0);
            });
        }
    }
    // The spine's rings, where the page is bound.
    for (int i = 0; i < 3; ++i) {
        float y = py0 + (py1 - py0) * (0.2f + 0.3f * float(i));
        // The rings are centred on the page's left edge in the page's own colour, so just their
        // outer halves stand out against the tile.
        r.fill(page, [&](float x, float yy) { return circleSdf(x, yy, px0, y, s * 0.055f); });
    }
    // The letter is fitted in a square of its own, then copied to a full-size mask, since
    // Raster::mask reads a value for every pixel. At size 512 the square is 286 wide and starts at
    // column 128.
    int box = int(std::round((px1 - px0) * 0.9f));
    auto letter = textMask("α", s * 0.42f, true, box, box);
    std::vector<uint8_t> cover(size_t(size) * size_t(size), 0);
    int ox = int(std::round((px0 + px1) / 2)) - box / 2, oy = int(std::round((py0 + py1) / 2)) - box / 2;
    for (int y = 0; y < box; ++y)
        for (int x = 0; x < box; ++x)
            if (ox + x >= 0 && oy + y >= 0 && ox + x < size && oy + y < size)
                cover[size_t(oy + y) * size_t(size) + size_t(ox + x)] =
                    letter[size_t(y) * size_t(box) + size_t(x)];
    r.mask(cover, ink);
    return r.image();
}

rt::PixelImage Painter::roundedRect(int width, int height, float radius) {
    Raster r(width, height);
    float w = float(width), h = float(height);
    // The shape reaches the image's edges, so the straight sides stay sharp and only the corners
    // are softened.
    r.fill(rt::Color::white(),
           [&](float x, float y) { return roundedRectSdf(x, y, w / 2, h / 2, w / 2, h / 2, radius); });
    return r.image();
}

rt::PixelImage Painter::markedRect(int width, int height, float radius, const std::string& mark,
                                   rt::Color ink, bool atRight) {
    Raster r(width, height);
    float w = float(width), h = float(height);
    r.fill(rt::Color::white(),
           [&](float x, float y) { return roundedRectSdf(x, y, w / 2, h / 2, w / 2, h / 2, radius); });
    // Fitting the ink would enlarge a short label and shrink a long one, so a centred label keeps
    // a fixed font size, while a mark at the right is fitted to half the height.
    int boxW = atRight ? height : width;
    // A centred mark is a label, drawn at a font size that suits a button of this height.
    auto box = atRight ? textMask(mark, h * 0.5f, true, boxW, height)
                       : textMask(mark, h * 0.34f, true, boxW, height, true);
    std::vector<uint8_t> cover(size_t(width) * size_t(height), 0);
    // With atRight the width must be at least the height, or x0 would be negative. A 200 x 50
    // button has its mark in columns 150 to 199.
    int x0 = atRight ? width - height : 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < boxW; ++x)
            cover[size_t(y) * size_t(width) + size_t(x0 + x)] = box[size_t(y) * size_t(boxW) + size_t(x)];
    r.mask(cover, ink);
    return r.image();
}

rt::PixelImage Painter::disc(int diameter) {
    Raster r(diameter, diameter);
    float d = float(diameter);
    r.fill(rt::Color::white(), [&](float x, float y) { return circleSdf(x, y, d / 2, d / 2, d / 2); });
    return r.image();
}

} // namespace bookpack
