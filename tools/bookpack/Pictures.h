#pragma once
// The pictures of the sample book, drawn by code: flat shapes with soft edges (Drawings.h), and big
// symbols or letters from DejaVu Sans drawn with the runtime's text renderer on an offscreen surface.
// The same inputs always give the same pixels.

#include <memory>
#include <string>
#include <vector>

#include "runtime/base/Math.h"
#include "runtime/base/Result.h"
#include "runtime/render/PixelImage.h"

namespace rt {
class Renderer;
class FontFace;
} // namespace rt

namespace bookpack {

/// What a word's picture shows, in words: its symbol, its drawing, or else its first letter
/// ("the symbol ✎", "the drawing of \"cat\"", "the letter B"). Two words whose pictures show the same
/// thing cannot be told apart on a board.
std::string pictureOf(const std::string& symbol, const std::string& english);

class Painter {
public:
    static rt::Result<std::unique_ptr<Painter>> create();
    ~Painter();

    /// Whether DejaVu Sans has a glyph for the character.
    bool hasGlyph(char32_t cp);

    /// A word's picture: a rounded tile in the lesson's colour (shifted a little per word, so
    /// neighbours differ) with the word's symbol in white on a light disc, or its drawing on a light
    /// panel, or else its first letter.
    rt::PixelImage wordTile(const std::string& symbol, const std::string& english, rt::Color colour,
                            int size);
    /// A lesson's picture for its card on the book menu.
    rt::PixelImage lessonCover(const std::string& symbol, rt::Color colour, int size);
    /// The application's icon: a notebook page on a rounded tile, with a Greek letter in `ink`; its ruled
    /// lines are left out where they would only blur.
    rt::PixelImage appIcon(int size, rt::Color tile, rt::Color page, rt::Color ink, rt::Color rule);
    /// White shapes that widgets tint: a rounded rectangle of an exact size, and a disc.
    static rt::PixelImage roundedRect(int width, int height, float radius);
    static rt::PixelImage disc(int diameter);
    /// A white rounded rectangle carrying a mark (a symbol or a short label) in `ink`: centred, or in a
    /// square at the right end.
    rt::PixelImage markedRect(int width, int height, float radius, const std::string& mark, rt::Color ink,
                              bool atRight);

private:
    Painter() = default;
    struct InkBox {
        int x0, y0, x1, y1; // x1 < 0: no ink
    };
    /// Coverage (0..255) of `text` drawn in white, its ink's larger side `inkSize` and centred, in a
    /// w x h image.
    std::vector<uint8_t> textMask(const std::string& text, float inkSize, bool bold, int w, int h,
                                  bool fixedSize = false);
    std::vector<uint8_t> drawMask(const std::string& text, float pixelSize, bool bold, int w, int h,
                                  InkBox& ink);

    std::unique_ptr<rt::Renderer> m_renderer;
    std::shared_ptr<rt::FontFace> m_regular, m_bold;
};

} // namespace bookpack
