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

// Finished pairs stay readable: their words at least as big as the book's body text (28 units of the
// 1920 x 1080 canvas, about 19 px in a 1280 x 720 window).
constexpr float kBodyText = 28;

struct BoardLayout {
    int columns = 3, rows = 1;  // of the tiles
    float tileW = 0, tileH = 0; // one tile
    float font = 36;            // the tiles' words
    float stripW = 520;         // the strip of finished pairs, at the board's right
    int stripColumns = 1;       // of finished pairs in the strip
    float pairW = 0, pairH = 0; // a finished pair before the strip shrinks it
    float pairScale = 1;        // the strip's shrink
};

// The tiles on the left of the board, the strip of finished pairs on the right. The strip widens (and
// takes a second column) until the pairs in it read at body size; the tiles share what is left.
BoardLayout boardLayout(size_t pairs) {
    const float boardW = 1760, areaH = 700, gap = 20, inset = 30, spacing = 16;
    const size_t tiles = pairs * 2;
    BoardLayout best;
    float bestText = -1;
    for (int stripColumns : {1, 2})
        for (float stripW = 520; stripW <= 900; stripW += 10) {
            BoardLayout b;
            b.columns = tiles <= 6 ? 3 : 4;
            b.rows = int((tiles + size_t(b.columns) - 1) / size_t(b.columns));
            float areaW = boardW - stripW;
            b.tileW = std::min(300.0f, std::floor((areaW - gap * float(b.columns - 1)) / float(b.columns)));
            b.tileH = std::min(250.0f, std::floor((areaH - gap * float(b.rows - 1)) / float(b.rows)));
            b.font = b.tileH < 150 ? 30 : 36;
            b.stripW = stripW;
            b.stripColumns = stripColumns;
            b.pairW = b.tileW * 2 + 10 + 20;
            b.pairH = b.tileH + 20;
            int pairRows = int((pairs + size_t(stripColumns) - 1) / size_t(stripColumns));
            float fitW =
                (stripW - inset - spacing * float(stripColumns - 1)) / (float(stripColumns) * b.pairW);
            float fitH = (areaH - inset - spacing * float(pairRows - 1)) / (float(pairRows) * b.pairH);
            b.pairScale = std::min({1.0f, fitW, fitH});
            float text = b.pairScale * b.font;
            if (text > bestText + 0.01f) best = b, bestText = text;
            if (text >= kBodyText) return b; // the narrowest strip that reads well
        }
    return best;
}

void build(ActivityScene& s) {
    const Lesson& l = s.lesson;
    auto pairs = pairsOf(l, s.source);
    const size_t tiles = pairs.size() * 2;
    const BoardLayout b = boardLayout(pairs.size());
    const float areaW = 1760 - b.stripW, gap = 20;
    const int columns = b.columns;
    const float tileW = b.tileW, tileH = b.tileH;
    const float gridH = float(b.rows) * tileH + float(b.rows - 1) * gap;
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
            float side = std::min(tileW, tileH) - 20;
            content.stretch();
            Ui::image(content.child("Picture").sized(side, side), kWhite, "pictures/" + t.picture + ".png",
                      false);
            s.plan.wordPictures.push_back(t.picture);
        } else {
            Ui::text(content, t.text, b.font, kInk, MiddleCenter, true);
        }
        // The cover: a veil in the lesson's colour that fades away under the pointer and when chosen.
        DocNode& cover = tile.child("Cover").stretch();
        Ui::image(cover, withAlpha(tintOf(l.colour, 0.35f), 0.3f), face, false);
        cover.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", false}});
        cover.add("hidder");
        tile.add("Single", Json{{"pairId", int(i / 2) + 1}, {"primary", primary}, {"alphaEffect", true}});
        // In a finished pair the tile's own handler is off and a press goes to the pair: the keyboard
        // still stops on the tile, so a pair can be broken up without a pointer.
        tile.add("Focusable");
        tileIds.push_back(tile.id);
    }

    // A pair: its tiles side by side on a card whose colour shows a correct pair. The card fits its
    // tiles, so a pair under construction frames just its one tile. The card takes no hits, so a press
    // on a finished pair's tile (whose own handler is off) reaches the pair.
    const float pairW = b.pairW, pairH = b.pairH;
    DocNode& pair = s.doc.addTemplate("Pair");
    pair.sized(pairW, pairH);
    int64_t card = Ui::image(pair, withAlpha(kWhite, 0.9f), s.ui.rounded(int(pairW), int(pairH), 30), false);
    pair.fieldsOf(card)["type"] = 1; // sliced without borders: the sprite's own size does not widen it
    pair.add("Pair");
    Ui::horizontal(pair, 10);
    pair.fieldsOf(pair.componentId("HorizontalLayoutGroup"))["padding"] =
        Json{{"left", 10}, {"right", 10}, {"top", 10}, {"bottom", 10}};
    pair.add("ContentSizeFitter", Json{{"horizontalFit", 2}, {"verticalFit", 2}});

    // The strip: finished pairs in one or two columns, newest first. The container shrinks its content
    // node by pairScale, so the pairs are laid out at full size and the scale is chosen to fit them.
    const float stripW = b.stripW, areaH = 700, spacing = 16;
    DocNode& strip = board.child("PairContainer").anchored(1, 0.5f).sized(stripW, areaH);
    Ui::image(strip, withAlpha(kWhite, 0.55f), s.ui.rounded(int(stripW), int(areaH), 36), false);
    strip.add("PairContainer", Json{{"pairScale", b.pairScale}});
    // The keyboard reads the board's tiles, then the finished pairs, each as one block.
    board.add("Focusable", Json{{"group", true}});
    strip.add("Focusable", Json{{"group", true}});
    DocNode& viewport = strip.child("Viewport").stretch(15, 15, 15, 15);
    const int pairRows = int((pairs.size() + size_t(b.stripColumns) - 1) / size_t(b.stripColumns));
    const float columnH = float(pairRows) * (pairH + spacing) - spacing;
    const float columnW = float(b.stripColumns) * (pairW + spacing) - spacing;
    DocNode& content = viewport.child("Content").anchored(0.5f, 1).sized(columnW, columnH);
    content.add("GridLayoutGroup", Json{{"childAlignment", int(UpperCenter)},
                                        {"cellSize", vec2Json({pairW, pairH})},
                                        {"spacing", vec2Json({spacing, spacing})},
                                        {"constraint", 1},
                                        {"constraintCount", b.stripColumns}});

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
