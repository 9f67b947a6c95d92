/*
 * Makes the bundle tests' material at run time: registered component and asset types, one-colour
 * pictures, zip archives, and a frame loop that leaves real time for other threads. Pictures and
 * zips are built from the caller's values, so no binary files have to be kept with the tests.
 */
#include "tests/bundle/BundleFixtures.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>
#include <zip.h>

#include "runtime/audio/AudioSource.h"
#include "runtime/bundle/AssetTypes.h"
#include "runtime/render/PixelImage.h"
#include "tests/support/TempDir.h"

namespace test {

// Atomic, so the count holds whichever thread a decoder runs on. Nothing here resets it, so a test
// should compare with the value it had before.
std::atomic<int> g_tallyDecodes{0};

namespace {
// Sounds played here go to SDL's dummy device, as in every headless run.
const bool g_dummyAudio = (setenv("SDL_AUDIODRIVER", "dummy", 1), true);
} // namespace

void registerBundleTestTypes() {
    rt::registerComponent<Picture>("TestPicture");
    rt::registerComponent<SoundList>("TestSoundList");
    rt::registerComponent<TallyUser>("TestTallyUser");
    rt::registerAudioComponents();
    // The decoder takes the bytes as text whatever they are and does not fail; each run adds one
    // to the counter.
    rt::registerAssetType<Tally>("tally", [](std::vector<std::uint8_t> bytes, const std::string&) {
        ++g_tallyDecodes;
        return rt::Result<std::shared_ptr<Tally>>(
            std::make_shared<Tally>(Tally{{bytes.begin(), bytes.end()}}));
    });
}

std::vector<std::uint8_t> makePng(int w, int h, std::array<std::uint8_t, 4> rgba) {
    rt::PixelImage image;
    image.width = w;
    image.height = h;
    // Adds four bytes for each pixel: a 2 x 3 picture gets 6 pixels, 24 bytes.
    for (int i = 0; i < w * h; ++i)
        image.rgba.insert(image.rgba.end(), rgba.begin(), rgba.end());
    TempDir dir;
    auto file = dir / "picture.png";
    auto saved = rt::savePng(image, file.string());
    EXPECT_TRUE(saved) << saved.error();
    return bytesOf(readFile(file));
}

std::vector<std::uint8_t> bytesOf(const std::string& s) {
    return {s.begin(), s.end()};
}

void writeZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
    int code = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr) << code;
    for (auto& [name, data] : entries) {
        // The final 0 tells libzip not to free the data. It keeps a pointer to the caller's
        // strings, so the loop binds them by reference and they must live until zip_close.
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        zip_int64_t index = zip_file_add(za, name.c_str(), src, 0);
        ASSERT_GE(index, 0) << zip_strerror(za);
        zip_set_file_compression(za, zip_uint64_t(index), stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0);
    }
    // The archive is compressed and written only here, so errors with the data or the path can
    // surface this late.
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

bool pumpUntil(rt::Runtime& runtime, const std::function<bool()>& done, double realSeconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
    // The condition is tested before the time limit, so one that already holds returns true
    // without running a frame.
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        runtime.frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test
