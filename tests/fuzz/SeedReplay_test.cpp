// Every seed of every fuzz corpus, and every crash the fuzzers found and we fixed, through the same
// entry points as the fuzz targets: what was fixed stays fixed in the normal suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/fuzz/FuzzEntries.h"

namespace fs = std::filesystem;

namespace {

fs::path corpusRoot() {
    const char* source = std::getenv("TETRADIO_SOURCE_DIR");
    return fs::path(source ? source : TETRADIO_SOURCE_DIR_DEFAULT) / "tests" / "fuzz" / "corpus";
}

std::vector<std::uint8_t> readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(SeedCorpora, EverySeedGoesThroughItsReaderWithoutHarm) {
    int folders = 0;
    for (const auto& folder : fs::directory_iterator(corpusRoot())) {
        if (!folder.is_directory()) continue;
        fuzz::Entry entry = fuzz::entryNamed(folder.path().filename().string());
        ASSERT_TRUE(entry) << "a corpus without a reader: " << folder.path();
        ++folders;
        int seeds = 0;
        for (const auto& seed : fs::directory_iterator(folder.path())) {
            SCOPED_TRACE(seed.path().string());
            auto bytes = readAll(seed.path());
            entry(bytes);
            ++seeds;
        }
        EXPECT_GT(seeds, 0) << folder.path();
    }
    EXPECT_EQ(folders, 6);
}
