// Drag and drop, in two kinds:
//
//   activity: dragdrop | Put the words under the pictures | Βάλε τις λέξεις κάτω από τις εικόνες
//   option: look = change          plain (the default): a right target turns green; change: the word too
//   item: apple                    a word of the lesson: its picture above a slot, its English to drag
//   item: I drink ___. | milk      or a prompt of its own above the slot, and the word that belongs there
//
//   activity: category | Food or drink? | Φαγητό ή ποτό;
//   item: jar | Food | Φαγητό      a jar with its label (and an optional Greek line under it)
//   item: bread                    an item of the jar above: any word or short phrase
//   item: cheese
//   item: jar | Drinks | Ποτά
//   item: milk
//
// The items wait in a pool under the targets and are shuffled when the activity opens. A dragdrop slot
// takes one word and scores one; a jar takes up to four and scores one for each right item in it, and
// closes with its lid once it holds exactly its own items.

#include <algorithm>

#include "runtime/base/Utf8.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Pictures.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

constexpr size_t kMinTargets = 2, kMaxTargets = 6;
constexpr size_t kMinJars = 2, kMaxJars = 3, kMaxJarItems = 4, kMaxItems = 12;
constexpr size_t kMaxItemLetters = 14; // what a tile shows at a readable size
const Color kSlot = Color::bytes(255, 255, 255, 150);
const Color kRight = Color::bytes(120, 210, 140);

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void checkOptions(const ActivitySource& a, const std::vector<std::string>& known,
                  const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        if (std::find(known.begin(), known.end(), key) == known.end())
            report(a.optionLine(key), "unknown option \"" + key + "\"");
}

void checkTile(const std::string& text, int line, const ActivityReport& report) {
    if (text.empty())
        report(line, "the word to drag is empty");
    else if (rt::utf8::length(text) > kMaxItemLetters)
        report(line, "\"" + text + "\" is too long for a tile (at most " + std::to_string(kMaxItemLetters) +
                         " letters)");
}

// ---- dragdrop ----

struct Target {
    std::string picture; // the word's entry key, or empty for a prompt
    std::string prompt;
    std::string answer;
};

std::vector<Target> targetsOf(const Lesson& l, const ActivitySource& a) {
    std::vector<Target> out;
    for (auto& item : a.items) {
        if (item.fields.size() == 2) {
            out.push_back({{}, trim(item.fields[0]), trim(item.fields[1])});
        } else if (int w = l.wordIndex(trim(item.fields[0])); w >= 0) {
            out.push_back({l.wordKey(size_t(w)), {}, l.words[size_t(w)].english});
        }
    }
    return out;
}

int checkDragDrop(const Lesson& l, const ActivitySource& a, const ActivityReport& report) {
    checkOptions(a, {"look"}, report);
    std::string look = a.option("look", "plain");
    if (look != "plain" && look != "change")
        report(a.optionLine("look"), "look is plain or change, not \"" + look + "\"");
    std::vector<std::string> seen;
    std::vector<std::pair<std::string, std::string>> pictures; // what each word's picture shows, and the word
    for (auto& item : a.items) {
        std::string answer;
        if (item.fields.size() == 2) {
            if (trim(item.fields[0]).empty()) report(item.line, "the prompt above the slot is empty");
            answer = trim(item.fields[1]);
        } else if (item.fields.size() == 1) {
            answer = trim(item.fields[0]);
            const Entry* word = l.findWord(answer);
            if (!word) {
                report(item.line,
                       "\"" + answer + "\" is not a word of this lesson (or write \"prompt | word\")");
                continue;
            }
            // The pictures are the only clue: no two may show the same thing.
            std::string shows = pictureOf(word->symbol, word->english);
            auto same =
                std::find_if(pictures.begin(), pictures.end(), [&](auto& p) { return p.first == shows; });
            if (same != pictures.end())
                report(item.line, "the pictures of \"" + same->second + "\" and \"" + answer +
                                      "\" both show " + shows +
                                      ": give one of them a symbol of its own, or write \"prompt | word\"");
            pictures.emplace_back(shows, answer);
        } else {
            report(item.line, "an item is a word of the lesson, or \"prompt | word\"");
            continue;
        }
        checkTile(answer, item.line, report);
        // Two equal words would each be right on the other's slot while the check says wrong.
        if (std::find(seen.begin(), seen.end(), answer) != seen.end())
            report(item.line, "\"" + answer + "\" is listed twice");
        seen.push_back(answer);
    }
    if (a.items.size() < kMinTargets || a.items.size() > kMaxTargets)
        report(a.line, "a dragdrop activity has " + std::to_string(kMinTargets) + " to " +
                           std::to_string(kMaxTargets) + " items, not " + std::to_string(a.items.size()));
    return int(a.items.size());
}

/// A word tile to drag; `component` is Drag or DragCat.
DocNode& tile(ActivityScene& s, DocNode& pool, const std::string& name, const std::string& text, float w,
              float h, const std::string& component, Json fields) {
    DocNode& t = pool.child(name).sized(w, h);
    Ui::image(t, kWhite, s.ui.rounded(int(w), int(h), 20));
    t.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", true}});
    fields["clickSound"] = "sounds/fx_click.wav";
    t.add(component, std::move(fields));
    Ui::text(t.child("Text").stretch(10, 10, 0, 0), text, 40, kInk, MiddleCenter, true, false);
    return t;
}

void buildDragDrop(ActivityScene& s) {
    auto targets = targetsOf(s.lesson, s.source);
    const size_t n = targets.size();
    const float gap = 30;
    const float colW = std::min(280.0f, (1760 - gap * float(n - 1)) / float(n));
    const float rowW = colW * float(n) + gap * float(n - 1);
    DocNode& board = s.board;
    Json drops = Json::array(), drags = Json::array();
    for (size_t i = 0; i < n; ++i) {
        const Target& t = targets[i];
        float x = -rowW / 2 + colW / 2 + float(i) * (colW + gap);
        DocNode& card = board.child("Card" + std::to_string(i + 1)).at(x, 170).sized(colW, 300);
        Ui::image(card, withAlpha(kWhite, 0.85f), s.ui.rounded(int(colW), 300, 30), false);
        if (!t.picture.empty()) {
            float side = std::min(colW, 300.0f) - 30;
            Ui::image(card.child("Picture").sized(side, side), kWhite, "pictures/" + t.picture + ".png",
                      false);
            s.plan.wordPictures.push_back(t.picture);
        } else {
            Ui::text(card.child("Prompt").stretch(16, 16, 16, 16), t.prompt, 36, kInk, MiddleCenter, false);
        }
        // The slot is the target: the word dropped here is judged against its pair id.
        DocNode& slot = board.child("Slot" + std::to_string(i + 1)).at(x, -50).sized(colW, 110);
        Ui::image(slot, kSlot, s.ui.rounded(int(colW), 110, 24));
        slot.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", true}});
        slot.add("DropPanel", Json{{"PairId", int(i) + 1}});
        drops.push_back(slot.id);
    }
    DocNode& pool = board.child("Pool").at(0, -250).sized(1760, 130);
    Ui::image(pool, withAlpha(kWhite, 0.45f), s.ui.rounded(1760, 130, 36), false);
    Ui::horizontal(pool, 24);
    for (size_t i = 0; i < n; ++i) {
        DocNode& t = tile(s, pool, "Word" + std::to_string(i + 1), targets[i].answer, colW - 20, 100, "Drag",
                          Json{{"PairId", int(i) + 1}});
        drags.push_back(t.id);
    }
    s.plan.effects.push_back("fx_click");
    bool change = s.source.option("look", "plain") == "change";
    Json engine{{"ActivityObjects", Json::array()},
                {"dragsList", drags},
                {"dropsList", drops},
                {"correctColor", colourJson(kRight)}};
    if (change) engine["correctDragColor"] = colourJson(Color::bytes(200, 240, 205));
    board.add(change ? "DragDropChange" : "DragDrop", std::move(engine));
}

// ---- category ----

struct Jar {
    std::string label, greek;
    std::vector<std::string> items;
};

std::vector<Jar> jarsOf(const ActivitySource& a) {
    std::vector<Jar> jars;
    for (auto& item : a.items) {
        if (trim(item.fields[0]) == "jar") {
            Jar j;
            j.label = item.fields.size() > 1 ? trim(item.fields[1]) : "";
            j.greek = item.fields.size() > 2 ? trim(item.fields[2]) : "";
            jars.push_back(j);
        } else if (!jars.empty() && item.fields.size() == 1) {
            jars.back().items.push_back(trim(item.fields[0]));
        }
    }
    return jars;
}

int checkCategory(const Lesson&, const ActivitySource& a, const ActivityReport& report) {
    checkOptions(a, {}, report);
    size_t jars = 0, total = 0, inJar = 0;
    int jarLine = a.line;
    std::vector<std::string> seen;
    auto closeJar = [&] {
        if (jars > 0 && (inJar < 1 || inJar > kMaxJarItems))
            report(jarLine, "a jar holds 1 to " + std::to_string(kMaxJarItems) + " items, not " +
                                std::to_string(inJar));
    };
    for (auto& item : a.items) {
        if (trim(item.fields[0]) == "jar") {
            closeJar();
            ++jars, inJar = 0, jarLine = item.line;
            if (item.fields.size() < 2 || item.fields.size() > 3 || trim(item.fields[1]).empty())
                report(item.line, "a jar is \"jar | label\" or \"jar | label | Greek label\"");
            continue;
        }
        if (jars == 0) {
            report(item.line, "an item comes after the jar it belongs to (\"item: jar | label\")");
            continue;
        }
        if (item.fields.size() != 1) {
            report(item.line, "an item of a jar is one word or short phrase, without \" | \"");
            continue;
        }
        std::string text = trim(item.fields[0]);
        checkTile(text, item.line, report);
        if (std::find(seen.begin(), seen.end(), text) != seen.end())
            report(item.line, "\"" + text + "\" is listed twice");
        seen.push_back(text);
        ++inJar, ++total;
    }
    closeJar();
    if (jars < kMinJars || jars > kMaxJars)
        report(a.line, "a category activity has " + std::to_string(kMinJars) + " to " +
                           std::to_string(kMaxJars) + " jars, not " + std::to_string(jars));
    if (total > kMaxItems)
        report(a.line, "a category activity has at most " + std::to_string(kMaxItems) + " items, not " +
                           std::to_string(total));
    return int(total);
}

void buildCategory(ActivityScene& s) {
    auto jars = jarsOf(s.source);
    const size_t n = jars.size();
    const float jarW = 380, jarH = 340, gap = 120, lidH = 44;
    const float itemW = 260, itemH = 72;
    const float rowW = jarW * float(n) + gap * float(n - 1);
    DocNode& board = s.board;
    Json drops = Json::array(), drags = Json::array();
    for (size_t i = 0; i < n; ++i) {
        const Jar& j = jars[i];
        float x = -rowW / 2 + jarW / 2 + float(i) * (jarW + gap);
        DocNode& label = board.child("Label" + std::to_string(i + 1)).at(x, 328).sized(jarW + 60, 46);
        Ui::text(label, j.label, 38, kInk, MiddleCenter, true, false);
        if (!j.greek.empty())
            Ui::text(board.child("Greek" + std::to_string(i + 1)).at(x, 290).sized(jarW + 60, 34), j.greek,
                     28, kMuted, MiddleCenter, false, false);
        // The jar: its items stack from the top; the lid waits above it, pushed aside, until it closes.
        DocNode& jar = board.child("Jar" + std::to_string(i + 1)).at(x, 20).sized(jarW, jarH);
        Ui::image(jar, withAlpha(tintOf(s.lesson.colour, 0.75f), 0.9f),
                  s.ui.rounded(int(jarW), int(jarH), 50));
        jar.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", true}});
        jar.add("VerticalLayoutGroup",
                Json{{"childAlignment", int(UpperCenter)},
                     {"spacing", 8},
                     {"padding", {{"left", 0}, {"right", 0}, {"top", 20}, {"bottom", 0}}},
                     {"childControlWidth", false},
                     {"childControlHeight", false},
                     {"childForceExpandWidth", false},
                     {"childForceExpandHeight", false}});
        // At the jar's own position the lid sits on its rim: its pivot lies half a jar below it.
        DocNode& lid = board.child("Lid" + std::to_string(i + 1)).at(x + 60, 20 + 36).sized(jarW + 30, lidH);
        lid.pivot = {0.5f, -(jarH / 2) / lidH};
        Ui::image(lid, shadeOf(s.lesson.colour, 0.2f), s.ui.rounded(int(jarW + 30), int(lidH), 20), false);
        jar.add("CatPanel", Json{{"PairId", int(i) + 1},
                                 {"maxItems", int(kMaxJarItems)},
                                 {"correctItems", int(j.items.size())},
                                 {"cap", lid.id}});
        drops.push_back(jar.id);
    }
    // The pool: two rows of tiles under the jars.
    DocNode& pool = board.child("Pool").at(0, -265).sized(1760, 170);
    Ui::image(pool, withAlpha(kWhite, 0.45f), s.ui.rounded(1760, 170, 36), false);
    pool.add("GridLayoutGroup", Json{{"childAlignment", int(MiddleCenter)},
                                     {"cellSize", vec2Json({itemW, itemH})},
                                     {"spacing", vec2Json({20, 12})},
                                     {"constraint", 1},
                                     {"constraintCount", 6}});
    int k = 0;
    for (size_t i = 0; i < n; ++i)
        for (auto& text : jars[i].items) {
            DocNode& t = tile(s, pool, "Item" + std::to_string(++k), text, itemW, itemH, "DragCat",
                              Json{{"PairId", int(i) + 1}});
            drags.push_back(t.id);
        }
    s.plan.effects.push_back("fx_click");
    board.add("Category", Json{{"ActivityObjects", Json::array()},
                               {"dragsList", drags},
                               {"dropsList", drops},
                               {"correctColor", colourJson(kRight)}});
}

// A function, not a namespace-scope list: other files' static initialisers ask for the kinds.
std::vector<std::string> componentTypes() {
    return {"DragDrop", "DragDropBees", "DragDropChange", "DragDropSunMoon", "Category",
            "Drag",     "DragCat",      "DropPanel",      "CatPanel",        "DragCount"};
}

} // namespace

ActivityKind dragdropActivity() {
    ActivityKind kind;
    kind.name = "dragdrop";
    kind.componentTypes = componentTypes();
    kind.check = checkDragDrop;
    kind.build = buildDragDrop;
    return kind;
}

ActivityKind categoryActivity() {
    ActivityKind kind;
    kind.name = "category";
    kind.componentTypes = componentTypes();
    kind.check = checkCategory;
    kind.build = buildCategory;
    return kind;
}

} // namespace bookpack
