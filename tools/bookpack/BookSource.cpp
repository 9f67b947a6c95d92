#include "tools/bookpack/BookSource.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "runtime/base/Utf8.h"
#include "tools/bookpack/Decorations.h"

namespace fs = std::filesystem;

namespace bookpack {

std::vector<const Lesson*> Book::menuOrder() const {
    std::vector<const Lesson*> out;
    if (welcome) out.push_back(welcome);
    for (auto& g : groups)
        out.insert(out.end(), g.lessons.begin(), g.lessons.end());
    if (holiday) out.push_back(holiday);
    return out;
}

const Entry* Lesson::findWord(const std::string& english) const {
    int i = wordIndex(english);
    return i < 0 ? nullptr : &words[size_t(i)];
}

int Lesson::wordIndex(const std::string& english) const {
    for (size_t i = 0; i < words.size(); ++i)
        if (words[i].english == english) return int(i);
    return -1;
}

namespace {

struct Line {
    int number = 0;
    std::string key, value;
};

class Reporter {
public:
    explicit Reporter(std::vector<SourceError>& errors) : m_errors(errors) {}
    void operator()(const std::string& file, int line, std::string message) {
        m_errors.push_back({file, line, std::move(message)});
    }
    size_t count() const { return m_errors.size(); }

private:
    std::vector<SourceError>& m_errors;
};

std::string trim(std::string_view s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string_view::npos ? std::string() : std::string(s.substr(b, e - b + 1));
}

std::vector<std::string> splitFields(const std::string& value) {
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        size_t bar = value.find('|', start);
        out.push_back(trim(std::string_view(value).substr(start, bar - start)));
        if (bar == std::string::npos) break;
        start = bar + 1;
    }
    return out;
}

bool validUtf8(std::string_view s) {
    for (size_t pos = 0; pos < s.size();) {
        size_t before = pos;
        char32_t cp = rt::utf8::decode(s, pos);
        // A real U+FFFD is three bytes; a malformed byte decodes as U+FFFD one byte at a time.
        if (cp == rt::utf8::kReplacement && pos - before != 3) return false;
    }
    return true;
}

std::vector<char32_t> codePoints(std::string_view s) {
    std::vector<char32_t> out;
    for (size_t pos = 0; pos < s.size();)
        out.push_back(rt::utf8::decode(s, pos));
    return out;
}

bool isGreek(char32_t c) {
    return (c >= 0x0370 && c <= 0x03FF) || (c >= 0x1F00 && c <= 0x1FFF);
}
bool isLatinLetter(char32_t c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Reads "key: value" lines; blank lines and "#" comments are skipped.
bool readLines(const fs::path& path, const std::string& file, std::vector<Line>& out, Reporter& report) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        report(file, 0, "cannot be read");
        return false;
    }
    std::string text;
    int number = 0;
    bool ok = true;
    while (std::getline(in, text)) {
        ++number;
        if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
        std::string t = trim(text);
        if (t.empty() || t.starts_with("#")) continue;
        if (!validUtf8(t)) {
            report(file, number, "not valid UTF-8");
            ok = false;
            continue;
        }
        size_t colon = t.find(':');
        if (colon == std::string::npos || colon == 0) {
            report(file, number, "expected \"key: value\"");
            ok = false;
            continue;
        }
        out.push_back({number, trim(std::string_view(t).substr(0, colon)),
                       trim(std::string_view(t).substr(colon + 1))});
    }
    return ok;
}

bool parseColour(const std::string& s, rt::Color& out) {
    if (s.size() != 7 || s[0] != '#') return false;
    int v[3];
    for (int i = 0; i < 3; ++i) {
        int hi = 0, lo = 0;
        auto hex = [](char c, int& d) {
            if (c >= '0' && c <= '9')
                d = c - '0';
            else if (c >= 'a' && c <= 'f')
                d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                d = c - 'A' + 10;
            else
                return false;
            return true;
        };
        if (!hex(s[1 + 2 * i], hi) || !hex(s[2 + 2 * i], lo)) return false;
        v[i] = hi * 16 + lo;
    }
    out = rt::Color::bytes(v[0], v[1], v[2]);
    return true;
}

bool parseNumber(const std::string& s, int& out, int max = 9999) {
    if (s.empty() || s.size() > 4) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = std::stoi(s);
    return out <= max;
}

bool isHttpAddress(const std::string& s) {
    if (!s.starts_with("http://") && !s.starts_with("https://")) return false;
    return s.find_first_of(" \t\"'\\<>") == std::string::npos;
}

/// The download folder becomes part of paths and addresses: one or more plain segments, each ending
/// in "/", of letters, digits, "-" and "_" only.
bool isSafeFolder(const std::string& s) {
    if (s.empty() || s.back() != '/' || s.front() == '/') return false;
    std::string segment;
    for (char c : s) {
        if (c == '/') {
            if (segment.empty()) return false;
            segment.clear();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            segment += c;
        } else {
            return false;
        }
    }
    return true;
}

bool isVersion(const std::string& s) {
    if (s.empty() || s.front() == '.' || s.back() == '.') return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.') {
            if (s[i - 1] == '.') return false;
        } else if (s[i] < '0' || s[i] > '9') {
            return false;
        }
    }
    return true;
}

/// One symbol: a single code point that the font can draw.
bool checkSymbol(const std::string& symbol, const std::string& file, int line, const GlyphCheck& hasGlyph,
                 Reporter& report) {
    auto cps = codePoints(symbol);
    // A trailing variation selector (U+FE0F/FE0E) is how editors often type a symbol; it draws nothing.
    if (cps.size() == 2 && (cps[1] == 0xFE0F || cps[1] == 0xFE0E)) cps.pop_back();
    if (cps.size() != 1) {
        report(file, line, "a picture symbol must be one character, not \"" + symbol + "\"");
        return false;
    }
    if (hasGlyph && !hasGlyph(cps[0])) {
        report(file, line, "DejaVu Sans cannot draw the symbol \"" + symbol + "\"");
        return false;
    }
    return true;
}

bool checkEnglish(const std::string& s, const std::string& file, int line, Reporter& report) {
    auto cps = codePoints(s);
    bool latin = std::any_of(cps.begin(), cps.end(), isLatinLetter);
    bool greek = std::any_of(cps.begin(), cps.end(), isGreek);
    if (!latin || greek) {
        report(file, line, "the first field must be the English text, not \"" + s + "\"");
        return false;
    }
    return true;
}

bool checkGreek(const std::string& s, const std::string& file, int line, Reporter& report) {
    auto cps = codePoints(s);
    if (!std::any_of(cps.begin(), cps.end(), isGreek)) {
        report(file, line, "the second field must be the Greek translation, not \"" + s + "\"");
        return false;
    }
    return true;
}

constexpr size_t kMaxText = 200; // longer texts cannot fit on a card or a tile
// The lesson menu shows every word and phrase on one screen.
constexpr size_t kMaxWords = 12, kMaxPhrases = 5;
// The lesson menu shows one button per activity, beside the words and phrases.
constexpr size_t kMaxActivities = 8;

/// The lines of one activity block: "activity:", then its "option:" and "item:" lines.
bool readActivityLine(const Line& l, const std::string& file, Lesson& lesson, Reporter& report) {
    if (l.key == "activity") {
        auto f = splitFields(l.value);
        if (f.size() != 3 || f[0].empty() || f[1].empty() || f[2].empty() || f[1].size() > kMaxText ||
            f[2].size() > kMaxText) {
            report(file, l.number, "an activity is \"kind | English title | Greek title\"");
        } else if (!findActivityKind(f[0])) {
            std::string known;
            for (auto& k : activityKinds())
                known += (known.empty() ? "" : ", ") + k.name;
            report(file, l.number, "unknown kind of activity \"" + f[0] + "\"; the kinds are " + known);
        } else if (lesson.activities.size() == kMaxActivities) {
            report(file, l.number,
                   "at most " + std::to_string(kMaxActivities) +
                       " activities a lesson: the lesson menu shows them all on one screen");
        } else if (checkEnglish(f[1], file, l.number, report) && checkGreek(f[2], file, l.number, report)) {
            ActivitySource a;
            a.kind = f[0], a.title = f[1], a.greekTitle = f[2], a.line = l.number;
            lesson.activities.push_back(std::move(a));
            return true;
        }
        // Later option and item lines must not land on the activity before this broken one.
        lesson.activities.push_back({});
        lesson.activities.back().line = -1;
        return true;
    }
    if (l.key != "option" && l.key != "item") return false;
    if (lesson.activities.empty()) {
        report(file, l.number,
               "\"" + l.key + "\" lines belong to an activity: write its \"activity:\" line first");
        return true;
    }
    ActivitySource& a = lesson.activities.back();
    if (a.line < 0) return true; // already reported
    if (l.key == "option") {
        size_t eq = l.value.find('=');
        std::string key = trim(std::string_view(l.value).substr(0, eq));
        std::string value =
            eq == std::string::npos ? std::string() : trim(std::string_view(l.value).substr(eq + 1));
        if (eq == std::string::npos || key.empty() || value.empty())
            report(file, l.number, "an option is \"name = value\"");
        else if (!a.option(key).empty())
            report(file, l.number, "option \"" + key + "\" is given twice");
        else
            a.options.emplace_back(key, value), a.optionLines.push_back(l.number);
        return true;
    }
    auto f = splitFields(l.value);
    if (std::any_of(f.begin(), f.end(), [](auto& x) { return x.size() > kMaxText; }))
        report(file, l.number, "too long: at most " + std::to_string(kMaxText) + " bytes a field");
    else
        a.items.push_back({std::move(f), l.number});
    return true;
}

constexpr size_t kMaxPassage = 12; // phrases of a read-along: two pages of text blocks

/// "example:" and "traps:" (of the entry above) and "passage:" lines; false for any other line.
bool readEntryDetail(const Line& l, const std::string& file, Entry* entry, bool isWord, Lesson& lesson,
                     Reporter& report) {
    if (l.key == "passage") {
        if (l.value.empty() || l.value.size() > kMaxText)
            report(file, l.number, "a passage line is one phrase of English text");
        else if (!checkEnglish(l.value, file, l.number, report))
            ; // reported
        else if (lesson.passage.size() == kMaxPassage)
            report(file, l.number, "at most " + std::to_string(kMaxPassage) + " passage lines");
        else
            lesson.passage.push_back(l.value);
        return true;
    }
    if (!entry) {
        report(file, l.number, "\"" + l.key + "\" belongs to the word or phrase above it: write that first");
        return true;
    }
    if (l.key == "example") {
        if (l.value.size() > kMaxText)
            report(file, l.number, "an example is one sentence of English text");
        else if (checkEnglish(l.value, file, l.number, report))
            entry->example = l.value;
        return true;
    }
    // traps: ascending 1-based positions inside the word
    if (!isWord) {
        report(file, l.number, "spelling traps belong to words, not phrases");
        return true;
    }
    int previous = 0;
    size_t start = 0;
    const std::string& v = l.value;
    while (start <= v.size()) {
        size_t comma = v.find(',', start);
        std::string item =
            trim(std::string_view(v).substr(start, comma == std::string::npos ? comma : comma - start));
        int n = 0;
        if (!parseNumber(item, n, 200) || n <= previous || n > int(rt::utf8::length(entry->english))) {
            report(file, l.number, "traps are ascending letter positions inside \"" + entry->english + "\"");
            return true;
        }
        previous = n;
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    entry->traps = v;
    return true;
}

/// Each activity checked by its kind, once the whole lesson is read (items may name any of its words).
void checkActivities(Lesson& lesson, Reporter& report) {
    std::erase_if(lesson.activities, [](const ActivitySource& a) { return a.line < 0; });
    for (auto& a : lesson.activities) {
        ActivityReport r = [&](int line, const std::string& message) { report(lesson.file, line, message); };
        takeDecorations(a, r);
        a.total = findActivityKind(a.kind)->check(lesson, a, r);
    }
}

void readBookFile(const fs::path& dir, Book& book, Reporter& report) {
    std::string file = (dir / "book.txt").string();
    std::vector<Line> lines;
    readLines(dir / "book.txt", file, lines, report);
    std::set<std::string> seen;
    for (auto& l : lines) {
        if (l.key != "group" && !seen.insert(l.key).second) {
            report(file, l.number, "\"" + l.key + "\" is given twice");
            continue;
        }
        if (l.key == "title") {
            if (l.value.empty() || l.value.size() > kMaxText || l.value.find('|') != std::string::npos)
                report(file, l.number, "the title must be one short text");
            else
                book.title = l.value;
        } else if (l.key == "version") {
            if (!isVersion(l.value))
                report(file, l.number,
                       "the version must be dotted numbers such as 1.0, not \"" + l.value + "\"");
            else
                book.version = l.value;
        } else if (l.key == "email") {
            if (!isHttpAddress(l.value))
                report(file, l.number, "email must be an http or https address");
            else
                book.email = l.value;
        } else if (l.key == "folder") {
            if (!isSafeFolder(l.value))
                report(file, l.number,
                       "folder must be plain names of letters, digits, - and _, each ending in /, such as "
                       "\"sample/\"");
            else
                book.folder = l.value;
        } else if (l.key == "placeholder") {
            if (!isHttpAddress(l.value) || !l.value.ends_with("/"))
                report(file, l.number, "placeholder must be an http or https address ending in /");
            else
                book.placeholder = l.value;
        } else if (l.key == "group") {
            auto f = splitFields(l.value);
            int number = 0;
            if (f.size() != 3 || !parseNumber(f[0], number, 99) || f[1].empty() || f[2].empty()) {
                report(file, l.number, "a group is \"number | English name | Greek name\"");
                continue;
            }
            if (number != int(book.groups.size()) + 1) {
                report(file, l.number,
                       "groups are numbered 1, 2, 3... in order; expected " +
                           std::to_string(book.groups.size() + 1));
                continue;
            }
            if (!checkEnglish(f[1], file, l.number, report) || !checkGreek(f[2], file, l.number, report))
                continue;
            book.groups.push_back({number, f[1], f[2], l.number, {}});
        } else {
            report(file, l.number, "unknown key \"" + l.key + "\"");
        }
    }
    int last = lines.empty() ? 1 : lines.back().number;
    for (const char* key : {"title", "version", "email", "folder", "placeholder"})
        if (!seen.count(key)) report(file, last, std::string("missing \"") + key + "\"");
    if (book.groups.empty()) report(file, last, "the book needs at least one group");
}

void readLesson(const fs::path& path, const GlyphCheck& hasGlyph, Book& book, Reporter& report) {
    Lesson lesson;
    lesson.file = path.string();
    const std::string& file = lesson.file;
    std::vector<Line> lines;
    readLines(path, file, lines, report);
    std::set<std::string> seen;
    std::set<std::string> texts;
    bool haveColour = false;
    Entry* lastEntry = nullptr; // "example:" and "traps:" lines belong to it
    bool lastIsWord = false;
    for (auto& l : lines) {
        if (readActivityLine(l, file, lesson, report)) continue;
        if (l.key == "example" || l.key == "traps" || l.key == "passage") {
            if (readEntryDetail(l, file, lastEntry, lastIsWord, lesson, report)) continue;
        }
        bool repeatable = l.key == "word" || l.key == "phrase";
        if (!repeatable && !seen.insert(l.key).second) {
            report(file, l.number, "\"" + l.key + "\" is given twice");
            continue;
        }
        if (l.key == "id") {
            int n = 0;
            if (l.value.size() < 2 || l.value[0] != 'L' || !parseNumber(l.value.substr(1), n, 999) ||
                (l.value.size() > 2 && l.value[1] == '0'))
                report(file, l.number, "a lesson id is L followed by its number, such as L3");
            else
                lesson.id = l.value, lesson.number = n;
        } else if (l.key == "group") {
            int n = 0;
            if (l.value == "welcome")
                lesson.kind = LessonKind::Welcome;
            else if (l.value == "holiday")
                lesson.kind = LessonKind::Holiday;
            else if (parseNumber(l.value, n, 99) && n >= 1 && n <= int(book.groups.size()))
                lesson.kind = LessonKind::Group, lesson.group = n;
            else
                report(file, l.number,
                       "group must be welcome, holiday or a group number of book.txt (1 to " +
                           std::to_string(book.groups.size()) + "), not \"" + l.value + "\"");
        } else if (l.key == "title") {
            auto f = splitFields(l.value);
            if (f.size() != 2 || f[0].size() > kMaxText || f[1].size() > kMaxText) {
                report(file, l.number, "a title is \"English | Greek\"");
                continue;
            }
            if (checkEnglish(f[0], file, l.number, report) && checkGreek(f[1], file, l.number, report))
                lesson.title = f[0], lesson.greekTitle = f[1];
        } else if (l.key == "picture") {
            auto f = splitFields(l.value);
            if (f.size() != 2) {
                report(file, l.number, "a picture is \"symbol | #RRGGBB\"");
                continue;
            }
            if (checkSymbol(f[0], file, l.number, hasGlyph, report)) lesson.symbol = f[0];
            if (!parseColour(f[1], lesson.colour))
                report(file, l.number, "a colour is written #RRGGBB, not \"" + f[1] + "\"");
            else
                haveColour = true, lesson.colourLine = l.number;
        } else if (l.key == "video" || l.key == "story") {
            auto f = splitFields(l.value);
            bool stereo = f.size() == 3 && f[2] == "stereo";
            if (f.size() < 2 || f.size() > 3 || (f.size() == 3 && !stereo) || f[0].empty() || f[1].empty() ||
                f[0].size() > kMaxText || f[1].size() > kMaxText) {
                report(file, l.number,
                       "a " + l.key + " is \"English title | Greek title\" or \"... | stereo\"");
                continue;
            }
            if (checkEnglish(f[0], file, l.number, report) && checkGreek(f[1], file, l.number, report))
                (l.key == "video" ? lesson.video : lesson.story) = {f[0], f[1], stereo, l.number};
        } else if (repeatable) {
            auto f = splitFields(l.value);
            bool word = l.key == "word";
            if (f.size() < 2 || f.size() > (word ? 3u : 2u) || f[0].empty() || f[1].empty()) {
                report(file, l.number,
                       word ? "a word is \"English | Greek\" or \"English | Greek | symbol\""
                            : "a phrase is \"English | Greek\"");
                continue;
            }
            if (f[0].size() > kMaxText || f[1].size() > kMaxText) {
                report(file, l.number, "too long: at most " + std::to_string(kMaxText) + " bytes a field");
                continue;
            }
            bool ok = checkEnglish(f[0], file, l.number, report);
            ok = checkGreek(f[1], file, l.number, report) && ok;
            if (f.size() == 3 && !f[2].empty())
                ok = checkSymbol(f[2], file, l.number, hasGlyph, report) && ok;
            if (!ok) continue;
            if (!texts.insert(f[0]).second) {
                report(file, l.number, "\"" + f[0] + "\" is listed twice in this lesson");
                continue;
            }
            auto& list = word ? lesson.words : lesson.phrases;
            if (list.size() == (word ? kMaxWords : kMaxPhrases)) {
                report(file, l.number,
                       "at most " + std::to_string(word ? kMaxWords : kMaxPhrases) +
                           (word ? " words" : " phrases") +
                           " a lesson: the lesson menu shows them all on one screen");
                continue;
            }
            list.push_back({f[0], f[1], f.size() == 3 ? f[2] : std::string(), l.number});
            lastEntry = &list.back();
            lastIsWord = word;
        } else if (l.key == "readalong") {
            auto f = splitFields(l.value);
            if (f.size() != 2 || f[0].empty() || f[1].empty())
                report(file, l.number, "a read-along is \"English title | Greek title\"");
            else if (checkEnglish(f[0], file, l.number, report) && checkGreek(f[1], file, l.number, report))
                lesson.readTitle = f[0], lesson.readGreekTitle = f[1];
        } else {
            report(file, l.number, "unknown key \"" + l.key + "\"");
        }
    }
    int last = lines.empty() ? 1 : lines.back().number;
    if (!lesson.passage.empty() && lesson.readTitle.empty())
        report(file, last, "\"passage:\" lines need a \"readalong:\" line");
    if (!lesson.readTitle.empty() && lesson.passage.empty())
        report(file, last, "a read-along needs at least one \"passage:\" line");
    for (const char* key : {"id", "group", "title", "picture"})
        if (!seen.count(key)) report(file, last, std::string("missing \"") + key + "\"");
    if (lesson.words.empty()) report(file, last, "a lesson needs at least one word");
    if (!haveColour) lesson.colour = rt::Color::bytes(80, 80, 80);
    checkActivities(lesson, report);
    book.lessons.push_back(std::move(lesson));
}

void readVerbsFile(const fs::path& dir, Book& book, Reporter& report) {
    fs::path path = dir / "verbs.txt";
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    std::string file = path.string();
    std::vector<Line> lines;
    readLines(path, file, lines, report);
    for (auto& l : lines) {
        if (l.key != "verb") {
            report(file, l.number, "unknown key \"" + l.key + "\" (verbs.txt has only verb: lines)");
            continue;
        }
        auto f = splitFields(l.value);
        if (f.size() != 4 || f[0].empty() || f[1].empty() || f[2].empty() || f[3].empty()) {
            report(file, l.number, "a verb is: infinitive | past | past participle | Greek");
            continue;
        }
        for (auto& form : {f[0], f[1], f[2]})
            if (form.find_first_not_of("abcdefghijklmnopqrstuvwxyz") != std::string::npos)
                report(file, l.number,
                       "\"" + form +
                           "\": a form is small letters a to z only (its recording is named by it)");
        book.verbs.push_back({f[0], f[1], f[2], f[3]});
    }
}

} // namespace

bool readBook(const fs::path& dir, const GlyphCheck& hasGlyph, Book& book, std::vector<SourceError>& errors) {
    Reporter report(errors);
    size_t before = report.count();
    book.dir = dir;
    readBookFile(dir, book, report);
    readVerbsFile(dir, book, report);

    fs::path lessonDir = dir / "lessons";
    std::vector<fs::path> files;
    std::error_code ec;
    for (auto it = fs::directory_iterator(lessonDir, ec); !ec && it != fs::directory_iterator();
         it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".txt") files.push_back(it->path());
    std::sort(files.begin(), files.end()); // the same order on every machine
    if (files.empty()) report(lessonDir.string(), 0, "no lesson files (*.txt)");
    for (auto& f : files)
        readLesson(f, hasGlyph, book, report);

    // Across lessons: unique ids, one welcome and one holiday lesson, no empty group.
    std::map<std::string, const Lesson*> byId;
    for (auto& l : book.lessons) {
        if (l.id.empty()) continue;
        auto [it, fresh] = byId.emplace(l.id, &l);
        if (!fresh) report(l.file, 1, "lesson id " + l.id + " is also used by " + it->second->file);
    }
    auto countKind = [&](LessonKind k) {
        return std::count_if(book.lessons.begin(), book.lessons.end(), [k](auto& l) { return l.kind == k; });
    };
    std::string bookFile = (dir / "book.txt").string();
    for (auto [kind, name] :
         {std::pair{LessonKind::Welcome, "welcome"}, std::pair{LessonKind::Holiday, "holiday"}}) {
        auto n = countKind(kind);
        if (n != 1 && !files.empty())
            report(bookFile, 1,
                   std::string("the book needs exactly one ") + name + " lesson; found " + std::to_string(n));
    }
    if (report.count() != before) return false;

    std::sort(book.lessons.begin(), book.lessons.end(), [](auto& a, auto& b) { return a.number < b.number; });
    for (auto& l : book.lessons) {
        if (l.kind == LessonKind::Welcome)
            book.welcome = &l;
        else if (l.kind == LessonKind::Holiday)
            book.holiday = &l;
        else
            book.groups[size_t(l.group - 1)].lessons.push_back(&l);
    }
    for (auto& g : book.groups)
        if (g.lessons.empty())
            report(bookFile, g.line, "group " + std::to_string(g.number) + " has no lessons");
    return report.count() == before;
}

} // namespace bookpack
