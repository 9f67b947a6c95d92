/*
 * Generates vocabulary XML from fixed syllable tables and one running counter, without randomness,
 * so equal arguments give equal text. Each entry's English and Greek words come from the counter's
 * value, which runs on through words, phrases and lessons.
 */
#include "tests/support/VocabularyFixture.h"

#include <fstream>

namespace test {

namespace {

const char* kLatin[] = {"ba", "ke", "lo", "mi", "nu", "pa", "ri", "so", "te", "vo", "da", "ge"};
const char* kGreek[] = {"κα", "λε", "μο", "νι", "πα", "ρο", "σε", "τα", "φι", "χο", "ά", "έ", "ό", "ψυ"};

/// A made-up word: n-th of its kind, two or three syllables.
std::string made(const char* const* syllables, size_t count, int n) {
    std::string s;
    int parts = 2 + n % 2;
    // `i` is raised before `k` is recomputed. For n = 0 in the Latin table k is 3, then 3 / 3 + 0
    // + 5 = 6, which gives "mi" + "ri".
    for (int i = 0, k = n * 7 + 3; i < parts; ++i, k = k / 3 + n + i * 5)
        s += syllables[size_t(k) % count];
    return s;
}

} // namespace

std::string largeVocabularyXml(int lessons, int words, int phrases) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Vocabulary>\n";
    int n = 0;
    for (int l = 1; l <= lessons; ++l) {
        std::string id = "L" + std::to_string(l);
        xml += "<" + id + ">\n";
        // Texts go in unescaped, which works because the syllables hold no XML special characters.
        auto entry = [&](const std::string& tag, const std::string& en, const std::string& gr) {
            xml += "<" + tag + "><" + tag + "English>" + en + "</" + tag + "English><" + tag + "Greek>" + gr +
                   "</" + tag + "Greek><" + tag + "Example>The " + en + " is here.</" + tag +
                   "Example><spellingTrapIndexes></spellingTrapIndexes></" + tag + ">\n";
        };
        for (int w = 0; w < words; ++w, ++n) {
            std::string en = made(kLatin, std::size(kLatin), n);
            // Phrases advance n too, so with the default sizes n = 33 falls on a phrase and gets
            // no "(to)".
            if (n % 11 == 0) en = "(to) " + en;
            entry("word", en, made(kGreek, std::size(kGreek), n));
        }
        for (int p = 0; p < phrases; ++p, ++n)
            entry("phrase",
                  made(kLatin, std::size(kLatin), n) + " " + made(kLatin, std::size(kLatin), n + 1) + ".",
                  made(kGreek, std::size(kGreek), n) + " " + made(kGreek, std::size(kGreek), n + 2) + ".");
        xml += "</" + id + ">\n";
    }
    return xml + "</Vocabulary>\n";
}

void writeLargeVocabulary(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder / "Assets");
    std::ofstream(folder / "Assets" / "BookVocabulary.xml", std::ios::binary) << largeVocabularyXml();
}

} // namespace test
