#pragma once
// Shared by the drawing and text tests: no display (SDL's dummy video driver), an offscreen canvas,
// and golden screenshots under tests/render/golden (TETRADIO_UPDATE_GOLDEN=1 rewrites them).

#include <memory>
#include <string>

#include "runtime/render/PixelImage.h"
#include "runtime/render/Renderer.h"

namespace test {

/// Sets SDL_VIDEODRIVER=dummy before anything touches SDL.
void useHeadlessVideo();

std::unique_ptr<rt::Renderer> offscreen(int width, int height);

/// Compares `actual` with golden/<name>.png: at most `maxPixels` pixels may differ by more than
/// `tolerance` in a channel. On a mismatch the actual image is written beside the test binary.
void expectMatchesGolden(const rt::PixelImage& actual, const std::string& name, int tolerance = 16,
                         int maxPixels = 0);

/// Pixels of one colour with alpha > 0 counted in a row or column (y counted from the bottom).
int countOpaqueInRow(const rt::PixelImage& image, int yUp);
int countOpaqueInColumn(const rt::PixelImage& image, int x);

} // namespace test
