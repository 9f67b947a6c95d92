// Match wheel: the lesson's English words on the wings of a wheel, their Greek words in bubbles shown one
// at a time. Pressing the wheel turns the next wing to the bubble; pressing the bubble pairs the two.
//
//   activity: wheel | Turn the wheel and match | Γύρισε τον τροχό και ταίριαξε
//   item: plane                   a word of the lesson: its English on a wing, its Greek in a bubble
//   item: suitcase | βαλίτσα      a pair of its own

#include <algorithm>
#include <cmath>

#include "runtime/base/Utf8.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

// Three to six wings: the wheel turns by a whole number of degrees, and six wings still read.
constexpr size_t kMinWings = 3, kMaxWings = 6;
constexpr size_t kMaxWingText = 14; // letters that fit a wing at a readable size

struct WheelPair {
    std::string english, greek;
};

std::vector<WheelPair> pairsOf(const Lesson& l, const ActivitySource& a) {
    std::vector<WheelPair> out;
    for (auto& item : a.items) {
        const Entry* w = l.findWord(item.fields[0]);
        std::string greek = item.fields.size() == 2 ? item.fields[1] : w ? w->greek : "";
        out.push_back({item.fields[0], greek});
    }
    return out;
}

int check(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        report(a.optionLine(key), "unknown option \"" + key + "\"");
    std::vector<std::string> seen, greekSeen;
    for (auto& item : a.items) {
        const std::string& english = item.fields[0];
        bool own = item.fields.size() == 2 && !item.fields[1].empty();
        const Entry* word = l.findWord(english);
        if (item.fields.size() > 2 || english.empty())
            report(item.line, "an item is a word of the lesson, or \"English | Greek\"");
        else if (!own && !word)
            report(item.line, "\"" + english + "\" is not a word of this lesson");
        else if (std::find(seen.begin(), seen.end(), english) != seen.end())
            report(item.line, "\"" + english + "\" is listed twice");
        else if (rt::utf8::length(english) > kMaxWingText)
            report(item.line, "\"" + english + "\" is too long for a wing: at most " +
                                  std::to_string(kMaxWingText) + " letters");
        else {
            std::string greek = own ? item.fields[1] : word->greek;
            // Two bubbles alike would make the learner guess which wing each belongs to.
            if (std::find(greekSeen.begin(), greekSeen.end(), greek) != greekSeen.end())
                report(item.line, "the Greek \"" + greek + "\" is in two bubbles");
            greekSeen.push_back(greek);
        }
        seen.push_back(english);
    }
    if (a.items.size() < kMinWings || a.items.size() > kMaxWings)
        report(a.line, "a wheel has " + std::to_string(kMinWings) + " to " + std::to_string(kMaxWings) +
                           " items, not " + std::to_string(a.items.size()));
    return int(a.items.size());
}

void build(ActivityScene& s) {
    const Lesson& l = s.lesson;
    const auto pairs = pairsOf(l, s.source);
    if (pairs.empty()) return; // the check reported it
    const int words = int(pairs.size());
    const float step = float(360 / words); // the engine turns by whole degrees
    const float disc = 600, radius = 170, wingW = 240, wingH = 76, bubbleW = 300, bubbleH = 120;
    const float wheelX = -540;
    DocNode& board = s.board;
    const Color face = shadeOf(l.colour, 0.35f), ink = kWhite;

    // The wheel: a disc that takes presses, its wings around it. Wing i sits i steps round
    // anticlockwise, so i turns of the wheel bring it to the right, facing the bubble.
    DocNode& wheel = board.child("Wheel").at(wheelX, 0).sized(disc, disc);
    Ui::image(wheel, tintOf(l.colour, 0.7f), s.ui.disc(int(disc)));
    wheel.add("Wheel", Json{{"words", words}});
    const std::string wingSprite = s.ui.rounded(int(wingW), int(wingH), 24);
    const std::string faceSprite = s.ui.rounded(int(wingW) - 12, int(wingH) - 12, 20);
    for (int i = 0; i < words; ++i) {
        const float deg = step * float(i), rad = deg * 3.14159265f / 180.0f;
        DocNode& wing = wheel.child("Wing" + std::to_string(i + 1))
                            .at(std::round(radius * std::cos(rad)), std::round(radius * std::sin(rad)))
                            .sized(wingW, wingH)
                            .turned(deg);
        // The wing's own image is the paired marking: a red frame, invisible while the wing is free.
        Ui::image(wing, Color::bytes(200, 70, 60, 0), wingSprite);
        DocNode& inner = wing.child("Face").stretch(6, 6, 6, 6);
        Ui::image(inner, face, faceSprite, false);
        Ui::text(inner.child("Label").stretch(14, 14, 0, 0), pairs[size_t(i)].english, 36, ink, MiddleCenter,
                 true, false);
        wing.add("Wing", Json{{"pairId", i + 1}});
    }
    // The hub hides where the wings meet; presses go through it to the wheel.
    Ui::image(board.child("Hub").at(wheelX, 0).sized(130, 130), shadeOf(l.colour, 0.2f), s.ui.disc(130),
              false);
    Ui::text(board.child("Pointer").at(wheelX + disc / 2 + 40, 0).sized(60, 80), "◀", 56,
             shadeOf(l.colour, 0.2f), MiddleCenter, true, false);

    // The bubbles: all at one place beside the facing wing, shown one at a time by the engine.
    const std::string bubbleSprite = s.ui.rounded(int(bubbleW), int(bubbleH), 56);
    Json bubbleIds = Json::array();
    for (int i = 0; i < words; ++i) {
        DocNode& bubble =
            board.child("Bubble" + std::to_string(i + 1)).at(wheelX + disc / 2 + 80 + bubbleW / 2, 0);
        bubble.sized(bubbleW, bubbleH);
        Ui::image(bubble, kWhite, bubbleSprite);
        Ui::text(bubble.child("Label").stretch(16, 16, 0, 0), pairs[size_t(i)].greek, 40, kInk, MiddleCenter,
                 true);
        bubble.add("Bubble", Json{{"pairId", i + 1}});
        bubbleIds.push_back(bubble.id);
    }

    // A pair: wing and bubble side by side on a card that turns green when the check finds it right.
    const float pairW = wingW + bubbleW + 30, pairH = bubbleH + 20;
    DocNode& pair = s.doc.addTemplate("Pair");
    pair.sized(pairW, pairH);
    int64_t card = Ui::image(pair, withAlpha(kWhite, 0.9f), s.ui.rounded(int(pairW), int(pairH), 30), false);
    pair.fieldsOf(card)["type"] = 1;
    pair.add("PairWheel");
    Ui::horizontal(pair, 10);
    pair.fieldsOf(pair.componentId("HorizontalLayoutGroup"))["padding"] =
        Json{{"left", 10}, {"right", 10}, {"top", 10}, {"bottom", 10}};
    pair.add("ContentSizeFitter", Json{{"horizontalFit", 2}, {"verticalFit", 2}});

    // The strip at the right: one column of finished pairs, shrunk to fit them all.
    const float areaH = 700, spacing = 16, inset = 30;
    const float pairScale =
        std::min(1.0f, (areaH - inset - spacing * float(words - 1)) / (float(words) * pairH));
    const float stripW = std::ceil(pairW * pairScale + inset + 10);
    DocNode& strip = board.child("PairContainer").anchored(1, 0.5f).sized(stripW, areaH);
    Ui::image(strip, withAlpha(kWhite, 0.55f), s.ui.rounded(int(stripW), int(areaH), 36), false);
    strip.add("PairContainer", Json{{"pairScale", pairScale}});
    DocNode& viewport = strip.child("Viewport").stretch(15, 15, 15, 15);
    const float columnH = float(words) * (pairH + spacing) - spacing;
    DocNode& content = viewport.child("Content").anchored(0.5f, 1).sized(pairW, columnH);
    content.add("GridLayoutGroup", Json{{"childAlignment", int(UpperCenter)},
                                        {"cellSize", vec2Json({pairW, pairH})},
                                        {"spacing", vec2Json({spacing, spacing})},
                                        {"constraint", 1},
                                        {"constraintCount", 1}});

    board.add("MatchWheel", Json{{"ActivityObjects", bubbleIds},
                                 {"prefabPair", pair.id},
                                 {"pairContainer", content.id},
                                 {"wheel", wheel.id}});
}

} // namespace

ActivityKind wheelActivity() {
    ActivityKind kind;
    kind.name = "wheel";
    kind.componentTypes = {"MatchWheel", "Wheel", "Wing", "Bubble", "PairWheel", "PairContainer"};
    kind.check = check;
    kind.build = build;
    return kind;
}

} // namespace bookpack
