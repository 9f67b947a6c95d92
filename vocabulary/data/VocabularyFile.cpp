/*
 * Turns the word list XML into lessons with numbered and keyed entries. read takes in the whole
 * file and hands it to parse, which walks the lessons and then their word and phrase elements.
 * Broken XML fails the whole parse, while an incomplete entry is only logged and dropped. The
 * helpers for paths, keys, line breaks and trap lists keep no state.
 */
#include "vocabulary/data/VocabularyFile.h"

#include <algorithm>
#include <fstream>
#include <pugixml.hpp>
#include <sstream>

#include "runtime/base/Log.h"
#include "settings/main/MainSettings.h"

namespace vocab {

// The pointers lead into `words` and `phrases`, so they hold only while the lesson lives and
// neither vector changes.
std::vector<const VocabEntry*> VocabLesson::all() const {
    std::vector<const VocabEntry*> out;
    for (auto& w : words)
        out.push_back(&w);
    for (auto& p : phrases)
        out.push_back(&p);
    return out;
}

const VocabLesson* VocabularyFile::lesson(std::string_view id) const {
    for (auto& l : lessons)
        if (l.id == id) return &l;
    return nullptr;
}

std::string vocabularyPath(const std::string& base, const std::string& dataFolder) {
    return (base.empty() ? dataFolder : base) + "/Assets/BookVocabulary.xml";
}

std::string settingsDataFolder() {
    MainSettings* settings = MainSettings::Instance();
    return settings ? settings->DEFAULT_PATH : std::string();
}

std::string replaceLineBreaks(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        // Both characters are consumed for one line break. A backslash at the end of the text or
        // before another letter is copied as it stands.
        if (s[i] == '\\' && i + 1 < s.size() && s[i + 1] == 'n') {
            out += '\n';
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string entryKey(std::string_view lesson, EntryKind kind, int number) {
    return std::string(lesson) + (kind == EntryKind::Word ? "W" : "P") + std::to_string(number);
}

std::vector<std::string> splitTrapIndexes(std::string_view list) {
    std::vector<std::string> out;
    if (list.empty()) return out;
    size_t start = 0;
    while (true) {
        size_t comma = list.find(',', start);
        // Empty pieces and spaces are kept: "2,,5" gives "2", "" and "5", and "2," gives "2" and
        // "".
        out.emplace_back(list.substr(start, comma == std::string_view::npos ? comma : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

namespace {

int lineOf(std::string_view text, ptrdiff_t offset) {
    offset = std::clamp<ptrdiff_t>(offset, 0, ptrdiff_t(text.size()));
    return 1 + int(std::count(text.begin(), text.begin() + offset, '\n'));
}

} // namespace

rt::Result<VocabularyFile> VocabularyFile::parse(std::string_view text, const std::string& name) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed)
        return rt::fail(name + ":" + std::to_string(lineOf(text, parsed.offset)) + ": " +
                        parsed.description());
    pugi::xml_node root = doc.document_element();
    if (!root) return rt::fail(name + ":1: no root element");
    VocabularyFile file;
    for (pugi::xml_node lessonNode : root.children()) {
        if (lessonNode.type() != pugi::node_element) continue;
        VocabLesson lesson;
        lesson.id = lessonNode.name();
        // Numbering starts again in each lesson, separately for words and phrases: word, phrase,
        // word in L12 become L12W1, L12P1 and L12W2.
        int counts[2] = {0, 0};
        for (pugi::xml_node entryNode : lessonNode.children()) {
            std::string_view tag = entryNode.name();
            if (tag != "word" && tag != "phrase") continue;
            VocabEntry e;
            e.kind = tag == "word" ? EntryKind::Word : EntryKind::Phrase;
            // A skipped entry keeps its number: the keys of the rest must still name their recordings.
            e.number = ++counts[e.kind == EntryKind::Word ? 0 : 1];
            e.key = entryKey(lesson.id, e.kind, e.number);
            std::string prefix(tag);
            // The first three child names depend on the tag, as in "wordGreek" and "phraseGreek";
            // the trap list has the same name in both kinds.
            const std::string names[4] = {prefix + "English", prefix + "Greek", prefix + "Example",
                                          "spellingTrapIndexes"};
            std::string values[4];
            std::string missing;
            for (int i = 0; i < 4; ++i) {
                pugi::xml_node child = entryNode.child(names[i].c_str());
                // Only an absent element counts as missing. One that is present but empty passes
                // with an empty text.
                if (!child) {
                    missing = names[i];
                    break;
                }
                values[i] = child.text().get();
            }
            if (!missing.empty()) {
                rt::logError(name, ": lesson ", lesson.id, ", ", tag, " ", e.number, " has no <", missing,
                             ">; the entry is left out");
                continue;
            }
            e.english = replaceLineBreaks(values[0]);
            e.greek = replaceLineBreaks(values[1]);
            e.example = replaceLineBreaks(values[2]);
            e.spellingTrapIndexes = values[3];
            (e.kind == EntryKind::Word ? lesson.words : lesson.phrases).push_back(std::move(e));
        }
        file.lessons.push_back(std::move(lesson));
    }
    return file;
}

rt::Result<VocabularyFile> VocabularyFile::read(const std::string& path) {
    // Binary mode leaves the bytes unchanged for the parser.
    std::ifstream in(path, std::ios::binary);
    if (!in) return rt::fail(path + ":0: cannot be opened");
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str(), path);
}

} // namespace vocab
