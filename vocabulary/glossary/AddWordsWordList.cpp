/*
 * Runs the glossary screen: it makes one row for each entry of the word list and then filters by
 * switching rows on and off. onCreated starts loading the recordings and reads the favourites;
 * onStart binds the controls, builds and sorts the rows and shows the first category. Words,
 * phrases and favourites are lists of references to the same rows. CurrentSelectedCategoryList is
 * the working copy of one of them, and the filters start with beginFilter, which hides its rows. A
 * clicked row reaches the list through the static instance.
 */
#include "vocabulary/glossary/AddWordsWordList.h"

#include <algorithm>

#include "content/saveload/SaveLoadManager.h"
#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "settings/main/MainSettings.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/data/TextOrder.h"
#include "vocabulary/data/VocabularyFile.h"

rt::Ref<AddWordsWordList> AddWordsWordList::s_instance;
rt::Ref<WordListIndex> WordListIndex::s_last;
// Shared by the rows, so at most one of them is selected at a time.
rt::Ref<WordListIndex> WordListIndex::s_selected;

namespace {
void setText(const rt::Ref<rt::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}
} // namespace

// ---- rows ----

void WordListIndex::onCreated() {
    s_last = this;
    if (!background) background = get<rt::Image>();
    if (background) {
        // Kept so that resetSelection can undo the highlight colour.
        initialColor = background->color;
        background->setEnabled(false); // lit only under the pointer or while selected
    }
    myAudioSource = node().findInParents<rt::AudioSource>();
}

void WordListIndex::onActivated() {
    // Passing `this` as the owner lets onDeactivated remove the handler. Filters switch rows on
    // and off again and again, and handlers would pile up without that removal.
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { OnClick(); }, this);
}

void WordListIndex::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

void WordListIndex::resetSelection(const WordListIndex* except) {
    WordListIndex* s = s_selected.get();
    // `except` lets a click on the row that is already selected keep its highlight.
    if (!s || s == except) return;
    if (s->background) {
        s->background->setColor(s->initialColor);
        s->background->setEnabled(false);
    }
    s_selected = nullptr;
}

void WordListIndex::OnClick() {
    if (background) {
        background->setEnabled(true);
        background->setColor(highlightColor);
    }
    resetSelection(this);
    // Must follow resetSelection, which clears s_selected when another row held it.
    s_selected = this;
    AddWordsWordList* list = AddWordsWordList::AddWordsWordListVars();
    if (!list) return;
    if (rt::Text* ex = list->example.get()) {
        ex->setText(example);
        ex->node().setLocalPosition({0, 0, 0});
    }
    // The row shows one language and this field the other: with EnglishToGreek on, the row is
    // English and the translation Greek.
    setText(list->translation, list->EnglishToGreek ? Greek : English);
    // loadRows names each row's node by its entry key, such as "L12W3", and the recording has the
    // same name. The texts are set before this, so an entry without a recording still shows its
    // translation.
    rt::AudioClipPtr clip = vocab::clipNamed(list->audioClipsContainer.get(), node().name());
    if (!clip) return;
    if (rt::AudioSource* source = myAudioSource.get()) {
        source->setClip(clip);
        source->play();
    }
}

void WordListIndex::onPointerEnter(rt::PointerEventData&) {
    if (background) background->setEnabled(true);
}

void WordListIndex::onPointerExit(rt::PointerEventData&) {
    // The selected row stays lit after the pointer has left.
    if (background && !selected()) background->setEnabled(false);
}

void GlossaryTitle::UpdateText(const std::string& lesson, const std::string& letter) {
    lessonText = lesson;
    letterText = letter;
    if (!title) return;
    title->setText(letter.empty() ? lesson : lesson + " " + separator + " " + letter);
}

// ---- creation and loading ----

void AddWordsWordList::onCreated() {
    s_instance = this;
    startRoutine(loadClips());
    // A lesson already set on the component wins over the one from the save manager.
    if (LessonNumber.empty())
        if (SaveLoadManager* saves = SaveLoadManager::Instance()) LessonNumber = saves->lessonID;
    favouriteSave.load();
    if (MainSettings* s = MainSettings::Instance(); s && s->showAllWordsOnWordlist)
        ShowAllWordsClicked = true;
    if (!glossaryTitle) glossaryTitle = runtime().findComponent<GlossaryTitle>(rt::Inactive::Include);
}

rt::Routine AddWordsWordList::loadClips() {
    co_await vocab::loadClipContainer(audioClipsContainer, "AddWordsWordList");
}

void AddWordsWordList::onStart() {
    // The owner argument ties each handler to this list, and a button that is not assigned is
    // skipped.
    auto bind = [this](const rt::Ref<rt::Button>& b, void (AddWordsWordList::*handler)()) {
        if (b) b->onClick.add([this, handler] { (this->*handler)(); }, this);
    };
    bind(starListBtn, &AddWordsWordList::FavouriteClick);
    bind(ChangeLanguageBtn, &AddWordsWordList::ChangeLanguageClick);
    bind(showAllWordsButton, &AddWordsWordList::ShowAllWords);
    bind(SwitchBetweenWordsAndPhrasesButton, &AddWordsWordList::SwitchBetweenWordsAndPhrases);
    if (SearchWord)
        SearchWord->onValueChanged.add([this](const std::string&) { SearchWordsFunction(); }, this);
    setText(translation, "");
    setText(example, "");
    if (notice) notice->node().setActive(false);
    loadRows();
    if (MainSettings* s = MainSettings::Instance(); s && s->favouriteIsOn) {
        // Favourites asked for through the settings are shown from all lessons. Both flags must be
        // set before the category is chosen below.
        ShowAllWordsClicked = true;
        isFavouriteOn = true;
    }
    SetCurrentSelectedCategoryList();
}

void AddWordsWordList::onDeactivated() {
    // The two settings are requests for one visit. Clearing them lets the next opening start from
    // the usual lesson view.
    if (MainSettings* s = MainSettings::Instance()) {
        s->favouriteIsOn = false;
        s->showAllWordsOnWordlist = false;
    }
}

void AddWordsWordList::onDestroyed() {
    // ChangeFavouriteValue alters only the record in memory; this is where it is written to
    // storage.
    favouriteSave.store();
    if (s_instance.get() == this) s_instance = nullptr;
}

void AddWordsWordList::loadRows() {
    std::string path = vocab::vocabularyPath(wordlistXMLLoadPath, vocab::settingsDataFolder());
    auto file = vocab::VocabularyFile::read(path);
    // On failure the row lists stay empty and the screen goes on with just the notice.
    if (!file) {
        rt::logError("AddWordsWordList: ", file.error());
        if (notice) {
            notice->setText(vocab::kUnreadableNotice);
            notice->node().setActive(true);
        }
        return;
    }
    rt::Node* prefab = WordIndexPrefab.get();
    if (!prefab) return rt::logError("AddWordsWordList: no row template");
    for (const vocab::VocabLesson& lesson : file.value().lessons) {
        // The label shows "12" for "L12", while lessonNumberString keeps the full id because the
        // filters compare it with LessonNumber.
        std::string number = !lesson.id.empty() && lesson.id[0] == 'L' ? lesson.id.substr(1) : lesson.id;
        for (const vocab::VocabEntry* e : lesson.all()) {
            rt::Node& n = rt::instantiate(*prefab, &rowParent());
            // Rows start hidden; the filter that runs at the end of onStart decides which ones
            // appear.
            n.setActive(false);
            n.setName(e->key);
            auto* row = n.findInChildren<WordListIndex>(rt::Inactive::Include);
            if (!row) return rt::logError("AddWordsWordList: the row template has no WordListIndex");
            row->English = e->english;
            row->Greek = e->greek;
            row->example = e->example;
            // Upper-cased once here, so that a search does not convert every row again at each
            // change of the text.
            row->upperEnglish = rt::utf8::upper(e->english);
            row->upperGreek = rt::utf8::upper(e->greek);
            row->lessonNumberString = lesson.id;
            setText(row->lessonNumber, number);
            WordListContent.push_back(row);
            (e->kind == vocab::EntryKind::Word ? ListOfWords : ListOfPhrases).push_back(row);
            int favourites = favouriteSave.count(lesson.id, e->english);
            row->isFavourite = favourites > 0;
            if (row->favourite) row->favourite->sprite = row->isFavourite ? favouriteOn : favouriteOff;
            // The row is listed once for each matching record, so a favourite stored twice appears
            // twice in the list.
            for (int k = 0; k < favourites; ++k)
                ListOfFavourites.push_back(row);
        }
    }
    sortRows();
}

void AddWordsWordList::sortRows() {
    // The rules follow the language shown in the rows, so the sort has to be repeated after a
    // language change.
    vocab::Collation collation(EnglishToGreek ? vocab::Language::English : vocab::Language::Greek);
    std::vector<std::string_view> keys;
    keys.reserve(WordListContent.size());
    for (auto& r : WordListContent)
        keys.push_back(r ? shown(*r) : std::string_view());
    // order[i] is the old position of the row that belongs at i: keys "b", "c", "a" give 2, 0, 1.
    std::vector<size_t> order = collation.order(keys);
    std::vector<rt::Ref<WordListIndex>> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(WordListContent[i]);
    WordListContent = std::move(sorted);
    // Rows not made by the list (a heading, a spacer) stay first.
    int base = rowParent().childCount() - int(WordListContent.size());
    // With one heading and three rows, base is 4 - 3 = 1 and the rows take places 1, 2 and 3.
    for (size_t i = 0; i < WordListContent.size(); ++i)
        if (WordListIndex* r = WordListContent[i].get()) r->node().setSiblingIndex(base + int(i));
}

// ---- category and filters ----

void AddWordsWordList::SetCurrentSelectedCategoryList() {
    // Favourites mix words and phrases, so the switch between the two has no effect to offer
    // there.
    if (SwitchBetweenWordsAndPhrasesButton)
        SwitchBetweenWordsAndPhrasesButton->setInteractable(!isFavouriteOn);
    const std::vector<rt::Ref<WordListIndex>>* category;
    if (isFavouriteOn) {
        if (vocabularyList) vocabularyList->setActive(false);
        if (starList) starList->setActive(true);
        if (starListBtn)
            if (auto* img = starListBtn->node().get<rt::Image>()) img->sprite = starListOn;
        category = &ListOfFavourites;
    } else {
        if (vocabularyList) vocabularyList->setActive(true);
        if (starList) starList->setActive(false);
        if (starListBtn)
            if (auto* img = starListBtn->node().get<rt::Image>()) img->sprite = starListOff;
        category = WordsSelected ? &ListOfWords : &ListOfPhrases;
    }
    // Rows of the previous category must be hidden before this call. After the assignment
    // beginFilter sees only the new list and would leave the old rows on screen.
    CurrentSelectedCategoryList = *category;
    if (ChangeLanguageBtn)
        if (auto* img = ChangeLanguageBtn->node().get<rt::Image>())
            img->sprite = EnglishToGreek ? GreekFlag : EnglishFlag;
    // Labels are written again each time because the language may have changed since the last
    // call.
    for (auto& r : CurrentSelectedCategoryList)
        if (r) setText(r->Word, shown(*r));
    if (ShowAllWordsClicked)
        ShowAllWords();
    else
        ShowCurrentLessonWords(LessonNumber);
}

void AddWordsWordList::clearSelection() {
    if (myScrollbar) myScrollbar->setValue(1);
    setText(translation, "");
    setText(example, "");
    WordListIndex::resetSelection();
}

void AddWordsWordList::emptySearch() {
    // With a notification the change would run SearchWordsFunction in the middle of the filter
    // that is emptying the box.
    if (SearchWord) SearchWord->setTextWithoutNotify("");
}

void AddWordsWordList::beginFilter(bool clearSearch) {
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(false);
    // The old copy is hidden first and then replaced, so a row that has just lost its star
    // disappears and is not shown again.
    if (isFavouriteOn) CurrentSelectedCategoryList = ListOfFavourites;
    clearSelection();
    if (clearSearch) emptySearch();
}

bool AddWordsWordList::inLesson(const WordListIndex& r) const {
    return ShowAllWordsClicked || r.lessonNumberString == LessonNumber;
}

void AddWordsWordList::title(const std::string& lessonText, const std::string& letterText) {
    // Remembered so that ShowWordsStartingFrom can add a letter and keep the lesson part.
    m_lessonText = lessonText;
    if (glossaryTitle) glossaryTitle->UpdateText(lessonText, letterText);
}

void AddWordsWordList::ShowAllWords() {
    beginFilter(true);
    if (showAllWordsButton) showAllWordsButton->setInteractable(false);
    ShowAllWordsClicked = true;
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(true);
    title("All", "");
}

void AddWordsWordList::ShowCurrentLessonWords(const std::string& currentLesson) {
    beginFilter(true);
    LessonNumber = currentLesson;
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(r->lessonNumberString == currentLesson);
    if (showAllWordsButton) showAllWordsButton->setInteractable(true);
    ShowAllWordsClicked = false;
    // "L12" becomes "Lesson 12". The check is needed because substr(1) throws on an empty string.
    title("Lesson " + (currentLesson.empty() ? std::string() : currentLesson.substr(1)), "");
}

void AddWordsWordList::SearchWordsFunction() {
    // The search text is kept, since it is what the learner is typing.
    beginFilter(false);
    std::string wanted = rt::utf8::upper(SearchWord ? SearchWord->text : std::string());
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(inLesson(*r) && shownUpper(*r).find(wanted) != std::string::npos);
}

std::string AddWordsWordList::initialOf(const std::string& upperText) {
    std::string first = vocab::firstCharacter(upperText);
    // An opening bracket is passed over, so "(TO) GO" is filed under "T".
    if (first == "(") return vocab::firstCharacter(std::string_view(upperText).substr(1));
    return first;
}

bool AddWordsWordList::initialMatches(const std::string& initial, const std::string& letter) {
    if (initial == letter) return true;
    // Lets an accented initial match the plain letter: "Ά" is found under "Α". It does not work
    // the other way round.
    static const std::pair<const char*, const char*> accented[] = {
        {"Ά", "Α"}, {"Έ", "Ε"}, {"Ή", "Η"}, {"Ί", "Ι"}, {"Ό", "Ο"}, {"Ύ", "Υ"}, {"Ώ", "Ω"}};
    for (auto& [a, base] : accented)
        if (initial == a && letter == base) return true;
    return false;
}

void AddWordsWordList::ShowWordsStartingFrom(const std::string& firstLetterOfWord) {
    beginFilter(true);
    if (showAllWordsButton) showAllWordsButton->setInteractable(true);
    for (auto& r : CurrentSelectedCategoryList)
        if (r)
            r->node().setActive(inLesson(*r) && initialMatches(initialOf(shownUpper(*r)), firstLetterOfWord));
    title(m_lessonText, "Letter " + firstLetterOfWord);
}

std::vector<WordListIndex*> AddWordsWordList::shownRows() const {
    std::vector<WordListIndex*> out;
    rt::Node& parent = rowParent();
    // Walking the parent's children gives the rows in screen order, which the category lists do
    // not follow. Children without a WordListIndex of their own are left out.
    for (int i = 0; i < parent.childCount(); ++i)
        if (rt::Node* n = parent.child(i); n->activeSelf())
            if (auto* r = n->get<WordListIndex>()) out.push_back(r);
    return out;
}

// ---- toggles ----

void AddWordsWordList::FavouriteClick() {
    isFavouriteOn = !isFavouriteOn;
    // Done while the working list still holds the category being left.
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(false);
    clearSelection();
    SetCurrentSelectedCategoryList();
    SearchWordsFunction();
}

void AddWordsWordList::ChangeLanguageClick() {
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(false);
    clearSelection();
    // The flip comes before the next calls because the labels, the flag and the sort all read it.
    EnglishToGreek = !EnglishToGreek;
    emptySearch();
    SetCurrentSelectedCategoryList();
    sortRows();
}

void AddWordsWordList::SwitchBetweenWordsAndPhrases() {
    for (auto& r : CurrentSelectedCategoryList)
        if (r) r->node().setActive(false);
    WordsSelected = !WordsSelected;
    SetCurrentSelectedCategoryList();
    emptySearch();
    // The button names the category that the next click brings: "Phrases" while words are shown.
    if (SwitchBetweenWordsAndPhrasesButton)
        if (auto* label =
                SwitchBetweenWordsAndPhrasesButton->node().findInChildren<rt::Text>(rt::Inactive::Include))
            label->setText(WordsSelected ? "Phrases" : "Words");
}

// The working list is not touched, so a row that loses its star in the favourites view stays
// visible until the next filter runs.
void AddWordsWordList::ChangeFavouriteValue(WordListIndex& row) {
    if (!row.isFavourite) {
        row.isFavourite = true;
        ListOfFavourites.push_back(&row);
        favouriteSave.add(row.lessonNumberString, row.English);
    } else {
        row.isFavourite = false;
        std::erase_if(ListOfFavourites, [&](const rt::Ref<WordListIndex>& r) { return r.get() == &row; });
        favouriteSave.remove(row.lessonNumberString, row.English);
    }
    if (row.favourite) row.favourite->sprite = row.isFavourite ? favouriteOn : favouriteOff;
}
