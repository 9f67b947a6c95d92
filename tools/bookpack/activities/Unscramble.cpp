// Unscramble sentences, one sentence a page, in two kinds:
//
//   activity: unscramble | Put the words in order | Βάλε τις λέξεις στη σειρά
//   item: The cat is black.            the words are dragged into order along one row
//   item: Good night | Anna | !        tiles given by hand (" | "), the last one the fixed ending
//   option: keep case = 2              sentences (counted from 1) whose first word keeps its capital
//                                      letter while jumbled; a first word "I" always does
//
//   activity: unscramble-click | Build the sentence | Φτιάξε την πρόταση
//                                      the same items; each word pressed in the pool goes to the end
//                                      of the answer line, and a button takes the last one back
//
// A sentence written as plain text is cut at its spaces, and its closing marks (. ! ?) are the ending.

#include <algorithm>
#include <sstream>

#include "runtime/base/Utf8.h"
#include "tools/bookpack/Activities.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/UiKit.h"

namespace bookpack {

namespace {

constexpr size_t kMaxPages = 8; // knobs that fit the pager's row
constexpr size_t kMinWords = 2, kMaxWords = 8;
constexpr float kWordFont = 52;   // the tiles' text
constexpr float kWordPad = 20;    // a tile's left and right padding (the engine reads the right one)
constexpr float kRowWidth = 1700; // what one row of tiles may take
const Color kPoolText = Color::bytes(100, 100, 100);
const Color kHover = Color::bytes(238, 229, 229);

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

/// The sentence's tokens as the engine's data holds them: words with the space after them, then the
/// ending. Empty, with `why` set, when the item cannot make a sentence.
std::vector<std::string> tokensOf(const ActivitySource::Item& item, std::string& why) {
    std::vector<std::string> words;
    std::string ending;
    for (auto& f : item.fields)
        if (f.find('|') != std::string::npos)
            return why = "a tile cannot hold \"|\"", std::vector<std::string>{};
    if (item.fields.size() == 1) {
        std::string text = trim(item.fields[0]);
        size_t cut = text.find_last_not_of(".!?");
        if (cut == std::string::npos || cut + 1 == text.size())
            return why = "a sentence ends with . ! or ? (or gives its tiles with \" | \", the ending last)",
                   std::vector<std::string>{};
        ending = text.substr(cut + 1);
        std::istringstream in(text.substr(0, cut + 1));
        for (std::string w; in >> w;)
            words.push_back(w);
    } else {
        for (size_t i = 0; i + 1 < item.fields.size(); ++i)
            words.push_back(trim(item.fields[i]));
        ending = trim(item.fields.back());
        if (ending.empty()) return why = "the ending (the last tile) is empty", std::vector<std::string>{};
    }
    if (std::any_of(words.begin(), words.end(), [](const std::string& w) { return w.empty(); }))
        return why = "a tile is empty", std::vector<std::string>{};
    if (words.size() < kMinWords || words.size() > kMaxWords)
        return why = "a sentence has " + std::to_string(kMinWords) + " to " + std::to_string(kMaxWords) +
                     " words, not " + std::to_string(words.size()),
               std::vector<std::string>{};
    std::vector<std::string> tokens;
    for (size_t i = 0; i < words.size(); ++i)
        tokens.push_back(i + 1 < words.size() ? words[i] + " " : words[i]);
    tokens.push_back(ending);
    return tokens;
}

std::string lowerFirst(const std::string& s) {
    if (s.empty()) return s;
    size_t pos = 0;
    char32_t c = rt::utf8::decode(s, pos);
    std::string out;
    rt::utf8::append(out, rt::utf8::toLower(c));
    return out + s.substr(pos);
}

/// Whether some order of the words other than the solution reads differently (the engine shuffles until
/// one does).
bool canBeJumbled(const std::vector<std::string>& tokens) {
    std::vector<std::string> shown;
    for (size_t i = 0; i + 1 < tokens.size(); ++i)
        shown.push_back(lowerFirst(trim(tokens[i])));
    return std::any_of(shown.begin(), shown.end(), [&](const std::string& w) { return w != shown.front(); });
}

/// Item numbers (from 1) in "keep case".
std::vector<int> keptCase(const ActivitySource& a, std::string* bad = nullptr) {
    std::vector<int> out;
    std::string list = a.option("keep case");
    std::replace(list.begin(), list.end(), ',', ' ');
    std::istringstream in(list);
    for (std::string n; in >> n;) {
        bool digits =
            !n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= '0' && c <= '9'; });
        int v = digits && n.size() < 4 ? std::stoi(n) : 0;
        if (v < 1 || v > int(a.items.size())) {
            if (bad && bad->empty()) *bad = n;
            continue;
        }
        out.push_back(v - 1);
    }
    return out;
}

bool keepsCase(const std::vector<std::string>& tokens, const std::vector<int>& kept, size_t index) {
    const std::string first = trim(tokens.front());
    return first == "I" || first.rfind("I'", 0) == 0 ||
           std::find(kept.begin(), kept.end(), int(index)) != kept.end();
}

/// A rough width of a tile: DejaVu Sans Bold is a little over half an em wide on average.
float tileWidth(const std::string& token) {
    return float(rt::utf8::length(trim(token))) * kWordFont * 0.64f + 2 * kWordPad;
}

int check(const Lesson&, const ActivitySource& a, const ActivityReport& report) {
    for (auto& [key, value] : a.options)
        if (key != "keep case") report(a.optionLine(key), "unknown option \"" + key + "\"");
    std::string bad;
    keptCase(a, &bad);
    if (!bad.empty())
        report(a.optionLine("keep case"), "keep case lists sentence numbers 1 to " +
                                              std::to_string(a.items.size()) + ", not \"" + bad + "\"");
    if (a.items.empty() || a.items.size() > kMaxPages)
        report(a.line, "an unscramble activity has 1 to " + std::to_string(kMaxPages) + " sentences, not " +
                           std::to_string(a.items.size()));
    for (auto& item : a.items) {
        std::string why;
        auto tokens = tokensOf(item, why);
        if (tokens.empty()) {
            report(item.line, why);
            continue;
        }
        if (!canBeJumbled(tokens))
            report(item.line, "every word of the sentence is the same: nothing to jumble");
        float width = 0;
        for (size_t i = 0; i + 1 < tokens.size(); ++i)
            width += tileWidth(tokens[i]) + 20;
        if (width > kRowWidth) report(item.line, "the sentence is too long for one row of tiles");
    }
    return int(a.items.size());
}

/// A word tile: the template the engine copies for every word.
DocNode& wordTemplate(ActivityScene& s, Color textColour) {
    DocNode& word = s.doc.addTemplate("Word");
    word.sized(200, 104);
    // Sliced without borders: drawn stretched, and the picture's own size does not widen the tile.
    int64_t tile = Ui::image(word, kWhite, s.ui.rounded(180, 104, 22));
    word.fieldsOf(tile)["type"] = 1;
    word.add("LayoutElement",
             Json{{"minWidth", 100}, {"minHeight", 100}}); // a short word is still easy to hit
    word.add("CanvasGroup", Json{{"alpha", 1}, {"interactable", true}, {"blocksRaycasts", true}});
    word.add("HorizontalLayoutGroup",
             Json{{"padding", {{"left", kWordPad}, {"right", kWordPad}, {"top", 18}, {"bottom", 18}}},
                  {"childAlignment", int(MiddleCenter)},
                  {"childControlWidth", true},
                  {"childControlHeight", true},
                  {"childForceExpandWidth", false},
                  {"childForceExpandHeight", false}});
    Ui::text(word.child("Text"), "", kWordFont, textColour, MiddleCenter, true, false);
    s.plan.effects.push_back("fx_click");
    return word;
}

Json rowLayout(float spacing, float left, float right) {
    return Json{{"padding", {{"left", left}, {"right", right}, {"top", 0}, {"bottom", 0}}},
                {"childAlignment", int(MiddleCenter)},
                {"spacing", spacing},
                {"childControlWidth", true},
                {"childControlHeight", true},
                {"childForceExpandWidth", false},
                {"childForceExpandHeight", false}};
}

/// The ending: a padded box whose first child shows the closing text.
void ending(DocNode& parent, Color colour, float left, float right) {
    DocNode& e = parent.child("Ending");
    e.add("HorizontalLayoutGroup", rowLayout(0, left, right));
    Ui::text(e.child("Text"), "", kWordFont, colour, MiddleCenter, true, false);
}

Json sentenceData(const ActivitySource& a, Json& nonCapitalized) {
    Json list = Json::array();
    std::vector<int> kept = keptCase(a);
    for (size_t i = 0; i < a.items.size(); ++i) {
        std::string why;
        auto tokens = tokensOf(a.items[i], why);
        std::string entry;
        for (size_t k = 0; k < tokens.size(); ++k)
            entry += (k ? "|" : "") + tokens[k];
        list.push_back(entry);
        if (!tokens.empty() && keepsCase(tokens, kept, i)) nonCapitalized.push_back(int(i));
    }
    return list;
}

void build(ActivityScene& s, bool click) {
    const Lesson& l = s.lesson;
    Json nonCapitalized = Json::array();
    Json sentences = sentenceData(s.source, nonCapitalized);
    DocNode& container = s.board.child("Sentences").stretch();
    DocNode& sentence = s.doc.addTemplate("Sentence");
    int64_t word = 0;
    if (!click) {
        // One row: the words, then the ending; a soft card behind it stays when the tiles disappear.
        sentence.sized(1800, 200);
        Ui::image(sentence, withAlpha(kWhite, 0.6f), s.ui.rounded(1800, 200, 40), false);
        sentence.add("lib::Sentence");
        sentence.add("HorizontalLayoutGroup", rowLayout(7, 0, 0));
        ending(sentence, kInk, 15, 15);
        DocNode& w = wordTemplate(s, kInk);
        w.add("Word", Json{{"clickSound", "sounds/fx_click.wav"}});
        word = w.id;
    } else {
        // The answer line above, in the lesson's colour; the pool of words below it; the remove button.
        sentence.sized(1800, 700);
        DocNode& line = sentence.child("Answer").at(0, 190).sized(1760, 150);
        Ui::image(line, shadeOf(l.colour, 0.15f), s.ui.rounded(1760, 150, 40), false);
        int64_t panel = line.add("WritePanel");
        line.add("HorizontalLayoutGroup", rowLayout(0, 0, 0));
        ending(line, kWhite, 10, 10);
        DocNode& pool = sentence.child("Pool").at(0, -10).sized(1760, 150);
        Ui::image(pool, withAlpha(kWhite, 0.6f), s.ui.rounded(1760, 150, 40), false);
        pool.add("SentenceClick");
        pool.add("HorizontalLayoutGroup", rowLayout(20, 0, 0));
        DocNode& remove = sentence.child("Remove").at(0, -200);
        s.ui.labelledButton(remove, 320, 100, kRestart, "← Take back", 34);
        remove.add("RemoveWord", Json{{"writePanel", panel}, {"clickSound", "sounds/fx_click.wav"}});
        DocNode& w = wordTemplate(s, kPoolText);
        w.add("WordClick",
              Json{{"clickSound", "sounds/fx_click.wav"}, {"wordColorOver", colourJson(kHover)}});
        word = w.id;
    }
    s.board.child("Data").add("UnscrambleData",
                              Json{{"listOfSentences", sentences}, {"nonCapitalized", nonCapitalized}});
    s.board.add(click ? "UnscrambleClick" : "Unscramble", Json{{"ActivityObjects", Json::array()},
                                                               {"sentencePrefab", sentence.id},
                                                               {"wordPrefab", word},
                                                               {"mainContainer", container.id}});
}

ActivityKind kindOf(const std::string& name, bool click) {
    ActivityKind kind;
    kind.name = name;
    kind.componentTypes = {"Unscramble",    "UnscrambleClick", "UnscrambleData", "UnscrambleDataExtra",
                           "lib::Sentence", "SentenceClick",   "Word",           "WordClick",
                           "WritePanel",    "RemoveWord"};
    kind.check = check;
    kind.build = [click](ActivityScene& s) { build(s, click); };
    return kind;
}

} // namespace

ActivityKind unscrambleActivity() {
    return kindOf("unscramble", false);
}

ActivityKind unscrambleClickActivity() {
    return kindOf("unscramble-click", true);
}

} // namespace bookpack
