#pragma once
// The sample book's drawings: one flat picture of shapes for each word that has no symbol, so the
// pictures of a board tell their words apart. Drawings are named by the English word they show.

#include <string>
#include <string_view>

namespace bookpack {

class Raster;
class Pen;

struct Drawing {
    const char* name; // the English word, lower case
    void (*draw)(Pen&);
};

/// The drawing of a word (its English text, in any case), or nullptr when there is none.
const Drawing* findDrawing(std::string_view english);

/// Draws into the square of `side` pixels whose top left corner is at (x, y).
void drawDrawing(const Drawing& d, Raster& raster, float x, float y, float side);

} // namespace bookpack
