#pragma once
// The packer's drawing surface: straight-alpha float pixels that flat shapes are composited onto, each
// shape given by its signed distance (pixels, negative inside) and anti-aliased over one pixel.

#include <algorithm>
#include <cmath>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/render/PixelImage.h"

namespace bookpack {

/// Rows from the top; shapes are composited over what is there.
class Raster {
public:
    Raster(int w, int h) : m_w(w), m_h(h), m_px(size_t(w) * size_t(h), rt::Color::clear()) {}

    int width() const { return m_w; }
    int height() const { return m_h; }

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

    /// Fills the shape everywhere.
    template <class Sdf>
    void fill(rt::Color c, Sdf sdf) {
        fillWithin(c, 0, 0, float(m_w), float(m_h), sdf);
    }

    /// Fills the shape, looking only at the pixels of a box that holds it (faster for small shapes).
    template <class Sdf>
    void fillWithin(rt::Color c, float x0, float y0, float x1, float y1, Sdf sdf) {
        int ix0 = std::max(0, int(std::floor(x0)) - 1), iy0 = std::max(0, int(std::floor(y0)) - 1);
        int ix1 = std::min(m_w, int(std::ceil(x1)) + 1), iy1 = std::min(m_h, int(std::ceil(y1)) + 1);
        for (int y = iy0; y < iy1; ++y)
            for (int x = ix0; x < ix1; ++x)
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

inline float roundedRectSdf(float x, float y, float cx, float cy, float hw, float hh, float r) {
    float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

inline float circleSdf(float x, float y, float cx, float cy, float r) {
    return std::hypot(x - cx, y - cy) - r;
}

} // namespace bookpack
