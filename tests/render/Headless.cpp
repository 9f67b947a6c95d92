/*
 * Gives the drawing tests an SDL without a display, offscreen renderers, a comparison with stored
 * PNG files and counts of visible pixels. The video driver is chosen by a static initialiser, so
 * it is set without a test having to ask. Depending on an environment variable, the comparison
 * either checks the stored picture or rewrites it.
 */
#include "tests/render/Headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace test {

void useHeadlessVideo() {
    // The last argument replaces a driver already set in the environment.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
}

namespace {
// Before any test body runs, so no test can reach SDL with a real display.
const bool g_headless = (useHeadlessVideo(), true);
} // namespace

// A failure is recorded and yields null, so the caller must not draw with the result unchecked.
std::unique_ptr<rt::Renderer> offscreen(int width, int height) {
    auto r = rt::Renderer::createOffscreen(width, height);
    EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error());
    return r.ok() ? std::move(r.value()) : nullptr;
}

void expectMatchesGolden(const rt::PixelImage& actual, const std::string& name, int tolerance,
                         int maxPixels) {
    const char* src = std::getenv("TETRADIO_SOURCE_DIR");
    std::filesystem::path dir =
        std::filesystem::path(src ? src : TETRADIO_SOURCE_DIR_DEFAULT) / "tests" / "render" / "golden";
    std::string path = (dir / (name + ".png")).string();
    const char* update = std::getenv("TETRADIO_UPDATE_GOLDEN");
    // Only the exact value "1" counts. The new picture is then saved without comparing, so such a
    // run passes whatever was drawn.
    if (update && std::string(update) == "1") {
        std::filesystem::create_directories(dir);
        auto saved = rt::savePng(actual, path);
        ASSERT_TRUE(saved.ok()) << saved.error();
        return;
    }
    auto golden = rt::loadPng(path);
    ASSERT_TRUE(golden.ok()) << golden.error() << " (TETRADIO_UPDATE_GOLDEN=1 writes it)";
    rt::ImageDifference d = rt::compareImages(actual, golden.value(), tolerance);
    // The limit itself still passes: with maxPixels 60, the 61st differing pixel fails.
    if (d.pixelsOver > maxPixels) {
        std::string out = name + ".actual.png";
        (void)rt::savePng(actual, out);
        ADD_FAILURE() << name << ": " << d.pixelsOver << " pixels differ by more than " << tolerance
                      << " (largest " << d.maxChannel << "); actual written to " << out;
    }
}

int countOpaqueInRow(const rt::PixelImage& image, int yUp) {
    int n = 0;
    for (int x = 0; x < image.width; ++x)
        n += image.at(x, yUp)[3] > 0;
    return n;
}

int countOpaqueInColumn(const rt::PixelImage& image, int x) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        n += image.at(x, y)[3] > 0;
    return n;
}

} // namespace test
