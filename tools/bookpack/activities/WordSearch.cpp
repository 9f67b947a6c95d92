// Word search: a table of letters from the lesson file laid out as the grid (GridGenerator), the words to
// find in a column of labels beside it. Every word must lie in the table along a row or a column, written
// either way; '.' leaves a tile empty, and the engine fills it with a random letter.
//
//   activity: wordsearch | Find the words | Βρες τις λέξεις
//   option: gems = turn          turn (the default) or pop: how a found letter's gem changes
//   item: row | PENCIL.R         one row of the table: letters A to Z, '.' for a random letter
//   item: word | pencil          a word of the lesson (its Greek is shown with it)
//   item: word | pen | στυλό     or a word of its own with its Greek

#include <algorithm>
#include <cmath>
#include <functional>

#include "runtime/base/Log.h"
#include "runtime/base/Verify.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

constexpr size_t kMinRows = 3,
                 kMaxRows = 7; // seven rows keep tiles near 100 units in the board
constexpr size_t kMinColumns = 3, kMaxColumns = 10;
constexpr size_t kMinWords = 2, kMaxWords = 7;

std::string upper(const std::string& s) {
    std::string out = s;
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return out;
}

struct WordItem {
    std::string english, greek;
    std::string letters; // what the grid spells: the English word in capitals
};

std::vector<std::string> rowsOf(const ActivitySource& a) {
    std::vector<std::string> rows;
    for (auto& item : a.items)
        if (item.fields.size() == 2 && item.fields[0] == "row") rows.push_back(item.fields[1]);
    return rows;
}

std::vector<WordItem> wordsOf(const Lesson& l, const ActivitySource& a) {
    std::vector<WordItem> out;
    for (auto& item : a.items) {
        if (item.fields.empty() || item.fields[0] != "word" || item.fields.size() < 2) continue;
        WordItem w{item.fields[1], item.fields.size() > 2 ? item.fields[2] : "", upper(item.fields[1])};
        if (w.greek.empty())
            if (const Entry* e = l.findWord(w.english)) w.greek = e->greek;
        out.push_back(std::move(w));
    }
    return out;
}

/// Whether `word` runs along a row or a column of `rows`, left to right, right to left, down or up.
bool liesInTable(const std::vector<std::string>& rows, const std::string& word) {
    if (rows.empty() || word.empty()) return false;
    const int R = int(rows.size()), C = int(rows[0].size()), n = int(word.size());
    const int steps[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c)
            for (auto& d : steps) {
                int k = 0;
                for (int rr = r, cc = c; k < n && rr >= 0 && rr < R && cc >= 0 && cc < C;
                     ++k, rr += d[0], cc += d[1])
                    if (rows[size_t(rr)][size_t(cc)] != word[size_t(k)]) break;
                if (k == n) return true;
            }
    return false;
}

int check(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        if (key != "gems") report(a.optionLine(key), "unknown option \"" + key + "\"");
    std::string gems = a.option("gems", "turn");
    if (gems != "turn" && gems != "pop")
        report(a.optionLine("gems"), "gems is turn or pop, not \"" + gems + "\"");

    std::vector<std::string> rows;
    size_t words = 0;
    std::vector<std::string> seen;
    for (auto& item : a.items) {
        const std::string kind = item.fields.empty() ? "" : item.fields[0];
        if (kind == "row") {
            if (item.fields.size() != 2 || item.fields[1].empty()) {
                report(item.line, "a row is \"row | LETTERS\"");
                continue;
            }
            const std::string& row = item.fields[1];
            if (!std::all_of(row.begin(), row.end(),
                             [](char c) { return (c >= 'A' && c <= 'Z') || c == '.'; }))
                report(item.line, "a row holds capital letters A to Z and '.' for a "
                                  "random letter, not \"" +
                                      row + "\"");
            else if (!rows.empty() && row.size() != rows[0].size())
                report(item.line, "every row has " + std::to_string(rows[0].size()) +
                                      " letters; this one has " + std::to_string(row.size()));
            rows.push_back(row);
        } else if (kind == "word") {
            ++words;
            if (item.fields.size() < 2 || item.fields.size() > 3 || item.fields[1].empty()) {
                report(item.line, "a word is \"word | English\" or \"word | English | Greek\"");
                continue;
            }
            const std::string& english = item.fields[1];
            std::string letters = upper(english);
            if (item.fields.size() == 2 && !l.findWord(english))
                report(item.line,
                       "\"" + english + "\" is not a word of this lesson (give its Greek after it)");
            else if (letters.size() < 2 || !std::all_of(letters.begin(), letters.end(),
                                                        [](char c) { return c >= 'A' && c <= 'Z'; }))
                report(item.line, "\"" + english + "\" must be two or more letters A to Z, with no spaces");
            else if (std::find(seen.begin(), seen.end(), letters) != seen.end())
                report(item.line, "\"" + english + "\" is listed twice");
            else if (!liesInTable(rows, letters))
                report(item.line, "\"" + english + "\" is not in the rows above it, along a row or a column");
            seen.push_back(letters);
        } else {
            report(item.line, "an item is \"row | LETTERS\" or \"word | English\"");
        }
    }
    if (rows.size() < kMinRows || rows.size() > kMaxRows)
        report(a.line, "a word search has " + std::to_string(kMinRows) + " to " + std::to_string(kMaxRows) +
                           " rows, not " + std::to_string(rows.size()));
    else if (rows[0].size() < kMinColumns || rows[0].size() > kMaxColumns)
        report(a.line, "a word search has " + std::to_string(kMinColumns) + " to " +
                           std::to_string(kMaxColumns) + " letters a row, not " +
                           std::to_string(rows[0].size()));
    if (words < kMinWords || words > kMaxWords)
        report(a.line, "a word search has " + std::to_string(kMinWords) + " to " + std::to_string(kMaxWords) +
                           " words, not " + std::to_string(words));
    return int(words);
}

/// The first Text component in a node's subtree, depth first: the node and the component's id.
std::pair<DocNode*, int64_t> firstText(DocNode& n) {
    if (int64_t id = n.componentId("Text")) return {&n, id};
    for (auto& c : n.children())
        if (auto found = firstText(*c); found.first) return found;
    return {nullptr, 0};
}

} // namespace

/// Lays out a grid of tiles from a table of strings, row by row, under a node with a grid layout: the layout
/// gets a fixed column count and cells of tileDimensions, and each tile's first text the string of its cell.
/// It runs while the book is packed, never in the application.
struct GridGenerator {
    std::function<DocNode&(DocNode& parent, int row, int column)> tilePrefab; // makes one tile
    rt::Vec2 tileDimensions{100, 100};
    rt::Vec2 gridDimensions{2, 2}; // rows, columns (whole numbers)
    std::vector<std::vector<std::string>> tileCharacters;
    DocNode* glg = nullptr; // the node that carries the GridLayoutGroup
    float spacing = 0;

    int rows() const { return int(gridDimensions.x); }
    int columns() const { return int(gridDimensions.y); }

    /// The layout set to the dimensions, and the table reset to empty strings of that size.
    void OnValidate() {
        if (glg) {
            int64_t id = glg->componentId("GridLayoutGroup");
            if (!id) id = glg->add("GridLayoutGroup");
            Json& f = glg->fieldsOf(id);
            f["constraint"] = 1; // fixed column count
            f["constraintCount"] = columns();
            f["cellSize"] = vec2Json(tileDimensions);
            f["spacing"] = vec2Json({spacing, spacing});
            f["childAlignment"] = int(UpperLeft);
        }
        tileCharacters.assign(size_t(std::max(0, rows())),
                              std::vector<std::string>(size_t(std::max(0, columns()))));
    }

    /// One tile per cell, row by row. False (with a message to `log`) when the prefab or layout is missing.
    bool GenerateGrid(const std::function<void(const std::string&)>& log) {
        if (!tilePrefab) return log("Grid Generator requires a Tile Prefab."), false;
        if (!glg || !glg->componentId("GridLayoutGroup"))
            return log("Grid Generator requires a Grid Layout Group."), false;
        VERIFY(glg->children().empty()); // a fresh node: the document builder
                                         // cannot take children away
        for (size_t r = 0; r < tileCharacters.size(); ++r)
            for (size_t c = 0; c < tileCharacters[r].size(); ++c) {
                DocNode& tile = tilePrefab(*glg, int(r), int(c));
                if (auto [node, id] = firstText(tile); node)
                    node->fieldsOf(id)["text"] = tileCharacters[r][c];
            }
        return true;
    }
};

namespace {

void build(ActivityScene& s) {
    const Lesson& l = s.lesson;
    const std::vector<std::string> rows = rowsOf(s.source);
    const std::vector<WordItem> words = wordsOf(l, s.source);
    const int R = int(rows.size()), C = int(rows[0].size());
    const float areaH = 700, gap = 8, gridMaxW = 1040;
    const float cell = std::floor(std::min(
        {100.0f, (areaH - gap * float(R - 1)) / float(R), (gridMaxW - gap * float(C - 1)) / float(C)}));
    const float gridW = float(C) * cell + float(C - 1) * gap, gridH = float(R) * cell + float(R - 1) * gap;
    const float gridX = -900 + gridW / 2;

    // A tile: a white card whose corners turn yellow while it is dragged over; on it a round gem that is
    // white while free and shows a disc in the lesson's colour once its word is kept.
    const int t = int(cell);
    const std::string normal = s.ui.disc(t);
    const std::string selected = s.ui.rounded(t, t, cell * 0.2f);
    const std::string grey = s.ui.disc(t);
    // Sprites are shared across bundles by path: the lesson's colour goes into the name. A mark "at the
    // right" of a square sprite fills the whole square: a disc half the gem's size.
    const std::string colour = s.ui.marked(t, t, cell / 2, "●", l.colour, true, "ws_gem");
    const Color highlight = kKnobHighlight;
    const float letterSize = std::floor(cell * 0.44f);

    DocNode& grid = s.board.child("Grid").at(gridX, 0).sized(gridW, gridH);
    grid.add("LetterGrid", Json{{"gridSize", vec2Json({float(R), float(C)})}});
    Json tileIds = Json::array();
    GridGenerator gen;
    gen.glg = &grid;
    gen.gridDimensions = {float(R), float(C)};
    gen.tileDimensions = {cell, cell};
    gen.spacing = gap;
    gen.OnValidate();
    for (int r = 0; r < R; ++r)
        for (int c = 0; c < C; ++c) {
            char ch = rows[size_t(r)][size_t(c)];
            gen.tileCharacters[size_t(r)][size_t(c)] = ch == '.' ? "" : std::string(1, ch);
        }
    gen.tilePrefab = [&](DocNode& parent, int r, int c) -> DocNode& {
        DocNode& tile =
            parent.child("Tile" + std::to_string(r + 1) + "_" + std::to_string(c + 1)).sized(cell, cell);
        Ui::image(tile, highlight, normal);
        tile.add("LetterPress", Json{{"normal", normal}, {"selected", selected}});
        // By keyboard a line is picked up at its first letter and put down on its last; the overlay above
        // takes the gesture as it takes the pointer's.
        tile.add("Focusable", Json{{"dragFirst", true}});
        // A little larger than the tile, so the card's rim shows only in its corners while selected.
        DocNode& gem = tile.child("Gem").stretch(-1, -1, -1, -1);
        Ui::image(gem, kWhite, grey, false);
        gem.add("Gem", Json{{"greyGem", grey}, {"colorGem", colour}});
        Ui::text(gem.child("Letter").stretch(), "", letterSize, kInk, MiddleCenter, true, false);
        tileIds.push_back(tile.id);
        return tile;
    };
    bool made = gen.GenerateGrid([](const std::string& why) { rt::logError(why); });
    VERIFY(made); // both are set just above

    // The overlay that takes the drag's press and release, over the grid.
    DocNode& overlay = s.board.child("DragArea").at(gridX, 0).sized(gridW, gridH);
    Ui::image(overlay, Color::clear());
    overlay.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", true}});
    overlay.add("BlockGrid");
    overlay.add("Focusable", Json{{"skip", true}}); // the keyboard goes to the letters beneath

    // The labels: placed one under another by hand, since the selected one moves to the end of its parent to
    // be drawn on top.
    const float listLeft = gridX + gridW / 2 + 80, listW = std::min(680.0f, 900 - listLeft);
    const size_t n = words.size();
    const float labelGap = 18;
    const float labelH = std::min(100.0f, std::floor((areaH - labelGap * float(n - 1)) / float(n)));
    const float listH = float(n) * labelH + float(n - 1) * labelGap;
    DocNode& list = s.board.child("Words").at(listLeft + listW / 2, 0).sized(listW, listH);
    std::string labelFace = s.ui.rounded(int(listW), int(labelH), 24);
    Json labelIds = Json::array();
    for (size_t i = 0; i < n; ++i) {
        const WordItem& w = words[i];
        DocNode& label = list.child("Word" + std::to_string(i + 1))
                             .at(0, listH / 2 - labelH / 2 - float(i) * (labelH + labelGap))
                             .sized(listW, labelH);
        Ui::image(label, Color::bytes(220, 220, 220), labelFace);
        label.add("WordText", Json{{"correct", w.letters}, {"clickSound", "sounds/fx_click.wav"}});
        const float half = std::floor(listW * 0.5f);
        DocNode& hint = label.child("Hint").anchored(0, 0.5f).at(24, 0).sized(half - 24, labelH - 8);
        Ui::text(hint.child("English").anchored(0, 1).sized(half - 24, (labelH - 8) * 0.55f), w.english, 32,
                 kInk, MiddleLeft, true, false);
        Ui::text(hint.child("Greek").anchored(0, 0).sized(half - 24, (labelH - 8) * 0.45f), w.greek, 26,
                 kMuted, MiddleLeft, false, false);
        Ui::text(label.child("Letters").anchored(1, 0.5f).at(-24, 0).sized(half - 24, labelH - 8), "", 36,
                 shadeOf(l.colour, 0.35f), MiddleRight, true, false);
        labelIds.push_back(label.id);
    }
    s.plan.effects.push_back("fx_click");

    s.board.add("WordSearch", Json{{"ActivityObjects", labelIds},
                                   {"LetterList", tileIds},
                                   {"tweenType", s.source.option("gems", "turn") == "pop" ? 1 : 0},
                                   {"letterTextColorDefault", colourJson(kInk)},
                                   {"letterTextColor", colourJson(kWhite)},
                                   {"selectColor", colourJson(Color::bytes(253, 220, 0))},
                                   {"clickSound", "sounds/fx_click.wav"}});
}

} // namespace

ActivityKind wordsearchActivity() {
    ActivityKind kind;
    kind.name = "wordsearch";
    kind.componentTypes = {"WordSearch", "LetterGrid", "LetterPress", "Gem", "WordText", "BlockGrid"};
    kind.check = check;
    kind.build = build;
    return kind;
}

} // namespace bookpack
