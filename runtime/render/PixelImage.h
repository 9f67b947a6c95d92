#pragma once
// PixelImage: RGBA pixels in memory, for reading back frames, writing screenshots and comparing them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

namespace rt {

struct PixelImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba; // rows from the top down

    using Pixel = std::array<std::uint8_t, 4>;
    /// The pixel at x and y counted from the bottom row up, as world units on a screen canvas run.
    Pixel at(int x, int yUp) const;
    bool empty() const { return width == 0 || height == 0; }
};

Result<PixelImage> loadPng(const std::string& path);
Result<void> savePng(const PixelImage& image, const std::string& path);

/// How two images of the same size differ: the largest channel difference and how many pixels differ
/// by more than `tolerance` in some channel. Different sizes count every pixel as different.
struct ImageDifference {
    int maxChannel = 0;
    int pixelsOver = 0;
};
ImageDifference compareImages(const PixelImage& a, const PixelImage& b, int tolerance);

} // namespace rt
