#pragma once
// AddWordsWordList: the glossary. Every entry of the book in one list sorted in the chosen source language
// (English or Greek), filtered by category (words, phrases or favourites), by lesson, by initial letter
// or by a search text. Selecting a row shows its translation and example and plays its recording.
//
// Sections of AddWordsWordList.cpp: rows - creation and loading - category and filters - toggles.

#include <memory>
#include <string>
#include <vector>

#include "runtime/audio/AudioSource.h"
#include "runtime/input/PointerEvents.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/InputField.h"
#include "runtime/ui/Slider.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"
#include "vocabulary/data/Favourites.h"

class GlossaryTitle;

/// One glossary row, named by its entry key.
class WordListIndex : public rt::Component, public rt::PointerEnterHandler, public rt::PointerExitHandler {
public:
    static WordListIndex* WordListIndexVars() { return s_last.get(); }
    static WordListIndex* previousSelectedWord() { return s_selected.get(); }

    std::string English, Greek, example;
    std::string upperEnglish, upperGreek; // upper-cased once, for the search and letter filters
    std::string lessonNumberString;       // "L12"
    rt::Ref<rt::Text> lessonNumber;       // shows "12"
    rt::Ref<rt::Text> Word;
    rt::Ref<rt::Image> favourite;
    rt::Ref<rt::Image> background;
    bool isFavourite = false;
    rt::Color highlightColor = rt::Color::white();
    rt::Color initialColor;
    rt::Ref<rt::AudioSource> myAudioSource;

    template <class V>
    void fields(V& v) {
        v("lessonNumber", lessonNumber);
        v("Word", Word);
        v("favourite", favourite);
        v("background", background);
        v("highlightColor", highlightColor);
    }

    void OnClick();
    /// Forgets the selection; `except` keeps that row selected.
    static void resetSelection(const WordListIndex* except = nullptr);
    bool selected() const { return s_selected.get() == this; }
    void onPointerEnter(rt::PointerEventData& e) override;
    void onPointerExit(rt::PointerEventData& e) override;

protected:
    void onCreated() override;
    void onActivated() override;
    void onDeactivated() override;

private:
    static rt::Ref<WordListIndex> s_last, s_selected;
};

class AddWordsWordList : public rt::Component {
public:
    static AddWordsWordList* AddWordsWordListVars() { return s_instance.get(); }

    // Set in the scene.
    std::string wordlistXMLLoadPath;
    std::string LessonNumber;
    rt::Ref<rt::Node> WordIndexPrefab;
    rt::Ref<rt::Node> content; // where the rows go; empty: this node
    rt::Ref<rt::Text> translation, example;
    rt::Ref<rt::Scrollbar> myScrollbar;
    rt::Asset<rt::Sprite> favouriteOff, favouriteOn, starListOn, starListOff;
    rt::Ref<rt::Button> starListBtn, ChangeLanguageBtn, showAllWordsButton,
        SwitchBetweenWordsAndPhrasesButton;
    rt::Asset<rt::Sprite> GreekFlag, EnglishFlag;
    rt::Ref<rt::InputField> SearchWord;
    rt::Ref<rt::Node> starList, vocabularyList;
    rt::Ref<rt::Text> notice;

    // State.
    bool EnglishToGreek = true;
    bool WordsSelected = true;
    bool isFavouriteOn = false;
    bool ShowAllWordsClicked = false;
    std::vector<rt::Ref<WordListIndex>> WordListContent, ListOfWords, ListOfPhrases, ListOfFavourites,
        CurrentSelectedCategoryList;
    std::unique_ptr<rt::Node> audioClipsContainer;
    rt::Ref<GlossaryTitle> glossaryTitle;
    FavouriteSave favouriteSave;

    template <class V>
    void fields(V& v) {
        v("wordlistXMLLoadPath", wordlistXMLLoadPath);
        v("LessonNumber", LessonNumber);
        v("WordIndexPrefab", WordIndexPrefab);
        v("content", content);
        v("translation", translation);
        v("example", example);
        v("myScrollbar", myScrollbar);
        v("favouriteOff", favouriteOff);
        v("favouriteOn", favouriteOn);
        v("starListOn", starListOn);
        v("starListOff", starListOff);
        v("starListBtn", starListBtn);
        v("ChangeLanguageBtn", ChangeLanguageBtn);
        v("GreekFlag", GreekFlag);
        v("EnglishFlag", EnglishFlag);
        v("showAllWordsButton", showAllWordsButton);
        v("SwitchBetweenWordsAndPhrasesButton", SwitchBetweenWordsAndPhrasesButton);
        v("SearchWord", SearchWord);
        v("starList", starList);
        v("vocabularyList", vocabularyList);
        v("notice", notice);
    }

    void FavouriteClick();
    void ChangeLanguageClick();
    void SwitchBetweenWordsAndPhrases();
    void SearchWordsFunction();
    void ShowAllWords();
    void ShowCurrentLessonWords(const std::string& currentLesson);
    void ShowWordsStartingFrom(const std::string& firstLetterOfWord);
    void ChangeFavouriteValue(WordListIndex& currentWordClicked);
    void SetCurrentSelectedCategoryList();
    /// Sorts every row by its text in the source language and orders the list to match.
    void sortRows();
    void clearSelection();
    /// The rows shown now, top to bottom.
    std::vector<WordListIndex*> shownRows() const;
    rt::Node& rowParent() const { return content ? *content.get() : node(); }

    /// The row's initial for the letter filter: its first character upper-cased, or the second when the
    /// first is "(".
    static std::string initialOf(const std::string& upperText);
    /// Whether an initial belongs under a letter (an accented Greek capital goes under its base letter).
    static bool initialMatches(const std::string& initial, const std::string& letter);

protected:
    void onCreated() override;
    void onStart() override;
    void onDeactivated() override;
    void onDestroyed() override;

private:
    rt::Routine loadClips();
    void loadRows();
    /// The start of every filter: rows hidden, favourites refreshed, selection cleared.
    void beginFilter(bool emptySearch);
    void emptySearch();
    const std::string& shown(const WordListIndex& r) const { return EnglishToGreek ? r.English : r.Greek; }
    const std::string& shownUpper(const WordListIndex& r) const {
        return EnglishToGreek ? r.upperEnglish : r.upperGreek;
    }
    bool inLesson(const WordListIndex& r) const;
    void title(const std::string& lessonText, const std::string& letterText);
    std::string m_lessonText = "All";
    static rt::Ref<AddWordsWordList> s_instance;
};

/// The glossary's title line: the lesson text, and the letter after a separator when one is chosen.
class GlossaryTitle : public rt::Component {
public:
    rt::Ref<rt::Text> title;
    std::string separator = "·";
    std::string lessonText, letterText;

    template <class V>
    void fields(V& v) {
        v("title", title);
        v("separator", separator);
    }
    void UpdateText(const std::string& lessonText, const std::string& letterText);

protected:
    void onCreated() override { UpdateText("All", ""); }
};
