#include "tools/bookpack/Pictures.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/base/Utf8.h"
#include "runtime/render/Renderer.h"
#include "runtime/text/Font.h"
#include "runtime/text/TextLayout.h"

namespace bookpack {

namespace {

/// Straight-alpha float pixels, rows from the top; shapes are composited over what is there.
class Raster {
public:
    Raster(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * size_t(h), rt::Color::clear()) {}

    /// Blends `c` with coverage `cover` (0..1) over the pixel.
    void blend(int x, int y, rt::Color c, float cover) {
        if (cover <= 0 || x < 0 || y < 0 || x >= m_w || y >= m_h) return;
        rt::Color& d = m_px[size_t(y) * size_t(m_w) + size_t(x)];
        float sa = c.a * std::min(cover, 1.0f);
        float oa = sa + d.a * (1 - sa);
        if (oa <= 0) return;
        auto mix = [&](float s, float dv) { return (s * sa + dv * d.a * (1 - sa)) / oa; };
        d = {mix(c.r, d.r), mix(c.g, d.g), mix(c.b, d.b), oa};
    }

    /// Fills by a signed distance (pixels, negative inside), anti-aliased over one pixel.
    template <class Sdf>
    void fill(rt::Color c, Sdf sdf) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                blend(x, y, c, std::clamp(0.5f - sdf(float(x) + 0.5f, float(y) + 0.5f), 0.0f, 1.0f));
    }

    void mask(const std::vector<uint8_t>& coverage, rt::Color c) {
        for (int y = 0; y < m_h; ++y)
            for (int x = 0; x < m_w; ++x)
                blend(x, y, c, float(coverage[size_t(y) * size_t(m_w) + size_t(x)]) / 255.0f);
    }

    rt::PixelImage image() const {
        rt::PixelImage img;
        img.width = m_w;
        img.height = m_h;
        img.rgba.resize(m_px.size() * 4);
        for (size_t i = 0; i < m_px.size(); ++i) {
            const rt::Color& p = m_px[i];
            // Fully transparent pixels carry no colour, so equal pictures give equal bytes.
            bool empty = rt::toByte(p.a) == 0;
            img.rgba[i * 4 + 0] = empty ? 0 : rt::toByte(p.r);
            img.rgba[i * 4 + 1] = empty ? 0 : rt::toByte(p.g);
            img.rgba[i * 4 + 2] = empty ? 0 : rt::toByte(p.b);
            img.rgba[i * 4 + 3] = rt::toByte(p.a);
        }
        return img;
    }

private:
    int m_w, m_h;
    std::vector<rt::Color> m_px;
};

float roundedRectSdf(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float circleSdf(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

rt::Color lighter(rt::Color c, float t) {
    return rt::lerp(c, rt::Color::white(), t);
}
rt::Color darker(rt::Color c, float t) {
    return rt::lerp(c, rt::Color::black(), t);
}

/// A small stable hash of a word, for the per-word variations.
uint32_t hashText(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

std::string firstLetterUpper(const std::string& s) {
    size_t pos = 0;
    char32_t cp = s.empty() ? U'?' : rt::utf8::decode(s, pos);
    std::string out;
    rt::utf8::append(out, rt::utf8::toUpper(cp));
    return out;
}

} // namespace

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

Painter::~Painter() = default;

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
        size = std::clamp(size * inkSize / extent, 8.0f, float(std::min(w, h)));
    }
    std::vector<uint8_t> alpha = drawMask(text, size, bold, w, h, ink);
    std::vector<uint8_t> cover(size_t(w) * size_t(h), 0);
    if (ink.x1 < 0) return cover;
    // Centre the ink itself: symbols sit anywhere in their line box.
    int dx = (w - (ink.x1 - ink.x0 + 1)) / 2 - ink.x0, dy = (h - (ink.y1 - ink.y0 + 1)) / 2 - ink.y0;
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
    float bx = s * (0.12f + float(h >> 8 & 7) * 0.03f), by = s * (0.80f + float(h >> 11 & 3) * 0.03f);
    r.fill(spot,
           [&](float x, float y) { return std::max(circleSdf(x, y, bx, by, s * 0.16f), insideTile(x, y)); });
    float tx = s * (0.86f - float(h >> 13 & 7) * 0.02f), ty = s * 0.16f;
    r.fill(spot,
           [&](float x, float y) { return std::max(circleSdf(x, y, tx, ty, s * 0.10f), insideTile(x, y)); });
    r.fill(lighter(base, 0.30f), [&](float x, float y) { return circleSdf(x, y, s / 2, s / 2, s * 0.33f); });

    bool haveSymbol = !symbol.empty();
    std::string mark = haveSymbol ? symbol : firstLetterUpper(english);
    auto cover = textMask(mark, s * (haveSymbol ? 0.36f : 0.30f), !haveSymbol, size, size);
    // A soft shadow under the mark, then the mark.
    std::vector<uint8_t> shadow(cover.size(), 0);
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

rt::PixelImage Painter::roundedRect(int width, int height, float radius) {
    Raster r(width, height);
    float w = float(width), h = float(height);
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
    int boxW = atRight ? height : width;
    // A centred mark is a label, drawn at a font size that suits a button of this height.
    auto box = atRight ? textMask(mark, h * 0.5f, true, boxW, height)
                       : textMask(mark, h * 0.34f, true, boxW, height, true);
    std::vector<uint8_t> cover(size_t(width) * size_t(height), 0);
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
