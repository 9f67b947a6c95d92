/*
 * Builds one page per sentence, scrambles its words, judges the player's order and keeps the
 * results for saving. Setup creates the sentences, restores solved ones, shuffles the rest and
 * hands the pages to the pager; checks and restarts then walk ActivityObjects, whose order the
 * saved list follows. In the drag variant words and ending share one row, while in the click
 * variant words move between a pool and an answer line. The isCorrect flag ties the steps
 * together: a solved sentence is shown as running text and skipped by the shuffle until a restart
 * clears the flag.
 */
#include "activities/unscramble/Unscramble.h"

#include <algorithm>

#include "core/events/EventManager.h"
#include "core/frame/CorrectKnob.h"
#include "core/frame/SwitchPanel.h"
#include "core/helpers/ExtensionManager.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Random.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"

using namespace unscramble;

namespace {
bool contains(const std::vector<int>& list, int value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}
// Adds the marker at most once, because a solved sentence is judged again on every check.
void markCorrect(rt::Node& sentence) {
    if (!sentence.get<CorrectKnob>()) sentence.add<CorrectKnob>();
}
void setFirstText(rt::Node* n, std::string (*change)(const std::string&)) {
    if (rt::Text* t = textOf(n)) t->setText(change(t->text));
}
/// The texts of the row's children joined in order.
std::string joined(const rt::Node& row) {
    std::string s;
    for (int i = 0; i < row.childCount(); ++i)
        s += textString(row.child(i));
    return s;
}
/// The same for the children that are words (an answer line without its ending).
std::string joinedWords(const rt::Node& row) {
    std::string s;
    for (int i = 0; i < row.childCount(); ++i)
        if (row.child(i)->get<WordClick>()) s += textString(row.child(i));
    return s;
}
} // namespace

// --- start, save and the shared steps ---

void Unscramble::setUp() {
    // The record is opened before anything is built: LoadActivity reads Save, and a stored
    // activityData takes the place of the current one before its score and isChecked are used.
    SD = m_record.open(runtime(), name(), Save);
    if (SD && SD->activityData) activityData = SD->activityData;
    Data = runtime().findComponent<UnscrambleData>(rt::Inactive::Include);
    // DisableObjects overwrites the padding of solved words, so the template's value is kept here
    // for ResetSentences to put back.
    if (wordPrefab)
        if (auto* g = wordPrefab->get<rt::LayoutGroup>()) wordSpaceH = int(g->padding.right);
    MainManager::setUp();
    if (!Data) return rt::logError(name(), ": no UnscrambleData in the scene; nothing to unscramble");
    if (!sentencePrefab || !wordPrefab || !mainContainer)
        return rt::logError(name(), ": the sentence template, word template or container is missing");
    CreateSentences();
    // Restoring must come before shuffling. Shuffle skips solved sentences, so their words stay in
    // the order CreateSentences made them, which is the solution.
    LoadActivity();
    for (auto& s : ActivityObjects)
        if (s) Shuffle(*s);
    handOverPages();
}

void Unscramble::handOverPages() {
    if (SwitchPanel* pager = switchPanel()) {
        // The pages go to the pager first; only then is the colour event sent, and only for an
        // activity that was already checked.
        pager->Init(ActivityObjects);
        if (activityData && activityData->isChecked) EventManager::Instance().Dispatch(ColorKnobEvent{});
    } else if (SD && !SD->templateName.empty()) {
        // The pager lives in the template scene, which loads after this one.
        startRoutine(waitForPager());
    }
}

rt::Routine Unscramble::waitForPager() {
    // The pager comes with the template scene: wait for its load to end, not for a number of frames.
    co_await rt::until([this] { return switchPanel() || !SD || !SD->templatePending(); });
    // The wait also ends when the template has loaded without bringing a pager, hence the second
    // look. With a pager present, handOverPages takes its first branch and starts no further wait.
    if (!switchPanel()) {
        rt::logError(name(), ": no pager appeared; every sentence stays on screen");
        co_return;
    }
    handOverPages();
}

void Unscramble::onDestroyed() {
    // rebuildSave only changes Save in memory; this is the step that passes it to the record.
    m_record.store(Save);
}

void Unscramble::LoadActivity() {
    if (!Save.sentences.empty()) {
        if (Save.sentences.size() != ActivityObjects.size())
            rt::logWarning(name(), ": the saved record holds ", Save.sentences.size(), " sentences for ",
                           ActivityObjects.size(), "; sentences it does not reach start unsolved");
        for (auto& s : ActivityObjects)
            if (s) LoadSentencesSave(*s);
    }
    // Runs without a save as well, since DisableObjects also does the layout pass for unsolved
    // sentences.
    for (auto& s : ActivityObjects)
        if (s) DisableObjects(*s);
}

void Unscramble::OnCheck(CheckEvent&) {
    // Counting restarts because sentences solved earlier are counted again: two solved before and
    // one now give 3, where adding to the old score would give 5.
    activityData->score = 0;
    for (auto& s : ActivityObjects)
        if (s) CheckIfCorrect(*s);
    for (auto& s : ActivityObjects)
        if (s) DisableObjects(*s);
    rebuildSave();
}

// Entries follow the order of ActivityObjects because loading matches them by position. OnCheck
// and OnRestart call this last, when the flags have settled.
void Unscramble::rebuildSave() {
    Save.sentences.clear();
    for (auto& s : ActivityObjects)
        if (s) SaveSentences(*s);
}

// Gives -1 for a node that is not listed. The loading methods cast that to size_t, which makes it
// larger than any list size, so their range test turns it away.
int Unscramble::indexOf(const rt::Node& sentence) const {
    for (size_t i = 0; i < ActivityObjects.size(); ++i)
        if (ActivityObjects[i].get() == &sentence) return int(i);
    return -1;
}

bool Unscramble::keepsCase(int index) const {
    return Data && contains(Data->nonCapitalized, index);
}

SentenceTokens Unscramble::tokensOf(int index) const {
    // An index out of range still yields one empty token, so callers can take tokens.front()
    // without testing for an empty list.
    if (!Data || index < 0 || index >= int(Data->listOfSentences.size())) return splitSentence({}, true);
    return splitSentence(Data->listOfSentences[size_t(index)], keepsCase(index));
}

rt::Node* Unscramble::makeWord(const std::string& token, rt::Node& parent) {
    rt::Node& word = rt::instantiate(*wordPrefab, &parent);
    if (rt::Text* t = textOf(&word)) t->setText(token);
    return &word;
}

// Shuffles the row until its joined text no longer reads as the solution, giving up after
// kShuffleTries attempts. `kind` and `solution` must match: a row holding its ending needs the
// solution with the ending, a pool needs the words alone. Some sentences can't be scrambled:
// "Go|." has one word, so each attempt gives "go.", which reads as "Go.", and the row is shown as
// it is with a warning.
void Unscramble::swapWords(rt::Node& row, const std::string& solution, Row kind, int index) {
    int n = row.childCount();
    for (int attempt = 0; attempt < kShuffleTries; ++attempt) {
        for (int i = 0; i < n; ++i)
            row.child(i)->setSiblingIndex(rt::random::range(0, n));
        if (kind == Row::WordsThenEnding) {
            // The nodes without a Word are gathered before any is moved, since moving one inside
            // the loop would shift the indexes still to be visited.
            std::vector<rt::Node*> rest;
            for (int i = 0; i < n; ++i)
                if (!row.child(i)->get<Word>()) rest.push_back(row.child(i));
            for (rt::Node* r : rest)
                r->setAsLastSibling();
        }
        // Texts are compared, not nodes, so swapping two equal words doesn't count as a new order.
        if (!readsAsSolution(joined(row), solution)) return rt::rebuildLayoutImmediate(row);
    }
    rt::logWarning(name(), ": sentence ", index + 1, " reads as its solution in every order tried (",
                   kShuffleTries, "); it is shown as it stands");
    rt::rebuildLayoutImmediate(row);
}

// --- the drag variant ---

void Unscramble::CreateSentences() {
    for (size_t i = 0; i < Data->listOfSentences.size(); ++i) {
        rt::Node& sentence = rt::instantiate(*sentencePrefab, mainContainer.get());
        sentence.setName("Sentence" + std::to_string(i + 1));
        SentenceTokens tokens = splitSentence(Data->listOfSentences[i], keepsCase(int(i)));
        // No words have been added yet, so the first child is still the template's ending. A fault
        // in the template would show in each copy, so it is logged for the first one only.
        if (rt::Text* t = textOf(sentence.firstChild()))
            t->setText(tokens.ending);
        else if (i == 0)
            rt::logError(name(),
                         ": the sentence template has no ending element with a text; endings are lost");
        for (size_t k = 0; k < tokens.words.size(); ++k)
            makeWord(tokens.words[k], sentence)->setName("Word" + std::to_string(k + 1));
        auto* sc = sentence.get<lib::Sentence>();
        if (!sc) {
            if (i == 0)
                rt::logError(name(), ": the sentence template has no lib::Sentence; each copy gets one");
            sc = &sentence.add<lib::Sentence>();
        }
        // The ending is part of this text because CheckIfCorrect joins the whole row, ending
        // included.
        sc->stringText = tokens.solution;
        ActivityObjects.emplace_back(&sentence);
    }
    for (auto& s : ActivityObjects) {
        // The ending came with the template and so stands before the words; it is moved behind
        // them here to make the row read as the solution.
        std::vector<rt::Node*> rest;
        for (int i = 0; i < s->childCount(); ++i)
            if (!s->child(i)->get<Word>()) rest.push_back(s->child(i));
        for (rt::Node* r : rest)
            r->setAsLastSibling();
        rt::rebuildLayoutImmediate(*s);
    }
}

void Unscramble::LoadSentencesSave(rt::Node& sentence) {
    auto* sc = sentence.get<lib::Sentence>();
    size_t i = size_t(indexOf(sentence));
    if (!sc || i >= Save.sentences.size()) return;
    // Only the flag is restored, by position; the word order isn't saved, because a solved row is
    // simply left in the order it was created.
    sc->isCorrect = Save.sentences[i].isCorrect;
    if (sc->isCorrect) markCorrect(sentence);
}

void Unscramble::SaveSentences(rt::Node& sentence) {
    auto* sc = sentence.get<lib::Sentence>();
    if (sc) Save.sentences.push_back({sc->stringText, sc->isCorrect});
}

void Unscramble::CheckIfCorrect(rt::Node& sentence) {
    auto* sc = sentence.get<lib::Sentence>();
    if (!sc) return;
    // A solved sentence stays solved without a new comparison. That matters when the case is kept:
    // with the solution "the cat." DisableObjects may show "The cat.", which would no longer
    // match.
    if (!sc->isCorrect && !readsAsSolution(joined(sentence), sc->stringText)) return;
    sc->isCorrect = true;
    markCorrect(sentence);
    activityData->score += 1;
}

void Unscramble::DisableObjects(rt::Node& sentence) {
    auto* sc = sentence.get<lib::Sentence>();
    // An unsolved sentence keeps its tiles and only gets its layout rebuilt.
    if (!sc || !sc->isCorrect) return rt::rebuildLayoutImmediate(sentence);
    if (auto* row = sentence.get<rt::HorizontalOrVerticalLayoutGroup>()) row->spacing = 0;
    for (int i = 0; i < sentence.childCount(); ++i) {
        rt::Node& child = *sentence.child(i);
        if (Word* w = child.get<Word>()) {
            w->setEnabled(false);
            ExtensionManager::SetAlpha(child, 0);
            showAsTile(child, false, w->tileMinWidth);
        }
        setPadding(child, 7, 7);
    }
    // Must follow the loop, which gives every child 7 on both sides and would overwrite the -5.
    if (rt::Node* last = sentence.lastChild()) setLeftPadding(*last, -5); // the ending closes up
    // Without the extra component, "the cat." becomes "The cat." but "x = 2." keeps its small x.
    // With it, "the cat." stays as it is, and "x = 2." gets a capital only if its index is listed.
    bool extra = Data && Data->get<UnscrambleDataExtra>();
    bool equation = sc->stringText.find(" = ") != std::string::npos;
    if ((!extra && !equation) ||
        (extra && equation &&
         contains(Data->get<UnscrambleDataExtra>()->capitalizeAnyway, indexOf(sentence))))
        setFirstText(sentence.firstChild(), ExtensionManager::UppercaseFirst);
    rt::rebuildLayoutImmediate(sentence);
}

void Unscramble::ResetSentences(rt::Node& sentence) {
    int index = indexOf(sentence);
    SentenceTokens tokens = tokensOf(index);
    // Takes back the capital DisableObjects may have set. It has to happen before the shuffle,
    // while the capitalised word is still the first child; an unsolved row starting with "the "
    // doesn't equal "The " and is left alone.
    if (!keepsCase(index) && textString(sentence.firstChild()) == tokens.tokens.front())
        setFirstText(sentence.firstChild(), ExtensionManager::LowercaseFirst);
    // From here on the solved look is undone: spacing goes from 0 back to 7, words get their tile,
    // alpha and template padding again, and the ending returns to 15 on both sides.
    if (auto* row = sentence.get<rt::HorizontalOrVerticalLayoutGroup>()) row->spacing = 7;
    if (auto* sc = sentence.get<lib::Sentence>()) sc->isCorrect = false;
    for (int i = 0; i < sentence.childCount(); ++i) {
        rt::Node& child = *sentence.child(i);
        if (Word* w = child.get<Word>()) {
            w->setEnabled(true);
            ExtensionManager::SetAlpha(child, 1);
            showAsTile(child, true, w->tileMinWidth);
            setPadding(child, float(wordSpaceH), float(wordSpaceH));
        } else {
            setPadding(child, 15, 15);
        }
    }
    rt::rebuildLayoutImmediate(sentence);
}

void Unscramble::Shuffle(rt::Node& sentence) {
    auto* sc = sentence.get<lib::Sentence>();
    if (!sc || sc->isCorrect) return;
    swapWords(sentence, sc->stringText, Row::WordsThenEnding, indexOf(sentence));
}

void Unscramble::OnRestart(RestartEvent&) {
    // Every flag is cleared before the shuffle, which would otherwise pass over the solved
    // sentences.
    for (auto& s : ActivityObjects)
        if (s) ResetSentences(*s);
    for (auto& s : ActivityObjects)
        if (s) Shuffle(*s);
    rebuildSave();
}

// --- the click variant ---

SentenceClick* UnscrambleClick::poolSentence(rt::Node& sentence) const {
    // In this variant the sentence's text and flag live on the pool node, not on the sentence's
    // root, so null means there is no state to work with.
    rt::Node* p = pool(sentence);
    return p ? p->get<SentenceClick>() : nullptr;
}

void UnscrambleClick::CreateSentences() {
    for (size_t i = 0; i < Data->listOfSentences.size(); ++i) {
        rt::Node& sentence = rt::instantiate(*sentencePrefab, mainContainer.get(), 0);
        sentence.setName("Sentence" + std::to_string(i + 1));
        rt::Node* line = answerLine(sentence);
        SentenceClick* sc = poolSentence(sentence);
        // A copy lacking one of these parts is destroyed and never listed, so it doesn't become a
        // page.
        if (!line || !sc || !removeButton(sentence)) {
            rt::logError(name(), ": the sentence template lacks its answer line, pool or remove button");
            sentence.destroy();
            continue;
        }
        rt::Node& words = sc->node();
        SentenceTokens tokens = splitSentence(Data->listOfSentences[i], keepsCase(int(i)));
        if (rt::Text* t = textOf(line->lastChild())) t->setText(tokens.ending);
        sc->stringText = tokens.wordSolution; // the click variant judges the words alone
        for (size_t k = 0; k < tokens.words.size(); ++k) {
            rt::Node* word = makeWord(tokens.words[k], words);
            word->setName("Word" + std::to_string(k + 1));
            if (auto* wc = word->get<WordClick>()) {
                // SetWordsBack relies on this reference to return a word from the answer line to
                // its own pool.
                wc->sentenceParent = rt::Ref<rt::Node>(&words);
                if (auto* img = word->get<rt::Image>()) wc->wordColor = img->color;
            }
        }
        if (rt::Node* ending = line->lastChild()) rt::rebuildLayoutImmediate(*ending);
        ActivityObjects.emplace_back(&sentence);
    }
    rt::rebuildLayoutImmediate(*mainContainer);
}

void UnscrambleClick::LoadSentencesSave(rt::Node& sentence) {
    SentenceClick* sc = poolSentence(sentence);
    size_t i = size_t(indexOf(sentence));
    if (!sc || i >= Save.sentences.size()) return;
    sc->isCorrect = Save.sentences[i].isCorrect;
    if (sc->isCorrect) markCorrect(sentence);
}

void UnscrambleClick::SaveSentences(rt::Node& sentence) {
    if (SentenceClick* sc = poolSentence(sentence)) Save.sentences.push_back({sc->stringText, sc->isCorrect});
}

void UnscrambleClick::CheckIfCorrect(rt::Node& sentence) {
    SentenceClick* sc = poolSentence(sentence);
    rt::Node* line = answerLine(sentence);
    if (!sc || !line) return;
    // Words still in the pool are missing from the joined line, so a half-written answer fails.
    // The ending is left out on both sides of the comparison.
    if (!sc->isCorrect && !readsAsSolution(joinedWords(*line), sc->stringText)) return;
    sc->isCorrect = true;
    markCorrect(sentence);
    activityData->score += 1;
}

void UnscrambleClick::DisableObjects(rt::Node& sentence) {
    SentenceClick* sc = poolSentence(sentence);
    rt::Node* line = answerLine(sentence);
    if (!sc || !line) return;
    if (!sc->isCorrect) {
        rt::rebuildLayoutImmediate(*line);
        return rt::rebuildLayoutImmediate(sc->node());
    }
    // A sentence restored from the save still has its words in the pool, in solution order.
    rt::Node& words = sc->node();
    // Moving a word out shrinks the pool, so child 0 is the next word each time and the order is
    // kept. When the player has written all the words, the loop has nothing to do.
    while (words.childCount() > 0) {
        rt::Node* word = words.child(0);
        word->setParent(line, rt::KeepWorld::Yes);
        styleWord(*word, Place::AnswerLine, 7);
    }
    // The panel, the button and its RemoveWord are switched off together; EnableObjects has to
    // switch the same three back on.
    if (auto* panel = line->get<WritePanel>()) panel->setEnabled(false);
    if (rt::Node* button = removeButton(sentence)) {
        if (auto* b = button->get<rt::Button>()) b->setInteractable(false);
        if (auto* r = button->get<RemoveWord>()) r->setEnabled(false);
    }
    if (rt::Node* last = line->lastChild()) setLeftPadding(*last, -5);
    // The capital is set for every solved sentence here, with no exception for equations as in the
    // drag variant.
    setFirstText(line->firstChild(), ExtensionManager::UppercaseFirst);
    rt::rebuildLayoutImmediate(*line);
    rt::rebuildLayoutImmediate(*mainContainer);
}

void UnscrambleClick::WordToReset(rt::Node& sentence) {
    rt::Node* line = answerLine(sentence);
    if (!line) return;
    int index = indexOf(sentence);
    // The capital has to go while the word still leads the line; once the words are back in the
    // pool, nothing tells which one was capitalised.
    if (!keepsCase(index) && textString(line->firstChild()) == tokensOf(index).tokens.front())
        setFirstText(line->firstChild(), ExtensionManager::LowercaseFirst);
    // The children are only listed here and moved later by SetWordsBack, because reparenting them
    // in this loop would make it skip some.
    for (int i = 0; i < line->childCount(); ++i)
        ObjectsToReset.emplace_back(line->child(i));
    if (rt::Node* last = line->lastChild()) setLeftPadding(*last, 10);
    rt::rebuildLayoutImmediate(*line);
}

void UnscrambleClick::SetWordsBack() {
    for (auto& r : ObjectsToReset) {
        // The ending was listed along with the words, but it has no WordClick and therefore stays
        // in its line.
        auto* wc = r ? r->get<WordClick>() : nullptr;
        if (wc && wc->sentenceParent) r->setParent(wc->sentenceParent.get(), rt::KeepWorld::No);
    }
}

void UnscrambleClick::ResetSentences(rt::Node& sentence) {
    SentenceClick* sc = poolSentence(sentence);
    if (!sc) return;
    sc->isCorrect = false;
    rt::Node& words = sc->node();
    // Only words in the pool are restyled, so SetWordsBack must have run before.
    for (int i = 0; i < words.childCount(); ++i)
        styleWord(*words.child(i), Place::Pool, float(wordSpaceH));
    rt::rebuildLayoutImmediate(words);
}

void UnscrambleClick::EnableObjects(rt::Node& sentence) {
    if (rt::Node* line = answerLine(sentence))
        if (auto* panel = line->get<WritePanel>()) panel->setEnabled(true);
    if (rt::Node* button = removeButton(sentence)) {
        if (auto* b = button->get<rt::Button>()) b->setInteractable(true);
        if (auto* r = button->get<RemoveWord>()) r->setEnabled(true);
    }
}

void UnscrambleClick::Shuffle(rt::Node& sentence) {
    SentenceClick* sc = poolSentence(sentence);
    if (!sc || sc->isCorrect) return;
    // The pool is compared with the words' solution, so all words must be back in it by now.
    swapWords(sc->node(), sc->stringText, Row::WordsOnly, indexOf(sentence));
}

void UnscrambleClick::OnRestart(RestartEvent&) {
    // The list is emptied so that words from an earlier restart aren't handled again. Each loop
    // then finishes for all sentences before the next begins: list the words, return them, restyle
    // them and clear the flags, switch the controls on, shuffle. Shuffling comes last because it
    // needs full pools and cleared flags. Unsolved sentences go through the same steps, so
    // half-written lines are emptied too.
    ObjectsToReset.clear();
    for (auto& s : ActivityObjects)
        if (s) WordToReset(*s);
    SetWordsBack();
    for (auto& s : ActivityObjects)
        if (s) ResetSentences(*s);
    for (auto& s : ActivityObjects)
        if (s) EnableObjects(*s);
    for (auto& s : ActivityObjects)
        if (s) Shuffle(*s);
    rebuildSave();
}

// Each string is the name its type is registered under, so it must differ from those of other
// activities.
void registerUnscrambleComponents() {
    rt::registerComponent<Unscramble>("Unscramble");
    rt::registerComponent<UnscrambleClick>("UnscrambleClick");
    rt::registerComponent<UnscrambleData>("UnscrambleData");
    rt::registerComponent<UnscrambleDataExtra>("UnscrambleDataExtra");
    // Under its namespace: the tick-or-cross activity has an unrelated Sentence of its own.
    rt::registerComponent<lib::Sentence>("lib::Sentence");
    rt::registerComponent<SentenceClick>("SentenceClick");
    rt::registerComponent<Word>("Word");
    rt::registerComponent<WordClick>("WordClick");
    rt::registerComponent<WritePanel>("WritePanel");
    rt::registerComponent<RemoveWord>("RemoveWord");
}
