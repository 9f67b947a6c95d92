// Fonts: faces, sized fonts, glyph metrics and the glyph atlas.
//
// Sections: start-up and default faces, FontFace, Font metrics, atlas.

#include "runtime/text/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"

namespace rt {

// --- start-up and default faces ---

namespace {

// Starts SDL_ttf on the first call and keeps the outcome in the static. A failed start is logged
// once and not tried again; later calls keep answering false.
bool ensureTtf() {
    static bool ready = [] {
        if (TTF_Init() != 0) {
            logError("text: cannot start the font engine: ", TTF_GetError());
            return false;
        }
        return true;
    }();
    return ready;
}

// Marks an empty slot of m_asciiKerning. kerning() clamps what it stores to -126..126, so 127
// cannot collide with a real value.
constexpr std::int8_t kUnknownKerning = 127;

std::vector<std::filesystem::path> fontFolders() {
    std::vector<std::filesystem::path> dirs;
    // Fonts shipped with the application come first; Debian's DejaVu package is where the rest look.
    std::filesystem::path exe = paths::executableDir();
    if (!exe.empty()) dirs.push_back(exe / "fonts");
    dirs.push_back(paths::resourceDir("tetradio") / "fonts");
    for (const char* d : {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                          "/usr/share/fonts/TTF", "/usr/local/share/fonts"})
        dirs.emplace_back(d);
    return dirs;
}

} // namespace

// Takes the first file in folder order that loads; one that exists but does not load is logged and
// the next folder is tried. The outcome is kept per weight for the rest of the run, failures
// included, because tried[i] is set before the search. A font installed later is not noticed until
// a restart.
std::shared_ptr<FontFace> FontFace::defaultFace(FontWeight weight) {
    static std::shared_ptr<FontFace> faces[2];
    static bool tried[2] = {false, false};
    int i = weight == FontWeight::Bold ? 1 : 0;
    if (tried[i]) return faces[i];
    tried[i] = true;
    const char* file = i ? "DejaVuSans-Bold.ttf" : "DejaVuSans.ttf";
    for (const auto& dir : fontFolders()) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dir / file, ec)) continue;
        auto face = load((dir / file).string());
        if (face) {
            faces[i] = face.value();
            return faces[i];
        }
        logError("text: ", face.error());
    }
    logError("text: the default font ", file, " is not installed (package fonts-dejavu-core)");
    return nullptr;
}

// --- FontFace ---

FontFace::FontFace(Token, std::vector<std::uint8_t> bytes, std::string name)
    : m_bytes(std::move(bytes)), m_name(std::move(name)) {}

// Members are destroyed in reverse order of declaration, so m_fonts closes its fonts before
// m_bytes, which they read from, is freed. Keep m_bytes declared ahead of m_fonts.
FontFace::~FontFace() = default;

Result<std::shared_ptr<FontFace>> FontFace::fromBytes(std::vector<std::uint8_t> bytes, std::string name) {
    if (!ensureTtf()) return fail("the font engine is not available");
    if (bytes.empty()) return fail(name + ": empty font data");
    // From here the name lives in the face, hence face->m_name in the message below. The 16 px
    // font opened as a check stays cached in the face.
    auto face = std::make_shared<FontFace>(Token{}, std::move(bytes), std::move(name));
    // Opening one size checks that the bytes are a font at all.
    if (!face->font(16)) return fail(face->m_name + ": not a usable font");
    return face;
}

Result<std::shared_ptr<FontFace>> FontFace::load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail("cannot open font " + path);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(std::move(bytes), path);
}

// Rounds, then clamps: 15.5 gives 16, 0.3 gives 1, 900 gives 512. m_last answers repeated requests
// for one size without a map lookup. The returned font belongs to the face and lives as long as it
// does. A size that fails to open is not remembered, so the next request tries and logs again.
Font* FontFace::font(float pixelSize) {
    int size = std::clamp(int(std::lround(pixelSize)), 1, kMaxPixelSize);
    if (m_last && m_last->pixelSize() == size) return m_last;
    auto it = m_fonts.find(size);
    if (it != m_fonts.end()) return m_last = it->second.get();
    // The stream reads m_bytes in place, so the vector must not change once a font is open. The 1
    // passed to TTF_OpenFontRW makes it close the stream, also when opening fails.
    SDL_RWops* rw = SDL_RWFromConstMem(m_bytes.data(), int(m_bytes.size()));
    TTF_Font* f = rw ? TTF_OpenFontRW(rw, 1, size) : nullptr;
    if (!f) {
        logError("text: cannot open ", m_name, " at ", size, " px: ", TTF_GetError());
        return nullptr;
    }
    auto font = std::make_unique<Font>(*this, f, size);
    m_last = font.get();
    m_fonts.emplace(size, std::move(font));
    return m_last;
}

// --- Font metrics ---

Font::Font(FontFace&, _TTF_Font* font, int pixelSize) : m_font(font), m_pixelSize(pixelSize) {
    m_ascent = float(TTF_FontAscent(font));
    m_descent = float(-TTF_FontDescent(font));
    m_lineHeight = float(TTF_FontLineSkip(font));
    m_asciiKerning.fill(kUnknownKerning);
    // Pages hold about eight lines of glyphs; a power of two that suits every renderer.
    int want = int(m_lineHeight) * 8;
    m_pageSize = 128;
    // A line height of 19 wants 152 and gets 256; one of 300 wants 2400 and stops at 2048.
    while (m_pageSize < want && m_pageSize < 2048)
        m_pageSize *= 2;
}

Font::~Font() {
    TTF_CloseFont(m_font);
}

// Finds the entry for cp, creating a blank one when needed: U+20AC is entry 0xAC of page 0x20.
// References stay valid as glyphs are added, since the pages are heap arrays and unordered_map
// does not move its elements; glyph() and rasterised() rely on that.
Glyph& Font::slot(char32_t cp) {
    if (cp < 0x10000) {
        auto& page = m_bmp[cp >> 8];
        if (!page) page = std::make_unique<std::array<Glyph, 256>>();
        return (*page)[cp & 0xFF];
    }
    return m_astral[cp];
}

const Glyph& Font::glyph(char32_t cp) {
    Glyph& g = slot(cp);
    if (g.known) return g;
    g.known = true;
    if (cp == '\t') {
        g.advance = glyph(' ').advance * 4;
        g.provided = true;
    } else if (cp < 0x20 || cp == 0x7F) {
        g.advance = 0; // line breaks and other controls take no room
        g.provided = true;
    } else {
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        if (TTF_GlyphMetrics32(m_font, Uint32(cp), &minx, &maxx, &miny, &maxy, &advance) == 0)
            g.advance = float(advance);
        g.provided = TTF_GlyphIsProvided32(m_font, Uint32(cp)) != 0;
    }
    // rasterised() then returns these without calling render(), and page stays -1, which
    // drawText() skips.
    if (cp < 0x20 || cp == ' ' || cp == 0x7F || cp == 0xA0) g.rasterised = true; // no ink to draw
    return g;
}

float Font::kerning(char32_t left, char32_t right) {
    if (left < 128 && right < 128) {
        // One row of 128 per left character: 'A' then 'V' is 65 * 128 + 86 = 8406.
        std::int8_t& k = m_asciiKerning[left * 128 + right];
        if (k == kUnknownKerning)
            k = std::int8_t(std::clamp(TTF_GetFontKerningSizeGlyphs32(m_font, left, right), -126, 126));
        return float(k);
    }
    std::uint64_t key = (std::uint64_t(left) << 32) | right;
    auto it = m_kerning.find(key);
    if (it != m_kerning.end()) return it->second;
    float k = float(TTF_GetFontKerningSizeGlyphs32(m_font, Uint32(left), Uint32(right)));
    m_kerning.emplace(key, k);
    return k;
}

// --- atlas ---

const Glyph& Font::rasterised(char32_t cp) {
    // glyph() must come first: it fills the metrics and marks characters without ink. slot() then
    // gives the same entry for writing.
    const Glyph& known = glyph(cp);
    if (known.rasterised) return known;
    Glyph& g = slot(cp);
    render(g, cp);
    return g;
}

// Packs glyphs left to right on shelves, on the newest page only; room left on older pages is not
// revisited. On an empty page a 10 by 12 glyph lands at (1, 1), moves cursorX to 12 and makes the
// shelf 13 high. Returns false only for a glyph too large for an empty page.
bool Font::place(int w, int h, int& pageIndex, int& x, int& y) {
    constexpr int pad = 1; // keeps linear filtering from bleeding neighbours in
    if (w + 2 * pad > m_pageSize || h + 2 * pad > m_pageSize) return false;
    auto fits = [&](Page& p) {
        if (p.cursorX + w + pad > m_pageSize) { // next shelf
            p.shelfY += p.shelfHeight;
            p.cursorX = pad;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + pad > m_pageSize) return false;
        x = p.cursorX;
        y = p.shelfY;
        p.cursorX += w + pad;
        p.shelfHeight = std::max(p.shelfHeight, h + pad);
        return true;
    };
    if (!m_pages.empty() && fits(m_pages.back())) {
        pageIndex = int(m_pages.size()) - 1;
        return true;
    }
    Page fresh;
    fresh.texture =
        Texture::blank(m_pageSize, m_pageSize, concat("glyphs ", m_pixelSize, "px #", m_pages.size()));
    fresh.cursorX = pad;
    fresh.shelfY = pad;
    m_pages.push_back(std::move(fresh));
    pageIndex = int(m_pages.size()) - 1;
    return fits(m_pages.back());
}

void Font::render(Glyph& g, char32_t cp) {
    g.rasterised = true; // whatever happens below, a glyph is tried once
    SDL_Surface* rendered = TTF_RenderGlyph32_Blended(m_font, Uint32(cp), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    // alpha() below takes the top eight bits of each 32-bit pixel, which is where ARGB8888 keeps
    // them.
    SDL_Surface* s = rendered->format->format == SDL_PIXELFORMAT_ARGB8888
                         ? rendered
                         : SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!s) {
        SDL_FreeSurface(rendered);
        return;
    }
    SDL_LockSurface(s);
    auto alpha = [&](int x, int y) {
        return std::uint8_t(static_cast<const Uint32*>(static_cast<const void*>(
                                static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch))[x] >>
                            24);
    };
    // Trim to the ink, so the atlas holds only what is drawn.
    int left = s->w, right = -1, top = s->h, bottom = -1;
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x)
            if (alpha(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    int w = right - left + 1, h = bottom - top + 1;
    int page = 0, ax = 0, ay = 0;
    // right is still -1 when no pixel had ink; testing it first keeps the meaningless w and h away
    // from place().
    if (right >= 0 && place(w, h, page, ax, ay)) {
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4, 255);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                rgba[(std::size_t(y) * w + x) * 4 + 3] = alpha(left + x, top + y);
        Texture& tex = *m_pages[std::size_t(page)].texture;
        tex.updatePixels(ax, ay, w, h, rgba.data(), w * 4);
        int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
        TTF_GlyphMetrics32(m_font, Uint32(cp), &minx, &maxx, &miny, &maxy, &advance);
        // The rendered surface starts at the pen (or left of it for glyphs that reach back) and has
        // the baseline `ascent` rows below its top.
        g.page = page;
        g.offsetX = std::min(0, minx) + left;
        // Surface rows run down, offsets up: with an ascent of 15 and the lowest ink on row 17,
        // the bitmap starts at 15 - 18 = -3, three pixels below the baseline.
        g.offsetY = int(m_ascent) - (bottom + 1);
        g.width = w;
        g.height = h;
        float size = float(tex.width());
        // v runs up while rows run down, so the lower edge is flipped: on a 256 page, ay 1 and h
        // 12 give v = 1 - 13 / 256.
        g.uv = {ax / size, 1 - float(ay + h) / size, w / size, h / size};
    } else if (right >= 0) {
        logWarning("text: glyph U+", std::hex, std::uint32_t(cp), " of ", m_pixelSize,
                   " px does not fit an atlas page");
    }
    SDL_UnlockSurface(s);
    // Without a conversion s and rendered are one surface, which must be freed once.
    if (s != rendered) SDL_FreeSurface(s);
    SDL_FreeSurface(rendered);
}

} // namespace rt
