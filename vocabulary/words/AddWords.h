#pragma once
// AddWords: the lesson vocabulary screen. It lives on the list's content node (its parent chain holds
// the scroll view and the audio source) and shows one lesson's words and phrases as two tabs of numbered
// rows, with an example panel, show/hide toggles, favourite stars, and playback: tap a row to hear it,
// or Play All / Pause / Stop over the shown tab, continuing from the words into the phrases. The screen
// is an entry of the lesson; it counts as completed each time every entry has been heard once.
//
// Sections of AddWords.cpp: start and loading - tabs and layout - example panel - favourites - play-all.

#include <string>
#include <vector>

#include "core/frame/ActivityData.h"
#include "lessons/setup/ActivityRecord.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Sprite.h"
#include "runtime/ui/Text.h"
#include "vocabulary/data/Favourites.h"

class SceneData;
class examplePopup;

/// One row of the lesson screen, named by its entry key.
class WordContainer : public rt::Component {
public:
    rt::Ref<rt::Button> exampleBtn;
    rt::Ref<rt::Text> wordNumber;
    rt::Ref<rt::Text> wordEnglish; // also the row's play button
    rt::Ref<rt::Text> wordGreek;
    std::string exampleText;
    rt::Ref<rt::Image> highlight;
    rt::Asset<rt::AudioClip> audioClip; // not used by the logic
    rt::Ref<rt::Image> favourite;
    bool isFavourite = false;
    std::vector<std::string> spellingTrapIndexes;

    template <class V>
    void fields(V& v) {
        v("exampleBtn", exampleBtn);
        v("wordNumber", wordNumber);
        v("wordEnglish", wordEnglish);
        v("wordGreek", wordGreek);
        v("highlight", highlight);
        v("favourite", favourite);
    }
};

class AddWords : public rt::Component {
public:
    static AddWords* AddWordsVars() { return s_instance.get(); }

    // Set in the scene.
    std::string wordlistXMLLoadPath; // empty: the data folder
    std::string LessonNumber;        // empty: the current lesson
    rt::Ref<rt::Node> rowTemplate;
    rt::Ref<rt::Button> wordsBtn, phrasesBtn;
    rt::Asset<rt::Sprite> favouriteOff, favouriteOn;
    rt::Ref<rt::Node> examplePopUp;
    rt::Ref<rt::Button> PlayAllBtn, PauseAllBtn, StopAllBtn;
    rt::Ref<rt::Node> spellingTrapsPanel;
    rt::Ref<rt::Button> spellingTrapsBtn;
    rt::Ref<rt::Node> rightButtonsPanel;
    rt::Ref<rt::Text> notice; // shows why the list is empty when the file cannot be read
    float maxAvailableWidthForEnglish = 500;
    float maxAvailableWidthForGreek = 500;
    float space = 50;

    // State.
    std::vector<rt::Ref<WordContainer>> Words, Phrases, AllWords, SpellingTraps, CurrentActiveList,
        PlayAllList;
    std::vector<bool> hasPlayedList;
    rt::Ref<rt::Button> currentButtonClicked;
    int currentShowingExampleIndex = -1;
    bool playAllClicked = false;
    SceneData* SD = nullptr;
    std::shared_ptr<ActivityData> activityData;
    VocabularySave Save;
    FavouriteSave favouriteSave;

    template <class V>
    void fields(V& v) {
        v("wordlistXMLLoadPath", wordlistXMLLoadPath);
        v("LessonNumber", LessonNumber);
        v("rowTemplate", rowTemplate);
        v("wordsBtn", wordsBtn);
        v("phrasesBtn", phrasesBtn);
        v("favouriteOff", favouriteOff);
        v("favouriteOn", favouriteOn);
        v("examplePopUp", examplePopUp);
        v("PlayAllBtn", PlayAllBtn);
        v("PauseAllBtn", PauseAllBtn);
        v("StopAllBtn", StopAllBtn);
        v("spellingTrapsPanel", spellingTrapsPanel);
        v("spellingTrapsBtn", spellingTrapsBtn);
        v("rightButtonsPanel", rightButtonsPanel);
        v("notice", notice);
        v("maxAvailableWidthForEnglish", maxAvailableWidthForEnglish);
        v("maxAvailableWidthForGreek", maxAvailableWidthForGreek);
        v("space", space);
    }

    /// The lesson this screen shows: LessonNumber, or the current lesson.
    std::string lessonID() const;
    bool wordsShown() const { return currentButtonClicked.get() == wordsBtn.get() && wordsBtn; }

    void ShowWords();
    void ShowPhrases();
    /// A tab button tapped by the learner (ShowWords / ShowPhrases, with play-all's state kept sound).
    void tabTapped(bool words);
    void SetWordPositions(const std::vector<rt::Ref<WordContainer>>& list);
    void ActivateCurrentListWords();
    void SetSpellingTrapsBtnState();
    /// Shows the spelling-traps panel in place of the rows (the traps button).
    void ShowSpellingTraps();
    void EnablePreviousClickedButton();

    void ShowPopUp(WordContainer& currentWordClicked);
    void OnPopUpFavouriteClick();
    void OnPopUpPlayClick();
    void OnPopUpNextWordClick();
    void OnPopUpPreviousWordClick();

    void ChangeVocabularyFavouriteValue(WordContainer& currentWordClicked);
    void ChangeIsFavouriteOn();

    // Play-all.
    void SetPlayAllList();
    void FindNextWordToPlay();
    void EmptyPlayAllList();
    void EnablePlayAllButton();
    void RemoveCurrentPlayedSoundFromList();
    void SetCurrentWordHasPlayed(WordContainer& currentPlayedWord);
    void CheckIfAllSoundsHasPlayed();
    void TurnOffPlayAll() { playAllClicked = false; }
    void PlayAllClick();
    void PauseAllPlayingSounds();
    void StopAllPlayingSounds();

    /// Plays one row through the screen's audio source and starts its completion wait.
    void playRow(WordContainer& row);
    /// Stops the playing row: highlight hidden, sound stopped, completion wait cancelled.
    void stopPlayingRow();
    WordContainer* playingRow() const { return m_playing.get(); }
    rt::AudioSource* audioSource() const;

    /// How long a row without a recording keeps its highlight before play-all moves on.
    static constexpr double kSilentEntrySeconds = 0.6;

protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

private:
    void loadLesson();
    WordContainer* makeRow(const struct RowData& data);
    int indexOf(const WordContainer* row) const;
    void scrollToTop();
    void showPanelFor(int index);
    examplePopup* panel() const;
    rt::Routine completionWait(rt::Ref<WordContainer> row, double seconds);

    ActivityRecord m_record;
    rt::Ref<WordContainer> m_playing;
    bool m_paused = false; // play-all paused by the learner
    rt::RoutineHandle m_wait;
    static rt::Ref<AddWords> s_instance;
};

/// The example panel's parts.
class examplePopup : public rt::Component {
public:
    rt::Ref<rt::Text> number, GreekText, EnglishText, exampleText;
    rt::Ref<rt::Image> favouriteBtn, playBtn;
    rt::Ref<rt::Button> previousWord, nextWord, closeBtn;

    template <class V>
    void fields(V& v) {
        v("number", number);
        v("GreekText", GreekText);
        v("EnglishText", EnglishText);
        v("exampleText", exampleText);
        v("favouriteBtn", favouriteBtn);
        v("playBtn", playBtn);
        v("previousWord", previousWord);
        v("nextWord", nextWord);
        v("closeBtn", closeBtn);
    }
};
