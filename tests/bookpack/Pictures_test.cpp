// The word pictures: every word of the sample book is drawn as something of its own, and the drawings
// really differ in their pixels.

#include "tools/bookpack/Pictures.h"

#include <gtest/gtest.h>

#include <map>

#include "runtime/base/Utf8.h"
#include "tests/bookpack/BookFixture.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Drawings.h"
#include "tools/bookpack/Raster.h"

namespace {

// Returns nothing because the fatal GoogleTest checks need a void function. They leave this helper
// but not its caller, so a test must check for itself that the book has lessons before relying on
// it.
void readSampleBook(bookpack::Book& book) {
    auto painter = bookpack::Painter::create();
    ASSERT_TRUE(painter) << painter.error();
    std::vector<bookpack::SourceError> errors;
    ASSERT_TRUE(bookpack::readBook(
        test::sampleBookDir(), [&](char32_t cp) { return painter.value()->hasGlyph(cp); }, book, errors));
}

} // namespace

TEST(Pictures, EveryWordOfTheSampleBookShowsASymbolOrADrawingOfItsOwnInItsLesson) {
    bookpack::Book book;
    readSampleBook(book);
    ASSERT_FALSE(book.lessons.empty());
    for (const bookpack::Lesson& l : book.lessons) {
        // Made anew for each lesson: two lessons may show the same picture, two words of one
        // lesson may not.
        std::map<std::string, std::string> shown; // what a picture shows -> the word
        for (const bookpack::Entry& w : l.words) {
            std::string shows = bookpack::pictureOf(w.symbol, w.english);
            EXPECT_EQ(shows.find("the letter"), std::string::npos) << l.file << ": " << w.english;
            // When the picture is already taken, emplace keeps the earlier entry, so at->second is
            // the word that had it first.
            auto [at, fresh] = shown.emplace(shows, w.english);
            EXPECT_TRUE(fresh) << l.file << ": \"" << w.english << "\" and \"" << at->second << "\" show "
                               << shows;
        }
    }
    // Without a symbol or a drawing a word shows its first letter, whatever its case.
    EXPECT_EQ(bookpack::pictureOf("", "zebra crossing"), "the letter Z");
    // The lookup ignores case, and in the next line a symbol takes precedence over a drawing that
    // exists for the same word.
    EXPECT_EQ(bookpack::pictureOf("", "Cat"), "the drawing of \"cat\"");
    EXPECT_EQ(bookpack::pictureOf("✂", "cat"), "the symbol ✂");
}

TEST(Pictures, NoTwoDrawingsOfTheSampleBookLookAlike) {
    bookpack::Book book;
    readSampleBook(book);
    const int side = 96;
    // Holds one image for each use of a drawn word. A word drawn in two lessons would be compared
    // with itself and fail, so drawn words must be unique across the sample book.
    std::vector<std::pair<std::string, rt::PixelImage>> drawn;
    for (const bookpack::Lesson& l : book.lessons)
        for (const bookpack::Entry& w : l.words)
            if (const bookpack::Drawing* d = w.symbol.empty() ? bookpack::findDrawing(w.english) : nullptr) {
                bookpack::Raster r(side, side);
                bookpack::drawDrawing(*d, r, 0, 0, float(side));
                drawn.emplace_back(w.english, r.image());
            }
    ASSERT_FALSE(drawn.empty());
    // Counts pixels more than half covered by reading the alpha byte, the last of each four. The
    // check below wants more than 921 of the 9216 pixels.
    auto inked = [](const rt::PixelImage& img) {
        int n = 0;
        for (size_t i = 3; i < img.rgba.size(); i += 4)
            n += img.rgba[i] > 128;
        return n;
    };
    for (auto& [word, img] : drawn)
        EXPECT_GT(inked(img), side * side / 10) << word << " is drawn with too little ink to read";
    // Pixels that differ clearly in colour or in cover, between every two drawings.
    for (size_t a = 0; a < drawn.size(); ++a)
        for (size_t b = a + 1; b < drawn.size(); ++b) {
            const auto &x = drawn[a].second.rgba, &y = drawn[b].second.rgba;
            int differ = 0;
            for (size_t i = 0; i < x.size(); i += 4) {
                int d = 0;
                for (size_t c = 0; c < 4; ++c)
                    d = std::max(d, std::abs(int(x[i + c]) - int(y[i + c])));
                // d is the largest difference among the four channels: a red of 10 against 80
                // gives 70 and counts, even when the other channels agree.
                differ += d > 60;
            }
            EXPECT_GT(differ, side * side / 10)
                << drawn[a].first << " and " << drawn[b].first << " look alike";
        }
}
