#pragma once
// Readable colours: every text the packer lays out is checked against what lies behind it with the
// relative-luminance contrast ratio of the web's accessibility guidelines, 4.5:1 for text and 3:1 for
// large text (24 px and up, or bold from 18.66 px), at the smallest size the text may shrink to. Sizes
// are canvas units, which the window scales: they are judged as the default 1280 x 720 window shows
// them, two thirds of the 1920 x 1080 canvas, so large text is 36 units and up (bold 28).

#include <map>
#include <string>
#include <vector>

#include "runtime/base/Math.h"
#include "tools/bookpack/Scenes.h"

namespace bookpack {

/// The contrast ratio of two opaque colours, from 1 (the same) to 21 (black on white).
float contrastRatio(rt::Color a, rt::Color b);
/// Canvas units to pixels in the default window.
inline constexpr float kDefaultWindowScale = 720.0f / 1080.0f;
/// The ratio a text of that size (in canvas units) needs.
float neededContrast(float canvasSize, bool bold);

struct ContrastProblem {
    std::string text;              // the text, or its node's path when the application fills it in
    std::vector<std::string> path; // node names from the scene's root to the text's node
    rt::Color ink, background;     // as seen, opaque
    float ratio = 0, needed = 0;
    /// "\"Hello!\" in #FFFFFF on #F28C28: contrast 2.45:1, needs 3:1".
    std::string message() const;
};

/// Every text of a scene document (and every label drawn into one of `sprites`) too faint on what lies
/// behind it. The background is what the text's node and its parents draw beneath it: their images,
/// and earlier siblings that cover them whole; where nothing opaque is found, the book's paper.
std::vector<ContrastProblem> contrastProblems(const Json& scene,
                                              const std::map<std::string, UiSprite>& sprites);

} // namespace bookpack
