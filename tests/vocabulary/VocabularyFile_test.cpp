// The word list file, entry keys, favourites, container names and the language-aware order and case.

#include <gtest/gtest.h>

#include "runtime/audio/AudioSource.h"
#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/scene/Node.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/data/Favourites.h"
#include "vocabulary/data/TextOrder.h"
#include "vocabulary/data/VocabularyFile.h"
#include "vocabulary/glossary/AddWordsWordList.h"

using namespace vocab;

namespace {

// Writes the Greek child before the English one, while phrase() puts English first, so tests that
// read `english` from both also show that children are found by name and not by position. With
// `traps` left out, the trap element is still written, but empty.
std::string word(const std::string& en, const std::string& gr, const std::string& traps = "") {
    return "<word><wordGreek>" + gr + "</wordGreek><wordEnglish>" + en + "</wordEnglish><wordExample>Ex " +
           en + "</wordExample><spellingTrapIndexes>" + traps + "</spellingTrapIndexes></word>";
}
std::string phrase(const std::string& en, const std::string& gr) {
    return "<phrase><phraseEnglish>" + en + "</phraseEnglish><phraseGreek>" + gr +
           "</phraseGreek><phraseExample></phraseExample><spellingTrapIndexes/></phrase>";
}

} // namespace

TEST(VocabularyFile, NumbersWordsAndPhrasesApartWhateverTheirOrder) {
    // Words and phrases are interleaved on purpose. "c" is the fifth entry of L12 but its third
    // word, so its key is L12W3. "p two" is the fourth entry but the second phrase, so it is
    // L12P2. One counter shared by both kinds would give 5 and 4.
    std::string xml = "<V><L12>" + word("a", "α") + phrase("p one", "φ") + word("b", "β") +
                      phrase("p two", "χ") + word("c", "γ") + "</L12><L3>" + phrase("only", "μόνο") +
                      "</L3></V>";
    auto f = VocabularyFile::parse(xml, "v.xml");
    ASSERT_TRUE(f.ok()) << f.error();
    const VocabLesson* l12 = f.value().lesson("L12");
    ASSERT_NE(l12, nullptr);
    ASSERT_EQ(l12->words.size(), 3u);
    ASSERT_EQ(l12->phrases.size(), 2u);
    EXPECT_EQ(l12->words[2].key, "L12W3");
    EXPECT_EQ(l12->words[2].english, "c");
    EXPECT_EQ(l12->phrases[1].key, "L12P2");
    EXPECT_EQ(l12->phrases[1].english, "p two");
    // The three words take indexes 0 to 2 of the joined list, so index 3 holds the first phrase.
    auto all = l12->all();
    EXPECT_EQ(all[3]->key, "L12P1"); // words first, then phrases
    const VocabLesson* l3 = f.value().lesson("L3");
    ASSERT_NE(l3, nullptr);
    EXPECT_TRUE(l3->words.empty());
    EXPECT_EQ(l3->phrases[0].key, "L3P1");
}

TEST(VocabularyFile, ReplacesBackslashNAndSplitsTrapLists) {
    auto f = VocabularyFile::parse(
        "<V><L1>" + word("school\\nbag", "τσάντα", "2,5") + word("cat", "γάτα", "") + "</L1></V>", "v.xml");
    ASSERT_TRUE(f.ok());
    const auto& w = f.value().lessons[0].words;
    // The C++ literal "school\\nbag" puts a backslash and the letter n into the XML, two
    // characters; the parser must turn them into one line break.
    EXPECT_EQ(w[0].english, "school\nbag");
    EXPECT_EQ(splitTrapIndexes(w[0].spellingTrapIndexes), (std::vector<std::string>{"2", "5"}));
    // An empty trap element must give an empty list, not a list holding one empty string.
    EXPECT_TRUE(splitTrapIndexes(w[1].spellingTrapIndexes).empty());
}

TEST(VocabularyFile, LeavesOutAnEntryWithAMissingChildAndKeepsTheOthersKeys) {
    rt::setLogToStderr(false);
    // The example and trap children are missing here. The entry is dropped but still uses up its
    // number: "a" is L1W1, the broken word takes 2, and "c" keeps L1W3.
    std::string broken = "<word><wordEnglish>x</wordEnglish><wordGreek>ξ</wordGreek></word>";
    auto f =
        VocabularyFile::parse("<V><L1>" + word("a", "α") + broken + word("c", "γ") + "</L1></V>", "v.xml");
    ASSERT_TRUE(f.ok());
    const auto& w = f.value().lessons[0].words;
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[1].key, "L1W3"); // the recording of the third word stays its own
}

TEST(VocabularyFile, ReportsMalformedAndMissingFilesWithLineAndReason) {
    auto bad = VocabularyFile::parse("<V>\n<L1>\n<word>\n</L1></V>", "v.xml");
    ASSERT_FALSE(bad.ok());
    EXPECT_NE(bad.error().find("v.xml:4:"), std::string::npos) << bad.error();
    auto missing = VocabularyFile::read("/nonexistent/Assets/BookVocabulary.xml");
    ASSERT_FALSE(missing.ok());
    EXPECT_NE(missing.error().find("cannot be opened"), std::string::npos);
    // The first argument wins when it is not empty; otherwise the path is built on the second.
    EXPECT_EQ(vocabularyPath("", "/data"), "/data/Assets/BookVocabulary.xml");
    EXPECT_EQ(vocabularyPath("/base", "/data"), "/base/Assets/BookVocabulary.xml");
}

TEST(FavouriteSave, SameTextInTwoLessonsIsTwoFavourites) {
    FavouriteSave f;
    f.add("L1", "book");
    f.add("L2", "book");
    // Lesson and text must both match for a removal, so the "book" of L2 stays.
    f.remove("L1", "book");
    EXPECT_FALSE(f.has("L1", "book"));
    EXPECT_TRUE(f.has("L2", "book"));
    f.remove("L5", "book"); // no match: nothing changes
    EXPECT_EQ(f.favouriteList.size(), 1u);
}

TEST(FixNames, FindsAKeyNamedWithTheCopySuffix) {
    rt::Node container("AudioClipsContainer");
    container.addChild("L1W1 (1)").add<rt::AudioSource>().setClip(rt::AudioClip::silent("w", 1.0));
    container.addChild("L1W2");
    // Lookup goes by the exact node name, so the suffixed child is not found until FixNames has
    // renamed it. The length of 1.0 checked afterwards shows that the clip found is the one put on
    // that child.
    EXPECT_EQ(clipNamed(&container, "L1W1"), nullptr);
    FixNames::fix(container);
    ASSERT_NE(clipNamed(&container, "L1W1"), nullptr);
    EXPECT_DOUBLE_EQ(clipNamed(&container, "L1W1")->length(), 1.0);
    EXPECT_EQ(clipNamed(&container, "L1W2"), nullptr); // a child without a source has no clip
}

TEST(TextOrder, SortsEachLanguageAsItsReadersDo) {
    Collation english(Language::English);
    // order() returns indexes into the input rather than moved strings, so the sorted list is
    // rebuilt from them. The opening bracket counts in the comparison: were it skipped, "(to) go"
    // would sort under t, after "cherry". Words differing in case alone put the small letter
    // first.
    std::vector<std::string_view> en = {"banana", "Apple", "apple", "(to) go", "cherry"};
    auto order = english.order(en);
    std::vector<std::string_view> sorted;
    for (size_t i : order)
        sorted.push_back(en[i]);
    EXPECT_EQ(sorted, (std::vector<std::string_view>{"(to) go", "apple", "Apple", "banana", "cherry"}));
    Collation greek(Language::Greek);
    // Plain code point order would fail here: capital Ω comes before small α in Unicode, and ά
    // before α. Sorted by language, "Ωκεανός" goes last and γ before λ puts "αγελάδα" ahead of
    // "άλογο".
    std::vector<std::string_view> gr = {"ψάρι", "άλογο", "βιβλίο", "αγελάδα", "Ωκεανός"};
    order = greek.order(gr);
    sorted.clear();
    for (size_t i : order)
        sorted.push_back(gr[i]);
    // Accents do not move a word away from its letter: ά sorts among the α words.
    EXPECT_EQ(sorted, (std::vector<std::string_view>{"αγελάδα", "άλογο", "βιβλίο", "ψάρι", "Ωκεανός"}));
}

TEST(TextOrder, UpperCaseAndInitials) {
    struct Case {
        const char* text;
        const char* upper;
        const char* initial;
    } cases[] = {
        {"σας", "ΣΑΣ", "Σ"}, {"άλογο", "ΆΛΟΓΟ", "Ά"}, {"(to) go", "(TO) GO", "T"}, {"école", "ÉCOLE", "É"}};
    // The initial is taken from the text already in capitals. The final ς becomes Σ like any other
    // sigma, accents survive, and the bracket of "(TO) GO" is passed over to reach T.
    for (auto& c : cases) {
        EXPECT_EQ(rt::utf8::upper(c.text), c.upper) << c.text;
        EXPECT_EQ(AddWordsWordList::initialOf(rt::utf8::upper(c.text)), c.initial) << c.text;
    }
    // The match works one way: an accented first argument fits the plain letter given second, but
    // a plain first argument does not fit an accented one.
    EXPECT_TRUE(AddWordsWordList::initialMatches("Ά", "Α"));
    EXPECT_TRUE(AddWordsWordList::initialMatches("Ώ", "Ω"));
    EXPECT_FALSE(AddWordsWordList::initialMatches("Α", "Ά"));
    EXPECT_FALSE(AddWordsWordList::initialMatches("Ε", "Α"));
}
