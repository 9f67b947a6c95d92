/*
 * Compares a rendered image with a stored PNG, or stores it as the new reference when the
 * environment asks for that.
 */
#pragma once
// Golden screenshots of whole widgets: tests/<folder>/golden/<name>.png, compared with a small per-pixel
// tolerance. TETRADIO_UPDATE_GOLDEN=1 rewrites them; a mismatch writes <name>.actual.png beside the test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "runtime/render/PixelImage.h"

namespace test {

// Must return void: a failed ASSERT_ leaves this function only, and the calling test runs on.
inline void expectGolden(const rt::PixelImage& actual, const std::string& folder, const std::string& name,
                         int tolerance = 24, int maxPixels = 40) {
    const char* src = std::getenv("TETRADIO_SOURCE_DIR");
    ASSERT_NE(src, nullptr) << "TETRADIO_SOURCE_DIR is not set";
    std::filesystem::path dir = std::filesystem::path(src) / "tests" / folder / "golden";
    std::string path = (dir / (name + ".png")).string();
    // Comes before the load, so a reference that doesn't exist yet can be written. Values other
    // than "1" still compare.
    if (const char* u = std::getenv("TETRADIO_UPDATE_GOLDEN"); u && std::string(u) == "1") {
        std::filesystem::create_directories(dir);
        auto saved = rt::savePng(actual, path);
        ASSERT_TRUE(saved.ok()) << saved.error();
        return;
    }
    auto golden = rt::loadPng(path);
    ASSERT_TRUE(golden.ok()) << golden.error() << " (TETRADIO_UPDATE_GOLDEN=1 writes it)";
    rt::ImageDifference d = rt::compareImages(actual, golden.value(), tolerance);
    // Both limits are inclusive: by default 40 pixels over the tolerance pass and 41 fail.
    if (d.pixelsOver > maxPixels) {
        (void)rt::savePng(actual, name + ".actual.png");
        ADD_FAILURE() << name << ": " << d.pixelsOver << " pixels differ by more than " << tolerance
                      << " (largest " << d.maxChannel << "); actual written to " << name << ".actual.png";
    }
}

} // namespace test
