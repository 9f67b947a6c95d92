/*
 * Binds each vocabulary component class to the text name that scene documents use for it. The
 * calls are independent of one another and nothing is kept here; the registry holds the result.
 * Each string repeats its class name letter for letter.
 */
#include "vocabulary/VocabularyComponents.h"

#include "runtime/scene/Fields.h"
#include "runtime/scene/TypeRegistry.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/glossary/AddWordsWordList.h"
#include "vocabulary/glossary/GlossaryControls.h"
#include "vocabulary/readalong/ReadAlong.h"
#include "vocabulary/traps/SpellingTraps.h"
#include "vocabulary/verbs/IrregularVerbs.h"
#include "vocabulary/words/AddWords.h"
#include "vocabulary/words/PlayOneWord.h"
#include "vocabulary/words/WordControls.h"

// Has to run before a scene document that names these components is loaded, because a name can be
// resolved only once it is bound. A new component needs its header included above and a line here.
// When a class is renamed, its string has to stay as the existing documents spell it.
void registerVocabularyComponents() {
    // This serves containers that are part of a scene. A container taken from a bundle gets the
    // same treatment through the static FixNames::fix, called by loadClipContainer.
    rt::registerComponent<FixNames>("FixNames");
    rt::registerComponent<FindAndPlayClip>("FindAndPlayClip");
    rt::registerComponent<AddWords>("AddWords");
    rt::registerComponent<WordContainer>("WordContainer");
    rt::registerComponent<examplePopup>("examplePopup");
    rt::registerComponent<PlayOneWord>("PlayOneWord");
    rt::registerComponent<PlayAll>("PlayAll");
    rt::registerComponent<PauseAllBtn>("PauseAllBtn");
    rt::registerComponent<StopAllBtn>("StopAllBtn");
    rt::registerComponent<ShowHideAllEnglish>("ShowHideAllEnglish");
    rt::registerComponent<ShowHideAllGreek>("ShowHideAllGreek");
    rt::registerComponent<ShowHideText>("ShowHideText");
    rt::registerComponent<ExampleBtnOnClick>("ExampleBtnOnClick");
    rt::registerComponent<VocabularyFavouriteClick>("VocabularyFavouriteClick");
    rt::registerComponent<ChangeIsFavouriteOn>("ChangeIsFavouriteOn");
    rt::registerComponent<HighlightDisplayer>("HighlightDisplayer");
    rt::registerComponent<HandleAudioScript>("HandleAudioScript");
    // The list and its rows depend on each other: AddWordsWordList looks for a WordListIndex in
    // each row it makes from the template and stops building rows when there is none.
    rt::registerComponent<AddWordsWordList>("AddWordsWordList");
    rt::registerComponent<WordListIndex>("WordListIndex");
    // AddWordsWordList searches the scene for this component, inactive nodes included, when no
    // title is assigned to it.
    rt::registerComponent<GlossaryTitle>("GlossaryTitle");
    rt::registerComponent<ChooseLessonPanel>("ChooseLessonPanel");
    rt::registerComponent<ChooseLesson>("ChooseLesson");
    rt::registerComponent<ChooseLetterPanel>("ChooseLetterPanel");
    rt::registerComponent<ChooseLetterButton>("ChooseLetterButton");
    rt::registerComponent<ClearFilters>("ClearFilters");
    rt::registerComponent<FavouriteClick>("FavouriteClick");
    rt::registerComponent<LoadWordlistFromBookMenu>("LoadWordlistFromBookMenu");
    rt::registerComponent<GlossaryBack>("GlossaryBack");
    rt::registerComponent<SpellingTrapsScript>("SpellingTrapsScript");
    rt::registerComponent<SpellingTrapsContainer>("SpellingTrapsContainer");
    rt::registerComponent<OnValueChange>("OnValueChange");
    rt::registerComponent<InfoButtonSpelling>("InfoButtonSpelling");
    rt::registerComponent<OpenSpellingInfo>("OpenSpellingInfo");
    rt::registerComponent<CloseSpellingInfo>("CloseSpellingInfo");
    rt::registerComponent<Type>("Type");
    rt::registerComponent<Verb>("Verb");
    rt::registerComponent<IrregularVerbsManager>("IrregularVerbsManager");
    rt::registerComponent<PlayRow>("PlayRow");
    rt::registerComponent<PlaySoundClick>("PlaySoundClick");
    rt::registerComponent<ToggleVisibleAll>("ToggleVisibleAll");
    rt::registerComponent<ToggleVisible>("ToggleVisible");
    rt::registerComponent<ChooseLetterPanelIrregular>("ChooseLetterPanelIrregular");
    rt::registerComponent<ChooseLetterButtonIrregular>("ChooseLetterButtonIrregular");
    rt::registerComponent<IrregularButton>("IrregularButton");
    rt::registerComponent<BackIrregular>("BackIrregular");
}
