/*
 * Builds the rows of a lesson's words and phrases, shows them under two tabs, and plays them
 * singly or one after another. All rows sit in one list, words first and then phrases, and a row's
 * index there also selects its heard flag and its place in the example panel. Play-all is a queue
 * whose head is the current row: playing a row starts a timed wait, and the end of that wait marks
 * the row heard, drops the head and looks for the next. Stopping a row cancels its wait, so each
 * action that interrupts playback does this first. The heard flags and favourites are loaded at
 * start and stored when the component is destroyed.
 */
#include "vocabulary/words/AddWords.h"

#include <algorithm>
#include <cmath>

#include "content/saveload/SaveLoadManager.h"
#include "core/storage/StorageRecords.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/UiSystem.h"
#include "settings/main/MainSettings.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/data/VocabularyFile.h"
#include "vocabulary/words/PlayOneWord.h"

rt::Ref<AddWords> AddWords::s_instance;

// The entry pointer refers to the lesson that loadLesson is walking through, and it is used only
// while makeRow runs.
struct RowData {
    const vocab::VocabEntry* entry;
    std::string number;
};

namespace {

void setActive(const rt::Ref<rt::Button>& b, bool on) {
    if (b) b->node().setActive(on);
}
void setInteractable(const rt::Ref<rt::Button>& b, bool on) {
    if (b) b->setInteractable(on);
}
void setText(const rt::Ref<rt::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}

} // namespace

// ---- start and loading ----

std::string AddWords::lessonID() const {
    // A LessonNumber set on the component wins over the lesson of the save manager. With neither
    // the id is empty. The same id selects the word list and keys the favourites.
    if (!LessonNumber.empty()) return LessonNumber;
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves ? saves->lessonID : std::string();
}

void AddWords::onCreated() {
    s_instance = this;
}

void AddWords::onDestroyed() {
    // Cancels the pending wait first, so that no completion runs after the flags have been copied
    // into the record.
    stopPlayingRow();
    Save.hasPlayedList = hasPlayedList;
    m_record.store(Save);
    favouriteSave.store();
    // Another instance may have registered itself in onCreated by now, and its registration must
    // survive this one's end.
    if (s_instance.get() == this) s_instance = nullptr;
}

void AddWords::onStart() {
    SD = m_record.open(runtime(), "AddWords", Save);
    if (SD) activityData = SD->activityData;
    favouriteSave.load();
    // Held aside until loadLesson has filled AllWords, because only then can the number of flags
    // be compared with the number of entries.
    std::vector<bool> stored = Save.hasPlayedList;
    if (examplePopUp) examplePopUp->setActive(false);
    if (notice) notice->node().setActive(false);

    if (wordsBtn) wordsBtn->onClick.add([this] { tabTapped(true); }, this);
    if (phrasesBtn) phrasesBtn->onClick.add([this] { tabTapped(false); }, this);
    if (spellingTrapsBtn) spellingTrapsBtn->onClick.add([this] { ShowSpellingTraps(); }, this);
    loadLesson();
    // Opens the first tab that has rows: words, else phrases. With neither, no tab is opened.
    if (!Words.empty())
        ShowWords();
    else if (!Phrases.empty())
        ShowPhrases();

    if (examplePopup* p = panel()) {
        // The panel's parts are references of different types, hence the generic parameter. Each
        // click is attached to the Button on the part's node, and a part without one is skipped.
        auto bind = [&](auto& ref, void (AddWords::*handler)()) {
            if (!ref) return;
            if (auto* b = ref->node().template get<rt::Button>())
                b->onClick.add([this, handler] { (this->*handler)(); }, this);
        };
        bind(p->favouriteBtn, &AddWords::OnPopUpFavouriteClick);
        bind(p->playBtn, &AddWords::OnPopUpPlayClick);
        bind(p->nextWord, &AddWords::OnPopUpNextWordClick);
        bind(p->previousWord, &AddWords::OnPopUpPreviousWordClick);
        if (p->closeBtn)
            p->closeBtn->onClick.add(
                [this] {
                    if (examplePopUp) examplePopUp->setActive(false);
                },
                this);
    }

    // A stored list from an older word list cannot be trusted index by index: that round starts afresh.
    if (!stored.empty() && stored.size() != AllWords.size()) {
        rt::logWarning("AddWords: the stored list of heard entries has ", stored.size(), " flags for ",
                       AllWords.size(), " entries of ", lessonID(), "; it starts afresh");
        stored.clear();
    }
    // From here on there is one flag per entry, in the order of AllWords. Until this line the list
    // has not been filled from the record.
    hasPlayedList = stored.empty() ? std::vector<bool>(AllWords.size(), false) : stored;
    EmptyPlayAllList();
}

WordContainer* AddWords::makeRow(const RowData& data) {
    rt::Node* prefab = rowTemplate.get();
    if (!prefab) return rt::logError("AddWords: no row template"), nullptr;
    rt::Node& node = rt::instantiate(*prefab, &this->node());
    // The node's name is the entry's key, which playRow later uses to find the recording. Renaming
    // a row would silence it.
    node.setName(data.entry->key);
    // Rows start hidden, and ActivateCurrentListWords shows those of the chosen tab.
    node.setActive(false);
    auto* row = node.findInChildren<WordContainer>(rt::Inactive::Include);
    if (!row) return rt::logError("AddWords: the row template has no WordContainer"), nullptr;
    setText(row->wordNumber, data.number);
    setText(row->wordEnglish, data.entry->english);
    setText(row->wordGreek, data.entry->greek);
    row->exampleText = data.entry->example;
    row->spellingTrapIndexes = vocab::splitTrapIndexes(data.entry->spellingTrapIndexes);
    if (row->highlight) row->highlight->node().setActive(false);
    row->isFavourite = favouriteSave.has(lessonID(), data.entry->english);
    if (row->favourite) row->favourite->sprite = row->isFavourite ? favouriteOn : favouriteOff;
    // Rows are appended in creation order. loadLesson makes all words before the first phrase, and
    // showPanelFor relies on that to tell them apart by index.
    AllWords.push_back(row);
    if (!row->spellingTrapIndexes.empty()) SpellingTraps.push_back(row);
    return row;
}

// An unreadable file shows the notice and disables both tabs. A readable file without this lesson
// is only logged, and no rows are made.
void AddWords::loadLesson() {
    std::string path = vocab::vocabularyPath(wordlistXMLLoadPath, vocab::settingsDataFolder());
    auto file = vocab::VocabularyFile::read(path);
    if (!file) {
        rt::logError("AddWords: ", file.error());
        if (notice) {
            notice->setText(vocab::kUnreadableNotice);
            notice->node().setActive(true);
        }
        setInteractable(wordsBtn, false);
        setInteractable(phrasesBtn, false);
        return;
    }
    const vocab::VocabLesson* lesson = file.value().lesson(lessonID());
    if (!lesson) return rt::logWarning("AddWords: ", path, " has no lesson ", lessonID());
    for (auto& w : lesson->words)
        if (WordContainer* row = makeRow({&w, std::to_string(w.number) + "."})) Words.push_back(row);
    setInteractable(wordsBtn, !Words.empty());
    // Words and phrases are measured separately, so each tab gets its own column widths.
    SetWordPositions(Words);
    for (auto& p : lesson->phrases)
        if (WordContainer* row = makeRow({&p, "•"})) Phrases.push_back(row);
    setInteractable(phrasesBtn, !Phrases.empty());
    if (!Phrases.empty() && phrasesBtn)
        if (auto* label = phrasesBtn->node().findInChildren<rt::Text>(rt::Inactive::Include))
            label->setText(Phrases.size() == 1 ? "Phrase" : "Phrases");
    SetWordPositions(Phrases);
}

// Compares identity, not text, so two rows with the same wording stay distinct. Returns -1 for a
// row that is not in the list.
int AddWords::indexOf(const WordContainer* row) const {
    for (size_t i = 0; i < AllWords.size(); ++i)
        if (AllWords[i].get() == row) return int(i);
    return -1;
}

rt::AudioSource* AddWords::audioSource() const {
    return node().findInParents<rt::AudioSource>();
}

// ---- tabs and layout ----

void AddWords::EnablePreviousClickedButton() {
    setInteractable(currentButtonClicked, true);
}

void AddWords::ShowWords() {
    // Must come before currentButtonClicked changes, or the button of the tab being left would
    // stay disabled. The open tab's own button is disabled, so it cannot be tapped again.
    EnablePreviousClickedButton();
    currentButtonClicked = wordsBtn;
    setInteractable(wordsBtn, false);
    CurrentActiveList = Words;
    ActivateCurrentListWords();
}

void AddWords::ShowPhrases() {
    EnablePreviousClickedButton();
    currentButtonClicked = phrasesBtn;
    setInteractable(phrasesBtn, false);
    CurrentActiveList = Phrases;
    ActivateCurrentListWords();
    // Reached when play-all runs out of words as well as when the tab is tapped during play-all.
    // In both cases the queue becomes the phrases, from the first.
    if (playAllClicked) {
        // The phrase rows were hidden until now: their places come from the layout.
        if (rt::UiSystem* ui = rt::UiSystem::current()) ui->updateCanvases();
        PlayAllList = Phrases;
        FindNextWordToPlay();
    }
}

void AddWords::tabTapped(bool words) {
    // Paused, the learner has left play-all: the other tab opens at rest. Playing, play-all goes on over
    // the tab chosen, from its first row (the phrases tab does so itself).
    if (m_paused) {
        m_paused = false;
        playAllClicked = false;
    }
    // ShowPhrases restarts the queue by itself, because FindNextWordToPlay also enters it. For the
    // words tab the restart is done below.
    if (!words) return ShowPhrases();
    ShowWords();
    if (!playAllClicked) return;
    if (rt::UiSystem* ui = rt::UiSystem::current()) ui->updateCanvases();
    PlayAllList = Words;
    FindNextWordToPlay();
}

// Sizes both columns to their widest text, within limits. Say the widest English text is 300 and
// space is 50: Greek may take up to 1000 - 300 - 50 = 650, the English box becomes 350 wide, and
// the Greek column starts 350 to the right of the English one. If the widest Greek text is 400,
// its box is 430 wide. The Greek limit is a member that each call overwrites, so it reflects the
// list measured last.
void AddWords::SetWordPositions(const std::vector<rt::Ref<WordContainer>>& list) {
    float e = 0, g = 0;
    for (auto& r : list)
        if (r && r->wordEnglish) e = std::max(e, r->wordEnglish->preferredWidth());
    e = std::min(e, maxAvailableWidthForEnglish);
    maxAvailableWidthForGreek = 1000 - e - space;
    for (auto& r : list)
        if (r && r->wordGreek) g = std::max(g, r->wordGreek->preferredWidth());
    g = std::min(g, maxAvailableWidthForGreek);
    for (auto& r : list) {
        if (!r) continue;
        if (rt::Text* en = r->wordEnglish.get()) {
            rt::Node& n = en->node();
            n.setSize({e + space, n.size().y});
            if (rt::Text* gr = r->wordGreek.get()) {
                // The Greek column starts where the English one ends.
                rt::Node& gn = gr->node();
                gn.setSize({g + 30, gn.size().y});
                rt::Vec3 p = gn.localPosition();
                p.x = n.localPosition().x + e + space;
                gn.setLocalPosition(p);
            }
        }
    }
}

void AddWords::scrollToTop() {
    rt::Node* parent = node().parent();
    // A normalized position of 1 is the top of the content and 0 the bottom.
    if (auto* sv = parent ? parent->findInParents<rt::ScrollView>() : nullptr)
        sv->setVerticalNormalizedPosition(1);
}

void AddWords::SetSpellingTrapsBtnState() {
    setInteractable(spellingTrapsBtn, !SpellingTraps.empty());
}

void AddWords::ShowSpellingTraps() {
    if (SpellingTraps.empty() || !spellingTrapsPanel) return;
    // Play-all ends here: back on a tab, its buttons are at rest.
    m_paused = false;
    // Clears the queue and the play-all flag, so the next tab opened does not carry on playing.
    StopAllPlayingSounds();
    if (examplePopUp) examplePopUp->setActive(false);
    EnablePreviousClickedButton();
    // Recording the traps button as the current one lets the next tab enable it again. The panel
    // itself is hidden by ActivateCurrentListWords.
    currentButtonClicked = spellingTrapsBtn;
    setInteractable(spellingTrapsBtn, false);
    spellingTrapsPanel->setActive(true);
}

void AddWords::ActivateCurrentListWords() {
    scrollToTop();
    if (spellingTrapsPanel) spellingTrapsPanel->setActive(false);
    SetSpellingTrapsBtnState();
    if (rightButtonsPanel) rightButtonsPanel->setActive(true);
    stopPlayingRow();
    // While play-all runs, its queue and buttons are left alone, because the code that switched
    // the tab refills the queue. Otherwise the queue is emptied, so rows of the previous tab
    // cannot be resumed.
    if (!playAllClicked) EmptyPlayAllList();
    // The rows of both tabs are children of this node, so all are hidden before those of the
    // current list are shown.
    for (int i = 0; i < node().childCount(); ++i)
        node().child(i)->setActive(false);
    for (auto& r : CurrentActiveList)
        if (r) r->node().setActive(true);
}

// ---- example panel ----

examplePopup* AddWords::panel() const {
    return examplePopUp ? examplePopUp->get<examplePopup>() : nullptr;
}

void AddWords::ShowPopUp(WordContainer& currentWordClicked) {
    stopPlayingRow();
    // Cleared before showPanelFor, which may switch tabs: with the flag still set, ShowPhrases
    // would start playing its rows.
    playAllClicked = false;
    EmptyPlayAllList();
    int index = indexOf(&currentWordClicked);
    if (index < 0) return;
    showPanelFor(index);
}

// The index must lie within AllWords; the callers check this. With 30 words and 5 phrases, index
// 29 is the last word and 30 the first phrase, so stepping from 29 to 30 also switches the tab
// behind the panel. The previous button is disabled at 0 and the next button at 34.
void AddWords::showPanelFor(int index) {
    currentShowingExampleIndex = index;
    bool isWord = index < int(Words.size());
    if (isWord && currentButtonClicked.get() != wordsBtn.get()) ShowWords();
    if (!isWord && currentButtonClicked.get() != phrasesBtn.get()) ShowPhrases();
    examplePopup* p = panel();
    if (!p) return;
    setInteractable(p->previousWord, index != 0);
    setInteractable(p->nextWord, index != int(AllWords.size()) - 1);
    examplePopUp->setActive(true);
    WordContainer* row = AllWords[size_t(index)].get();
    if (!row) return;
    setText(p->number, row->wordNumber ? row->wordNumber->text : "");
    setText(p->EnglishText, row->wordEnglish ? row->wordEnglish->text : "");
    setText(p->GreekText, row->wordGreek ? row->wordGreek->text : "");
    setText(p->exampleText, row->exampleText);
    if (p->favouriteBtn) p->favouriteBtn->sprite = row->isFavourite ? favouriteOn : favouriteOff;
}

void AddWords::OnPopUpFavouriteClick() {
    examplePopup* p = panel();
    if (!p || currentShowingExampleIndex < 0) return;
    WordContainer* row = AllWords[size_t(currentShowingExampleIndex)].get();
    if (!row) return;
    // The sprite is chosen before the flag flips in the call below, so the choice is reversed
    // here: a row that is a favourite now gets the off sprite.
    if (p->favouriteBtn) p->favouriteBtn->sprite = row->isFavourite ? favouriteOff : favouriteOn;
    ChangeVocabularyFavouriteValue(*row);
}

void AddWords::OnPopUpPlayClick() {
    if (currentShowingExampleIndex < 0) return;
    // Presses the row's own play button instead of playing the sound here, so the panel and the
    // row share one path.
    if (WordContainer* row = AllWords[size_t(currentShowingExampleIndex)].get())
        if (row->wordEnglish)
            if (auto* play = row->wordEnglish->node().get<PlayOneWord>()) play->clickFromCode();
}

void AddWords::OnPopUpNextWordClick() {
    if (currentShowingExampleIndex + 1 >= int(AllWords.size())) return;
    stopPlayingRow();
    showPanelFor(currentShowingExampleIndex + 1);
}

// An index of 0 or less stops here, which covers both the first entry and no entry shown.
void AddWords::OnPopUpPreviousWordClick() {
    if (currentShowingExampleIndex <= 0) return;
    stopPlayingRow();
    showPanelFor(currentShowingExampleIndex - 1);
}

// ---- favourites ----

void AddWords::ChangeVocabularyFavouriteValue(WordContainer& row) {
    // A favourite is identified by lesson and English text, the same pair makeRow looks up when it
    // sets a row's star. Changing either wording or id loses the match.
    std::string english = row.wordEnglish ? row.wordEnglish->text : "";
    std::string lesson = lessonID();
    if (!row.isFavourite) {
        row.isFavourite = true;
        favouriteSave.add(lesson, english);
    } else {
        row.isFavourite = false;
        favouriteSave.remove(lesson, english);
    }
    if (row.favourite) row.favourite->sprite = row.isFavourite ? favouriteOn : favouriteOff;
}

void AddWords::ChangeIsFavouriteOn() {
    if (MainSettings* s = MainSettings::Instance()) s->favouriteIsOn = true;
}

// ---- play-all ----

void AddWords::playRow(WordContainer& row) {
    // Ends the row before it, with its sound, highlight and wait, so that two waits never run side
    // by side.
    stopPlayingRow();
    rt::AudioClipPtr clip;
    if (FindAndPlayClip* clips = FindAndPlayClip::Instance())
        clip = clips->PlayCurrentSound(row.node().name());
    rt::AudioSource* source = audioSource();
    if (source && clip) {
        source->setClip(clip);
        source->play();
    }
    m_playing = &row;
    if (rt::Image* bar = row.highlight.get()) {
        // The bar starts 5 units left of the English text and takes the row's height, so it is
        // placed anew for each row played.
        float x = row.wordEnglish ? row.wordEnglish->node().localPosition().x : 0;
        bar->node().setLocalPosition({x - 5, 0, 0});
        bar->node().setSize({1340, row.node().size().y});
        bar->node().setActive(true);
    }
    // A row without a recording still stays highlighted for a short fixed time, and play-all then
    // moves on instead of getting stuck on it.
    double seconds = clip ? clip->length() : kSilentEntrySeconds;
    if (!clip) rt::logWarning("AddWords: ", row.node().name(), " has no recording");
    // The handle is kept so that stopPlayingRow can cancel the wait.
    m_wait = startRoutine(completionWait(&row, seconds));
}

// Takes a Ref rather than a plain reference because the row may be gone when the wait ends; it is
// checked again before use.
rt::Routine AddWords::completionWait(rt::Ref<WordContainer> row, double seconds) {
    co_await rt::seconds(float(seconds));
    // Forgotten first, because FindNextWordToPlay calls stopPlayingRow, which would otherwise stop
    // this very routine while it is still running.
    m_wait = {};
    RemoveCurrentPlayedSoundFromList();
    if (WordContainer* r = row.get()) {
        SetCurrentWordHasPlayed(*r);
        if (r->highlight && !playAllClicked) r->highlight->node().setActive(false);
    }
    // Also called after a row played on its own: it checks whether the round is complete, and with
    // an empty queue it leaves the play button at rest.
    FindNextWordToPlay();
}

void AddWords::stopPlayingRow() {
    WordContainer* row = m_playing.get();
    if (!row) return;
    if (row->highlight) row->highlight->node().setActive(false);
    if (rt::AudioSource* source = audioSource()) source->stop();
    // Cancelling the wait means an interrupted row is neither marked heard nor dropped from the
    // queue. After a pause, play-all therefore repeats that row from its beginning.
    if (m_wait) stopRoutine(m_wait);
    m_wait = {};
}

void AddWords::RemoveCurrentPlayedSoundFromList() {
    if (!PlayAllList.empty()) PlayAllList.erase(PlayAllList.begin());
}

void AddWords::SetCurrentWordHasPlayed(WordContainer& row) {
    // Bounded by both lists, so nothing is written while the flags have not been set up.
    for (size_t i = 0; i < AllWords.size() && i < hasPlayedList.size(); ++i)
        if (AllWords[i].get() == &row) hasPlayedList[i] = true;
}

void AddWords::CheckIfAllSoundsHasPlayed() {
    // all_of is true for an empty range, so without this check a lesson with no entries would
    // count as an attempt.
    if (hasPlayedList.empty()) return;
    if (!std::all_of(hasPlayedList.begin(), hasPlayedList.end(), [](bool b) { return b; })) return;
    // Starts the next round. With three entries, hearing the third sets the last flag, then all
    // three return to false and attempts grows by one. A row heard twice within a round counts
    // once.
    std::fill(hasPlayedList.begin(), hasPlayedList.end(), false);
    if (activityData) {
        activityData->attempts += 1;
        activityData->isCompleted = true;
    }
}

void AddWords::SetPlayAllList() {
    playAllClicked = true;
    scrollToTop();
    // A queue that still holds rows was paused, and it continues from its head. Only an empty one
    // is filled from the current tab.
    if (PlayAllList.empty()) PlayAllList = CurrentActiveList;
}

// The step that drives play-all. It closes the round if all entries were heard, stops the current
// row, then presses the play button of the queue's head. The head stays in the queue while it
// plays, and completionWait removes it.
void AddWords::FindNextWordToPlay() {
    CheckIfAllSoundsHasPlayed();
    stopPlayingRow();
    if (!PlayAllList.empty()) {
        WordContainer* head = PlayAllList.front().get();
        // A row that no longer exists is dropped and the next one tried, until a live row is found
        // or the queue is empty.
        if (!head) return PlayAllList.erase(PlayAllList.begin()), FindNextWordToPlay();
        if (head->wordEnglish)
            if (auto* play = head->wordEnglish->node().get<PlayOneWord>()) play->clickFromCode();
        // Keep the row in view once it lies beyond half the visible height.
        rt::Node* parent = node().parent();
        auto* sv = parent ? parent->findInParents<rt::ScrollView>() : nullptr;
        // Rows may have negative y below the top, so the distance is taken as an absolute value.
        // Example: a row 40 high at 600, in content 1600 high with 500 visible, lies beyond 250,
        // so the position becomes 1 - 640 / 1600 = 0.6.
        float y = std::fabs(head->node().localPosition().y);
        float contentH = node().size().y;
        if (sv && contentH > 0 && y > 0.5f * sv->node().size().y)
            sv->setVerticalNormalizedPosition(1 - (y + head->node().size().y) / contentH);
        return;
    }
    // After the last word play-all carries on with the phrases, if there are any. ShowPhrases
    // fills the queue and calls back into this method.
    if (playAllClicked && wordsShown() && !Phrases.empty()) return ShowPhrases();
    playAllClicked = false;
    EnablePlayAllButton();
}

// Leaves playAllClicked as it is; callers that end play-all clear that flag themselves.
void AddWords::EmptyPlayAllList() {
    PlayAllList.clear();
    m_paused = false;
    EnablePlayAllButton();
}

void AddWords::EnablePlayAllButton() {
    setActive(PlayAllBtn, true);
    setInteractable(StopAllBtn, false);
    setActive(PauseAllBtn, false);
}

void AddWords::PlayAllClick() {
    m_paused = false;
    // The buttons are set before the search for a row, because with nothing to play
    // FindNextWordToPlay puts them back at rest. Set afterwards, they would show play-all as
    // running.
    setInteractable(StopAllBtn, true);
    setActive(PauseAllBtn, true);
    setActive(PlayAllBtn, false);
    SetPlayAllList();
    FindNextWordToPlay();
}

void AddWords::PauseAllPlayingSounds() {
    stopPlayingRow();
    // The queue and playAllClicked are kept, so PlayAllClick can resume. The flag records that a
    // play-all was interrupted, which tabTapped uses to end it when a tab is chosen.
    m_paused = playAllClicked;
    setActive(PlayAllBtn, true);
    setActive(PauseAllBtn, false);
}

// Unlike a pause, this empties the queue, so the next play-all starts from the first row of the
// open tab.
void AddWords::StopAllPlayingSounds() {
    stopPlayingRow();
    EmptyPlayAllList();
    playAllClicked = false;
    setActive(PlayAllBtn, true);
    setActive(PauseAllBtn, false);
    setInteractable(StopAllBtn, false);
}
