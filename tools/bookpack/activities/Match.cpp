// Matching pairs: the lesson's words as two kinds of tiles shuffled on a board, finished pairs flying
// into a strip at the board's right.
//
//   activity: match | Match the words to the pictures | Ταίριαξε τις λέξεις με τις εικόνες
//   option: style = pictures      pictures (a word's picture with its English word, the default) or greek
//   option: gallery = yes         full pairs pop up at the lower left (the art-gallery board)
//   item: pencil                  a word of the lesson
//   item: sharpener | ξύστρα      (greek style only) a pair of its own

#include <algorithm>
#include <cmath>

#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Pictures.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

constexpr size_t kMinPairs = 2, kMaxPairs = 8; // 16 tiles fill the board

struct Tile {
    std::string picture; // the word's entry key ("L1W3"), or empty for a word
    std::string text;
};

struct PairSource {
    Tile primary, secondary;
};

std::vector<PairSource> pairsOf(const Lesson& l, const ActivitySource& a) {
    bool pictures = a.option("style", "pictures") == "pictures";
    std::vector<PairSource> out;
    for (auto& item : a.items) {
        int w = l.wordIndex(item.fields[0]);
        if (pictures) {
            if (w < 0) continue;
            out.push_back({{l.wordKey(size_t(w)), {}}, {{}, l.words[size_t(w)].english}});
        } else {
            std::string greek = item.fields.size() == 2 ? item.fields[1]
                                : w < 0                 ? ""
                                                        : l.words[size_t(w)].greek;
            out.push_back({{{}, item.fields[0]}, {{}, greek}});
        }
    }
    return out;
}

int check(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    std::string style = a.option("style", "pictures");
    if (style != "pictures" && style != "greek")
        report(a.optionLine("style"), "style is pictures or greek, not \"" + style + "\"");
    std::string gallery = a.option("gallery", "no");
    if (gallery != "yes" && gallery != "no")
        report(a.optionLine("gallery"), "gallery is yes or no, not \"" + gallery + "\"");
    for (auto& [key, value] : a.options)
        if (key != "style" && key != "gallery") report(a.optionLine(key), "unknown option \"" + key + "\"");
    std::vector<std::string> seen;
    std::vector<std::pair<std::string, std::string>> pictures; // what each word's picture shows, and the word
    for (auto& item : a.items) {
        const std::string& english = item.fields[0];
        bool own = style == "greek" && item.fields.size() == 2 && !item.fields[1].empty();
        const Entry* word = l.findWord(english);
        if (item.fields.size() > (style == "greek" ? 2u : 1u) || english.empty())
            report(item.line, style == "greek" ? "an item is a word of the lesson, or \"English | Greek\""
                                               : "an item is a word of the lesson");
        else if (!own && !word)
            report(item.line, "\"" + english + "\" is not a word of this lesson");
        else if (std::find(seen.begin(), seen.end(), english) != seen.end())
            report(item.line, "\"" + english + "\" is listed twice");
        else if (style == "pictures") {
            // A board of pictures is solved by telling them apart: no two may show the same thing.
            std::string shows = pictureOf(word->symbol, word->english);
            auto same =
                std::find_if(pictures.begin(), pictures.end(), [&](auto& p) { return p.first == shows; });
            if (same != pictures.end())
                report(item.line, "the pictures of \"" + same->second + "\" and \"" + english +
                                      "\" both show " + shows + ": give one of them a symbol of its own");
            pictures.emplace_back(shows, english);
        }
        seen.push_back(english);
    }
    if (a.items.size() < kMinPairs || a.items.size() > kMaxPairs)
        report(a.line, "a matching activity has " + std::to_string(kMinPairs) + " to " +
                           std::to_string(kMaxPairs) + " items, not " + std::to_string(a.items.size()));
    return int(a.items.size());
}

void build(ActivityScene& s) {
    const Lesson& l = s.lesson;
    auto pairs = pairsOf(l, s.source);
    const size_t tiles = pairs.size() * 2;
    // The tiles on the left of the board, the strip of finished pairs on the right.
    const float areaW = 1240, areaH = 700, gap = 20, stripW = 520;
    const int columns = tiles <= 6 ? 3 : 4;
    const int rows = int((tiles + size_t(columns) - 1) / size_t(columns));
    const float tileW = std::min(300.0f, std::floor((areaW - gap * float(columns - 1)) / float(columns)));
    const float tileH = std::min(250.0f, std::floor((areaH - gap * float(rows - 1)) / float(rows)));
    const float gridH = float(rows) * tileH + float(rows - 1) * gap;
    const float gridW = float(columns) * tileW + float(columns - 1) * gap;

    DocNode& board = s.board;
    std::string face = s.ui.rounded(int(tileW), int(tileH), 26);
    Json tileIds = Json::array();
    for (size_t i = 0; i < tiles; ++i) {
        const PairSource& p = pairs[i / 2];
        bool primary = i % 2 == 0;
        const Tile& t = primary ? p.primary : p.secondary;
        // Laid out in reading order; the engine shuffles the places when the activity opens.
        int col = int(i) % columns, row = int(i) / columns;
        float x = -900 + (areaW - gridW) / 2 + tileW / 2 + float(col) * (tileW + gap);
        float y = gridH / 2 - tileH / 2 - float(row) * (tileH + gap);
        DocNode& tile = board.child((primary ? "Primary" : "Secondary") + std::to_string(i / 2 + 1));
        tile.at(x, y).sized(tileW, tileH);
        Ui::image(tile, kWhite, face);
        DocNode& content = tile.child("Face").stretch(10, 10, 10, 10);
        if (!t.picture.empty()) {
            float side = tileH - 20;
            content.stretch();
            Ui::image(content.child("Picture").sized(side, side), kWhite, "pictures/" + t.picture + ".png",
                      false);
            s.plan.wordPictures.push_back(t.picture);
        } else {
            Ui::text(content, t.text, tileH < 150 ? 30 : 36, kInk, MiddleCenter, true);
        }
        // The cover: a veil in the lesson's colour that fades away under the pointer and when chosen.
        DocNode& cover = tile.child("Cover").stretch();
        Ui::image(cover, withAlpha(tintOf(l.colour, 0.35f), 0.3f), face, false);
        cover.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", false}});
        cover.add("hidder");
        tile.add("Single", Json{{"pairId", int(i / 2) + 1}, {"primary", primary}, {"alphaEffect", true}});
        tileIds.push_back(tile.id);
    }

    // A full pair: its two tiles side by side on a card whose colour shows a correct pair. The card takes
    // no hits, so a press on a finished pair's tile (whose own handler is off) reaches the pair.
    const float pairW = tileW * 2 + 10 + 20, pairH = tileH + 20;
    DocNode& pair = s.doc.addTemplate("Pair");
    pair.sized(pairW, pairH);
    Ui::image(pair, withAlpha(kWhite, 0.9f), s.ui.rounded(int(pairW), int(pairH), 30), false);
    pair.add("Pair");
    Ui::horizontal(pair, 10);

    // The strip: finished pairs in one column. The container shrinks its content node by pairScale,
    // so the column is laid out at full size and the scale is chosen to fit it.
    DocNode& strip = board.child("PairContainer").anchored(1, 0.5f).sized(stripW, areaH);
    Ui::image(strip, withAlpha(kWhite, 0.55f), s.ui.rounded(int(stripW), int(areaH), 36), false);
    const float spacing = 16, viewW = stripW - 30, viewH = areaH - 30;
    const float columnH = float(pairs.size()) * (pairH + spacing) - spacing;
    const float scale = std::min({0.7f, viewH / columnH, viewW / pairW});
    strip.add("PairContainer", Json{{"pairScale", scale}});
    DocNode& viewport = strip.child("Viewport").stretch(15, 15, 15, 15);
    DocNode& content = viewport.child("Content").anchored(0.5f, 1).sized(pairW, columnH);
    Ui::vertical(content, spacing, UpperCenter);

    bool gallery = s.source.option("gallery", "no") == "yes";
    board.add(gallery ? "MatchArtGallery" : "Match",
              Json{{"ActivityObjects", tileIds},
                   {"prefabPair", pair.id},
                   {"correctColor", colourJson(Color::bytes(120, 210, 140))},
                   {"pairContainer", content.id}});
}

} // namespace

ActivityKind matchActivity() {
    ActivityKind kind;
    kind.name = "match";
    kind.componentTypes = {"Match", "MatchArtGallery", "Single", "Pair", "PairContainer", "hidder"};
    kind.check = check;
    kind.build = build;
    return kind;
}

} // namespace bookpack
