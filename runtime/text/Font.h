#pragma once
// Fonts. A FontFace is one typeface (the bytes of a TTF file), shared by reference count; a Font is
// that face at one pixel size, made on first use and kept by the face. A Font caches each glyph's
// metrics on first lookup (a two-level table, so a lookup is two indexings) and renders glyphs once
// into atlas textures that text draws from.
//
// Glyph placement is relative to the pen on the baseline, y up, in pixels.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "runtime/base/Rect.h"
#include "runtime/base/Result.h"
#include "runtime/render/Texture.h"

struct _TTF_Font;

namespace rt {

struct Glyph {
    bool known = false; // metrics looked up
    float advance = 0;
    bool provided = false; // the face has this character (otherwise it draws the face's missing-glyph box)
    // Filled when first drawn:
    bool rasterised = false;
    int page = -1;                // atlas page; -1 for glyphs without ink (spaces)
    int offsetX = 0, offsetY = 0; // lower left of the bitmap from the pen
    int width = 0, height = 0;
    RectF uv;
};

class FontFace;

class Font {
public:
    Font(FontFace& face, _TTF_Font* font, int pixelSize);
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int pixelSize() const { return m_pixelSize; }
    float ascent() const { return m_ascent; }
    /// Below the baseline, as a positive distance.
    float descent() const { return m_descent; }
    /// Baseline to baseline.
    float lineHeight() const { return m_lineHeight; }

    /// Metrics of a character, cached.
    const Glyph& glyph(char32_t cp);
    /// The kerning adjustment between two characters, cached.
    float kerning(char32_t left, char32_t right);
    /// The glyph with its bitmap in an atlas page, rendering it on first use.
    const Glyph& rasterised(char32_t cp);
    const Texture* page(int index) const { return m_pages[std::size_t(index)].texture.get(); }
    int pageCount() const { return int(m_pages.size()); }

private:
    struct Page {
        TexturePtr texture;
        int shelfY = 0, shelfHeight = 0, cursorX = 0;
    };
    Glyph& slot(char32_t cp);
    void render(Glyph& g, char32_t cp);
    bool place(int w, int h, int& page, int& x, int& y);

    _TTF_Font* m_font;
    int m_pixelSize;
    float m_ascent = 0, m_descent = 0, m_lineHeight = 0;
    // Glyphs of the basic multilingual plane in pages of 256; others in a map.
    std::array<std::unique_ptr<std::array<Glyph, 256>>, 256> m_bmp;
    std::unordered_map<char32_t, Glyph> m_astral;
    std::array<std::int8_t, 128 * 128> m_asciiKerning;
    std::unordered_map<std::uint64_t, float> m_kerning;
    std::vector<Page> m_pages;
    int m_pageSize = 512;
};

enum class FontWeight { Regular, Bold };

class FontFace {
    struct Token {};

public:
    /// From the bytes of a TrueType or OpenType file.
    static Result<std::shared_ptr<FontFace>> fromBytes(std::vector<std::uint8_t> bytes, std::string name);
    static Result<std::shared_ptr<FontFace>> load(const std::string& path);
    /// DejaVu Sans (or Bold), found at run time beside the executable or in the system's fonts;
    /// null when it is not installed (logged once).
    static std::shared_ptr<FontFace> defaultFace(FontWeight weight = FontWeight::Regular);

    FontFace(Token, std::vector<std::uint8_t> bytes, std::string name);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const std::string& name() const { return m_name; }
    /// This face at a pixel size (rounded, clamped to 1..kMaxPixelSize); null if it cannot be opened.
    Font* font(float pixelSize);

    static constexpr int kMaxPixelSize = 512;

private:
    std::vector<std::uint8_t> m_bytes; // the face reads from these for as long as it lives
    std::string m_name;
    std::map<int, std::unique_ptr<Font>> m_fonts;
    Font* m_last = nullptr;
};

using FontFacePtr = std::shared_ptr<FontFace>;

} // namespace rt
