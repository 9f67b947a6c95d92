// Crossword: a table of letters from the lesson file laid out as the grid, '.' for a square that is not
// part of the puzzle. Each word is numbered and runs across (left to right) or down (top to bottom) from
// where its letters lie in the table; its clue is the lesson word's Greek or a text of its own. Beside
// the grid: the number tiles, the clue of the word picked, and an on-screen keyboard.
//
//   activity: crossword | The school crossword | Το σταυρόλεξο του σχολείου
//   option: keyboard = yes         yes (the default) or no: the on-screen keyboard under the clues
//   item: row | PENCIL             one row of the table: capital letters (Latin or Greek), '.' for none
//   item: across | 1 | pencil      word 1 runs across; a word of the lesson: its Greek is the clue
//   item: down | 2 | book | You read it.    or a clue of its own
//
// Numbers run from 1 without gaps; every letter of the table belongs to a word, and a word lies in the
// table exactly once, with no letter just before or after it in its direction.

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

#include "runtime/base/Utf8.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

// The row and column limits also bound the drawing: at 9 rows of 12 columns, build still gets
// squares of 72 units, from (700 - 48) / 9 rounded down.
constexpr size_t kMinRows = 2, kMaxRows = 9;
constexpr size_t kMinColumns = 3, kMaxColumns = 12;
constexpr size_t kMinWords = 2, kMaxWords = 9;

using Letters = std::vector<std::string>; // one character each

// Decoding moves pos past one code point and append encodes it again, so each element is one whole
// character even where it takes several bytes. A Greek capital therefore counts as one square,
// just as a Latin one does.
Letters split(const std::string& s) {
    Letters out;
    for (size_t pos = 0; pos < s.size();) {
        std::string one;
        rt::utf8::append(one, rt::utf8::decode(s, pos));
        out.push_back(std::move(one));
    }
    return out;
}

// The plain capitals run from Alpha to Omega with an unassigned gap at 0x3A2. The other values are
// the capitals with tonos or dialytika, which lie outside that run.
bool isGreekCapital(char32_t c) {
    return (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || c == 0x386 || (c >= 0x388 && c <= 0x38F) ||
           c == 0x3AA || c == 0x3AB;
}
// Looks at the first character only, so it expects the single-character strings that split makes.
// The '.' of an empty square is not a capital, which is why read allows it separately.
bool isCapital(const std::string& ch) {
    size_t pos = 0;
    char32_t c = rt::utf8::decode(ch, pos);
    return (c >= 'A' && c <= 'Z') || isGreekCapital(c);
}
bool isGreek(const std::string& ch) {
    size_t pos = 0;
    return isGreekCapital(rt::utf8::decode(ch, pos));
}

// One across or down item. read fills everything except row and column; those stay -1 until build
// looks the word up in the table, and a word that is not found keeps them.
struct Word {
    bool across = true;
    int number = 0;
    std::string english, clue;
    Letters letters;           // in capitals
    int row = -1, column = -1; // where it starts in the table
    int line = 0;
};

// The letters as typed, with the source line of each row at the same index in lines. A row of the
// wrong width is reported but still stored, so rows may differ in length; C() is the width of the
// first one.
struct Table {
    std::vector<Letters> rows;
    std::vector<int> lines;
    int R() const { return int(rows.size()); }
    int C() const { return rows.empty() ? 0 : int(rows[0].size()); }
    // Anything outside the table counts as no letter, the same as '.'. This lets placesOf look one
    // square before and after a word at the edges without bounds checks of its own.
    bool letterAt(int r, int c) const {
        return r >= 0 && c >= 0 && r < R() && c < int(rows[size_t(r)].size()) &&
               rows[size_t(r)][size_t(c)] != ".";
    }
};

/// Every place where `w` lies in its direction as a whole run of letters: nothing just before or after.
std::vector<std::pair<int, int>> placesOf(const Table& t, const Word& w) {
    std::vector<std::pair<int, int>> out;
    // The step (dr, dc) is (0, 1) for across and (1, 0) for down, so one loop serves both
    // directions.
    const int dr = w.across ? 0 : 1, dc = w.across ? 1 : 0, n = int(w.letters.size());
    for (int r = 0; r < t.R(); ++r)
        for (int c = 0; c < t.C(); ++c) {
            // The squares just before the start and just after the end must be empty. With a row
            // PENCIL, the word PEN is refused at column 0 because square 3 holds C.
            if (t.letterAt(r - dr, c - dc) || t.letterAt(r + dr * n, c + dc * n)) continue;
            int k = 0;
            for (; k < n; ++k) {
                int rr = r + dr * k, cc = c + dc * k;
                // Letters are compared as encoded strings, so a Latin A and a Greek Α differ
                // although they look alike; the table and the word must use the same script.
                if (!t.letterAt(rr, cc) || t.rows[size_t(rr)][size_t(cc)] != w.letters[size_t(k)]) break;
            }
            if (k == n) out.push_back({r, c});
        }
    return out;
}

/// Reads the block; every mistake goes to `report` (when given). Words come out in number order.
std::vector<Word> read(const Lesson& l, const ActivitySource& a, Table& table, const ActivityReport& report) {
    // check passes a report and build passes none, so the same parsing serves both and build reads
    // the block silently.
    auto say = [&](int line, const std::string& m) {
        if (report) report(line, m);
    };
    std::vector<Word> words;
    for (auto& item : a.items) {
        // An item without fields gets an empty kind and ends in the last branch, where it is
        // reported like any unknown item.
        const std::string kind = item.fields.empty() ? "" : item.fields[0];
        if (kind == "row") {
            if (item.fields.size() != 2 || item.fields[1].empty()) {
                say(item.line, "a row is \"row | LETTERS\"");
                continue;
            }
            Letters row = split(item.fields[1]);
            if (!std::all_of(row.begin(), row.end(),
                             [](const std::string& c) { return c == "." || isCapital(c); }))
                say(item.line,
                    "a row holds capital letters and '.' for no square, not \"" + item.fields[1] + "\"");
            else if (!table.rows.empty() && row.size() != table.rows[0].size())
                say(item.line, "every row has " + std::to_string(table.rows[0].size()) +
                                   " squares; this one has " + std::to_string(row.size()));
            // A row with wrong letters or the wrong width is kept after its report, so the row
            // count and the word search still take it into account. Only a row with the wrong
            // fields is left out.
            table.rows.push_back(std::move(row));
            table.lines.push_back(item.line);
        } else if (kind == "across" || kind == "down") {
            if (item.fields.size() < 3 || item.fields.size() > 4 || item.fields[2].empty()) {
                say(item.line, "a word is \"" + kind + " | NUMBER | English\" or \"" + kind +
                                   " | NUMBER | English | clue\"");
                continue;
            }
            Word w;
            w.across = kind == "across";
            w.line = item.line;
            const std::string& num = item.fields[1];
            // The whole field must be digits: "3rd" stops at the r and is refused, as are 0,
            // negative numbers and values too big for an int. Such a word is dropped, since it has
            // no place in the order.
            auto [p, ec] = std::from_chars(num.data(), num.data() + num.size(), w.number);
            if (ec != std::errc() || p != num.data() + num.size() || w.number < 1) {
                say(item.line, "a word's number is 1, 2, 3 ..., not \"" + num + "\"");
                continue;
            }
            w.english = item.fields[2];
            // Words are usually written in small letters in the lesson but the table is in
            // capitals, so pencil becomes P, E, N, C, I, L before it is looked for.
            w.letters = split(rt::utf8::upper(w.english));
            // A fourth field takes precedence over the lesson's Greek, and the word then need not
            // be in the lesson at all. Without it, an unknown word is reported and kept with an
            // empty clue.
            if (item.fields.size() == 4) {
                w.clue = item.fields[3];
                if (w.clue.empty()) say(item.line, "the clue of \"" + w.english + "\" is empty");
            } else if (const Entry* e = l.findWord(w.english)) {
                w.clue = e->greek;
            } else {
                say(item.line, "\"" + w.english + "\" is not a word of this lesson (give its clue after it)");
            }
            if (w.letters.size() < 2 || !std::all_of(w.letters.begin(), w.letters.end(), isCapital))
                say(item.line, "\"" + w.english + "\" must be two or more letters, with no spaces");
            // A word with a bad clue or bad letters is still added, so check counts it and does
            // not also report a gap in the numbers.
            words.push_back(std::move(w));
        } else {
            say(item.line, "an item is \"row | LETTERS\", \"across | NUMBER | English\" or \"down | ...\"");
        }
    }
    // check compares each word with its neighbour and with its position, so the order matters
    // there. Being stable, the sort keeps equal numbers in file order, and the report of a number
    // given twice falls on the later line.
    std::stable_sort(words.begin(), words.end(),
                     [](const Word& x, const Word& y) { return x.number < y.number; });
    return words;
}

// Reports every mistake it finds rather than stopping at the first, and returns how many words
// were read, whether or not there were mistakes.
int check(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        if (key != "keyboard") report(a.optionLine(key), "unknown option \"" + key + "\"");
    const std::string keyboard = a.option("keyboard", "yes");
    if (keyboard != "yes" && keyboard != "no")
        report(a.optionLine("keyboard"), "keyboard is yes or no, not \"" + keyboard + "\"");

    Table table;
    std::vector<Word> words = read(l, a, table, report);
    // The row count is tested first because rows[0] does not exist in an empty table. The search
    // for words below runs only when this holds.
    const bool sized = table.rows.size() >= kMinRows && table.rows.size() <= kMaxRows &&
                       table.rows[0].size() >= kMinColumns && table.rows[0].size() <= kMaxColumns;
    if (!sized)
        report(a.line, "a crossword has " + std::to_string(kMinRows) + " to " + std::to_string(kMaxRows) +
                           " rows of " + std::to_string(kMinColumns) + " to " + std::to_string(kMaxColumns) +
                           " squares");
    if (words.size() < kMinWords || words.size() > kMaxWords)
        report(a.line, "a crossword has " + std::to_string(kMinWords) + " to " + std::to_string(kMaxWords) +
                           " words, not " + std::to_string(words.size()));

    // Numbers 1 to N, each once: number n picks word n.
    for (size_t i = 0; i < words.size(); ++i)
        if (i > 0 && words[i].number == words[i - 1].number)
            report(words[i].line, "number " + std::to_string(words[i].number) + " is given twice");
        else if (words[i].number != int(i) + 1 && (i == 0 || words[i].number != words[i - 1].number))
            report(words[i].line, "the numbers run 1, 2, 3 ... without gaps; expected " +
                                      std::to_string(i + 1) + " here, not " +
                                      std::to_string(words[i].number));

    if (sized) {
        // Marks the squares that belong to some word; a letter left unmarked at the end is a stray
        // one.
        std::vector<std::vector<bool>> covered(table.rows.size(), std::vector<bool>(table.rows[0].size()));
        for (const Word& w : words) {
            // read has already reported a word this short, so looking for it would only add a
            // second message.
            if (w.letters.size() < 2) continue;
            // Only a word with exactly one place marks its squares. The letters of a misplaced
            // word may therefore be reported again below as belonging to no word.
            auto places = placesOf(table, w);
            const char* way = w.across ? "across (left to right)" : "down (top to bottom)";
            if (places.empty())
                report(w.line, "\"" + w.english + "\" does not lie " + way + " in the rows, as a whole word");
            else if (places.size() > 1)
                report(w.line, "\"" + w.english + "\" lies " + way + " in " + std::to_string(places.size()) +
                                   " places; a word must have one");
            else
                for (size_t k = 0; k < w.letters.size(); ++k)
                    covered[size_t(places[0].first + (w.across ? 0 : int(k)))]
                           [size_t(places[0].second + (w.across ? int(k) : 0))] = true;
        }
        for (int r = 0; r < table.R(); ++r) {
            std::string squares; // one line a row, however many of its letters are left over
            int left = 0;
            // The column stops at the shorter of this row and the first row, because covered is
            // only as wide as the first.
            for (int c = 0; c < int(table.rows[size_t(r)].size()) && c < table.C(); ++c)
                if (table.letterAt(r, c) && !covered[size_t(r)][size_t(c)]) {
                    // The comma comes from the second letter on, and squares are counted from 1:
                    // letters in columns 2 and 4 give "T in square 3, E in square 5".
                    squares += (left++ ? ", " : "") + table.rows[size_t(r)][size_t(c)] + " in square " +
                               std::to_string(c + 1);
                }
            if (left > 0)
                report(table.lines[size_t(r)],
                       "the " + squares + (left == 1 ? " belongs" : " belong") + " to no word");
        }
    }
    return int(words.size());
}

// build depends on this shape: at most ten letters in a row, which is what the key width is worked
// out for, and exactly three rows, the last being short enough to leave room for Backspace.
std::vector<Letters> keyboardRows(bool greek) {
    if (greek) return {split("ΕΡΤΥΘΙΟΠ"), split("ΑΣΔΦΓΗΞΚΛ"), split("ΖΧΨΩΒΝΜ")};
    return {split("QWERTYUIOP"), split("ASDFGHJKL"), split("ZXCVBNM")};
}

// Reads the block again and writes the scene nodes. It needs a table and words within the limits
// of check, since the sizes below are divided by the numbers of rows, columns and words.
void build(ActivityScene& s) {
    const Lesson& l = s.lesson;
    Table table;
    std::vector<Word> words = read(l, s.source, table, {});
    // Takes the first place found; check insists that there is exactly one. A word without a place
    // keeps -1, and so gets no number in the grid and no squares in the word list.
    for (Word& w : words)
        if (auto places = placesOf(table, w); !places.empty()) std::tie(w.row, w.column) = places[0];
    const int R = table.R(), C = table.C();

    const float areaH = 700, gap = 6, gridMaxW = 960;
    // The square is the largest that fits both the height and the width, but at most 96. For 6
    // rows of 12 columns the height allows 111 and the width 74, so cell is 74 and gridW is 12 *
    // 74 + 66 = 954.
    const float cell = std::floor(std::min(
        {96.0f, (areaH - gap * float(R - 1)) / float(R), (gridMaxW - gap * float(C - 1)) / float(C)}));
    const float gridW = float(C) * cell + float(C - 1) * gap, gridH = float(R) * cell + float(R - 1) * gap;
    // The grid's left edge stays at -900 whatever its width; the example's 954 puts its centre at
    // -423.
    const float gridX = -900 + gridW / 2;
    const Color accent = shadeOf(l.colour, 0.35f);

    // The panel behind the grid: a press beside the squares leaves them.
    DocNode& panel = s.board.child("Panel").at(gridX, 0).sized(gridW + 40, gridH + 40);
    Ui::image(panel, withAlpha(kWhite, 0.6f), s.ui.rounded(int(gridW + 40), int(gridH + 40), 24));
    panel.add("CrossPanel");
    panel.add("Focusable", Json{{"skip", true}}); // a press beside the squares; the keyboard has Tab for it

    // The keyboard reads the squares as one block, then the numbers, the clue and the screen's keys.
    DocNode& grid = s.board.child("Grid").at(gridX, 0).sized(gridW, gridH);
    grid.add("Focusable", Json{{"group", true}});
    // Filled as the squares are made and read at the end for the list of words, so the grid has to
    // be built before that list.
    std::map<std::pair<int, int>, int64_t> cellIds;
    std::map<std::pair<int, int>, std::string> starts; // the numbers shown in a word's first square
    for (const Word& w : words)
        if (w.row >= 0) {
            // An across and a down word may start in the same square, which then shows both
            // numbers, such as "1/4". The words are in number order, so the smaller comes first.
            std::string& n = starts[{w.row, w.column}];
            n += (n.empty() ? "" : "/") + std::to_string(w.number);
        }
    const std::string face = s.ui.rounded(int(cell), int(cell), cell * 0.12f);
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            // The loop goes over the table rather than the words, so a square where two words
            // cross is made once and shared by both.
            if (!table.letterAt(r, c)) continue;
            DocNode& sq = grid.child("Cell" + std::to_string(r + 1) + "_" + std::to_string(c + 1))
                              .anchored(0, 1)
                              .at(float(c) * (cell + gap), -float(r) * (cell + gap))
                              .sized(cell, cell);
            // The ids of this image and of the text below tie the input field to what it draws, so
            // both must exist before the field is added.
            int64_t img = Ui::image(sq, kWhite, face);
            if (auto it = starts.find({r, c}); it != starts.end())
                Ui::text(sq.child("Number").anchored(0, 1).at(5, -2).sized(cell * 0.7f, 26), it->second, 24,
                         kMuted, UpperLeft, true, false);
            int64_t text = Ui::text(sq.child("Text").stretch(), "", std::floor(cell * 0.52f), kInk,
                                    MiddleCenter, true, false);
            sq.add("InputField",
                   Json{{"targetGraphic", img},
                        {"transition", 0}, // the engine colours the squares itself
                        {"textComponent", text},
                        {"text", " "},
                        {"caretColor", colourJson(kInk)},
                        {"selectionColor", colourJson(withAlpha(tintOf(l.colour, 0.55f), 0.55f))}});
            sq.add("Letter");
            cellIds[{r, c}] = sq.id;
        }

    // To the right: the number tiles, the clue of the word picked, the keyboard.
    const float left = gridX + gridW / 2 + 70, width = 900 - left;
    // The column takes what the grid leaves: in the example it starts at 124 and is 776 wide. Nine
    // tiles with gaps of 12 then get (776 - 96) / 9, rounded down to 75. The 12 must match the
    // spacing given to the row of tiles.
    const float tile =
        std::min(84.0f, std::floor((width - 12 * float(words.size() - 1)) / float(words.size())));
    DocNode& numbers = s.board.child("Numbers").at(left + width / 2, 300).sized(width, tile);
    Ui::horizontal(numbers, 12, MiddleLeft);
    const std::string tileFace = s.ui.rounded(int(tile), int(tile), tile * 0.25f);
    for (const Word& w : words) {
        DocNode& t = numbers.child("Num" + std::to_string(w.number)).sized(tile, tile);
        Ui::text(t.child("Text").stretch(), std::to_string(w.number), 40, kInk, MiddleCenter, true, false);
        Ui::image(t, Color::bytes(230, 230, 255), tileFace);
        t.add("WordNum");
    }

    const float clueH = 150, clueY = 150;
    DocNode& clues = s.board.child("Clues").at(left + width / 2, clueY).sized(width, clueH);
    Ui::image(clues, kWhite, s.ui.rounded(int(width), int(clueH), 28), false);
    Ui::text(clues.child("Hint").stretch(30, 30, 10, 10), "Press a number or a square · Πάτησε έναν αριθμό",
             30, kMuted, MiddleCenter, false, true);
    // The clues lie on top of each other and of the hint, all in the same box. Each starts fully
    // transparent and lets presses through, so the hint is what shows at first.
    for (const Word& w : words) {
        DocNode& clue = clues.child("Clue" + std::to_string(w.number)).stretch();
        clue.add("CanvasGroup", Json{{"alpha", 0}, {"interactable", false}, {"blocksRaycasts", false}});
        clue.add("Clue");
        DocNode& faceNode = clue.child("Face").stretch();
        Ui::image(faceNode, kWhite, s.ui.rounded(int(width), int(clueH), 28));
        // The wide left margin keeps the text clear of the number disc, which ends at 30 + 90 =
        // 120, and of the direction label under it.
        Ui::text(faceNode.child("Text").stretch(150, 30, 10, 10), w.clue, 36, kInk, MiddleLeft, false, true);
        Ui::text(faceNode.child("Way").anchored(0, 0).at(4, 4).sized(140, 30), w.across ? "across" : "down",
                 24, kMuted, MiddleCenter, false, false);
        DocNode& num = clue.child("Number").anchored(0, 0.5f).at(30, 14).sized(90, 90);
        Ui::image(num, accent, s.ui.disc(90), false);
        Ui::text(num.child("Text").stretch(), std::to_string(w.number), 40, kWhite, MiddleCenter, true,
                 false);
    }

    // The default here has to agree with the one in check.
    if (s.source.option("keyboard", "yes") == "yes") {
        // A single Greek letter in any word gives the Greek keyboard; the two alphabets are never
        // shown together.
        bool greek = false;
        for (const Word& w : words)
            greek = greek || std::any_of(w.letters.begin(), w.letters.end(), isGreek);
        const std::vector<Letters> rows = keyboardRows(greek);
        // Sized for the longest row, ten keys with nine gaps: in a column 776 wide that is (776 -
        // 90) / 10, rounded down to 68. Shorter rows use the same key and are centred.
        const float kgap = 10, keyW = std::min(72.0f, std::floor((width - kgap * 9) / 10)), keyH = 78;
        DocNode& kb = s.board.child("Keyboard").at(left + width / 2, -200).sized(width, 3 * keyH + 2 * kgap);
        kb.add("ScreenKeyboard");
        kb.add("Focusable", Json{{"group", true}});
        const std::string keyFace = s.ui.rounded(int(keyW), int(keyH), 14);
        const float backW = keyW * 2 + kgap;
        const std::string backFace = s.ui.rounded(int(backW), int(keyH), 14);
        for (size_t r = 0; r < rows.size(); ++r) {
            // The last row also counts Backspace, so letters and Backspace are centred together.
            // With keys of 68, seven letters take 536 and Backspace with its gap 156, giving 692.
            const float rowW = float(rows[r].size()) * (keyW + kgap) - kgap + (r == 2 ? backW + kgap : 0);
            float x = -rowW / 2 + keyW / 2;
            // The rows are centred at 88, 0 and -88, from the top down.
            const float y = keyH + kgap - float(r) * (keyH + kgap);
            for (const std::string& k : rows[r]) {
                DocNode& key = kb.child("Key_" + k).at(x, y).sized(keyW, keyH);
                Ui::image(key, kWhite, keyFace);
                Ui::text(key.child("Text").stretch(), k, 36, kInk, MiddleCenter, true, false);
                key.add("ScreenKey", Json{{"key", k}});
                x += keyW + kgap;
            }
            if (r == 2) {
                // After the letters, x is where the centre of another letter key would be. Going
                // back half a key gives the left edge, and half of backW from there gives the
                // centre: 234 - 34 + 73 = 273, so the key ends at 346, half of the row's 692.
                DocNode& back = kb.child("Key_Backspace").at(x - keyW / 2 + backW / 2, y).sized(backW, keyH);
                Ui::image(back, accent, backFace);
                Ui::text(back.child("Text").stretch(), "⌫", 36, kWhite, MiddleCenter, true, false);
                back.add("ScreenKey", Json{{"key", "Backspace"}});
            }
        }
    }

    // One entry per word in number order, with its squares from first to last letter and the
    // letters expected in them. A crossing square's id appears in both of its words.
    Json list = Json::array();
    for (const Word& w : words) {
        Json cells = Json::array();
        for (size_t k = 0; k < w.letters.size(); ++k) {
            const int r = w.row + (w.across ? 0 : int(k)), c = w.column + (w.across ? int(k) : 0);
            // Squares that were not made are passed over, so a word without a place still gets its
            // entry, with no squares, and the later words keep their positions.
            if (auto it = cellIds.find({r, c}); it != cellIds.end()) cells.push_back(it->second);
        }
        std::string solution;
        for (auto& ch : w.letters)
            solution += ch;
        list.push_back(Json{{"word", cells}, {"solution", solution}});
    }
    s.board.add("CrossWord", Json{{"listOfWords", list}});
}

} // namespace

// check and build share no state: each reads the activity's source for itself. A component type
// that build starts to use for the crossword belongs in componentTypes too; the keyboard's types
// are listed even though an activity may switch it off.
ActivityKind crosswordActivity() {
    ActivityKind kind;
    kind.name = "crossword";
    kind.componentTypes = {"CrossWord",  "Letter",         "Clue",     "WordNum",
                           "CrossPanel", "ScreenKeyboard", "ScreenKey"};
    kind.check = check;
    kind.build = build;
    return kind;
}

} // namespace bookpack
