#include "runtime/render/PictureDecoding.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "runtime/render/Texture.h"

using namespace rt;

namespace {

using Bytes = std::vector<std::uint8_t>;

void be32(Bytes& b, std::uint32_t v) {
    for (int shift : {24, 16, 8, 0})
        b.push_back(std::uint8_t(v >> shift));
}

// A PNG signature and header claiming width x height, then a few bytes that are no image data at all:
// only a reader that trusts the header before decoding can tell its size.
Bytes pngClaiming(std::uint32_t width, std::uint32_t height) {
    Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    be32(b, width);
    be32(b, height);
    b.insert(b.end(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 'I', 'D', 'A', 'T', 1, 2, 3, 4, 5});
    return b;
}

Bytes jpegClaiming(std::uint16_t width, std::uint16_t height) {
    // Start of image, an application segment to skip, a fill byte, then a baseline frame header.
    return {0xFF,
            0xD8,
            0xFF,
            0xE0,
            0x00,
            0x04,
            'J',
            'F',
            0xFF,
            0xFF,
            0xC0,
            0x00,
            0x11,
            0x08,
            std::uint8_t(height >> 8),
            std::uint8_t(height),
            std::uint8_t(width >> 8),
            std::uint8_t(width),
            3};
}

Bytes webp(const char* chunk, Bytes data) {
    Bytes b = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'E', 'B', 'P'};
    for (int i = 0; i < 4; ++i)
        b.push_back(std::uint8_t(chunk[i]));
    b.resize(b.size() + 4); // the chunk's length, not read
    b.insert(b.end(), data.begin(), data.end());
    b.resize(std::max<size_t>(b.size(), 30));
    return b;
}

} // namespace

TEST(PictureDecoding, HeadersGiveTheirSizeAndAnythingElseGivesNone) {
    Bytes cut = pngClaiming(640, 480);
    cut.resize(20);
    struct Case {
        const char* what;
        Bytes bytes;
        int width, height; // 0: no size
    } cases[] = {
        {"PNG", pngClaiming(640, 480), 640, 480},
        {"JPEG", jpegClaiming(1920, 1080), 1920, 1080},
        {"lossy WebP", webp("VP8 ", {0, 0, 0, 0x9D, 0x01, 0x2A, 0x80, 0x02, 0xE0, 0x01}), 640, 480},
        // 14 bits each, less one: 99 and 49.
        {"lossless WebP", webp("VP8L", {0x2F, 99, 0x40, 0x0C, 0x00}), 100, 50},
        {"extended WebP", webp("VP8X", {0, 0, 0, 0, 0x1F, 0x4E, 0x00, 0x1F, 0x4E, 0x00}), 20000, 20000},
        {"PNG cut inside its header", cut, 0, 0},
        {"PNG of zero width", pngClaiming(0, 480), 0, 0},
        {"JPEG without a frame", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0xFF, 0xD9}, 0, 0},
        {"JPEG with a broken marker", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 'J', 'F', 0x12, 0x34}, 0, 0},
        {"text", Bytes{'h', 'e', 'l', 'l', 'o'}, 0, 0},
    };
    for (const Case& c : cases) {
        auto size = readPictureSize(c.bytes);
        ASSERT_EQ(size.has_value(), c.width != 0) << c.what;
        if (size) {
            EXPECT_EQ(size->width, c.width) << c.what;
            EXPECT_EQ(size->height, c.height) << c.what;
        }
    }
}

// An 8 KB file can declare 8000x8000 pixels (a quarter of a gigabyte to decode): refused from its header,
// before a byte of it is decoded.
TEST(PictureDecoding, PicturesTooLargeAreRefusedFromTheirHeader) {
    for (auto [w, h] : {std::pair{8000u, 8000u}, {20000u, 20000u}, {8193u, 16u}, {16u, 100000u}}) {
        Bytes png = pngClaiming(w, h);
        auto t = Texture::decode(png, KeepAlpha::No, "huge.png");
        ASSERT_FALSE(t.ok()) << w << "x" << h;
        EXPECT_NE(t.error().find("huge.png"), std::string::npos) << t.error();
        EXPECT_NE(t.error().find("is too large"), std::string::npos) << t.error();
    }
    // A sane size with broken data still reaches the decoder, which says why.
    auto broken = Texture::decode(pngClaiming(64, 64), KeepAlpha::No, "broken.png");
    ASSERT_FALSE(broken.ok());
    EXPECT_NE(broken.error().find("cannot decode picture"), std::string::npos) << broken.error();
    EXPECT_EQ(DecodeBudget::pictures().held(), 0u);
}

TEST(PictureDecoding, TheBudgetLetsThroughWhatFitsAndOneOversizedRequestAlone) {
    DecodeBudget budget(100);
    {
        auto first = budget.acquire(60);
        EXPECT_FALSE(budget.tryAcquire(60)) << "60 more would hold 120 of 100";
        auto second = budget.tryAcquire(40);
        EXPECT_TRUE(second);
        EXPECT_EQ(budget.held(), 100u);
    }
    EXPECT_EQ(budget.held(), 0u);
    {
        auto big = budget.tryAcquire(500);
        ASSERT_TRUE(big) << "a request larger than the budget goes through when nothing else is held";
        EXPECT_FALSE(budget.tryAcquire(1));
    }
    EXPECT_EQ(budget.held(), 0u);
}

TEST(PictureDecoding, ThreadsWaitingOnTheBudgetNeverHoldMoreThanItTogether) {
    DecodeBudget budget(100);
    std::atomic<size_t> worst{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                auto hold = budget.acquire(30);
                size_t now = budget.held();
                for (size_t seen = worst.load(); now > seen && !worst.compare_exchange_weak(seen, now);) {
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_LE(worst.load(), 90u);
    EXPECT_GE(worst.load(), 30u);
    EXPECT_EQ(budget.held(), 0u);
}
