#pragma once
// The irregular verbs screen: a table of the book's verbs (Greek meaning, infinitive, past simple, past
// participle) in alternating row styles. A cell's play button reads that form; a row's play button reads
// its three forms in turn, each cell highlighted while it plays. Each English column can be hidden, the
// rows can be filtered by the infinitive's first letter, and the back button returns to the activity or
// the book menu the learner came from.
//
// Sections of IrregularVerbs.cpp: the screen - playing - the letter filter - entry and return - toggles.

#include <memory>
#include <string>
#include <vector>

#include "lessons/navigation/Navigation.h"
#include "runtime/audio/AudioSource.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Text.h"
#include "vocabulary/verbs/VerbsFile.h"

class ToggleVisibleAll;

/// A form cell of a row: its text and the image that shows the playing colour. The infinitive cell's
/// third child is named "Infinitive".
class Type : public rt::Component {
public:
    rt::Ref<rt::Text> text;
    rt::Ref<rt::Image> highlight;

    template <class V>
    void fields(V& v) {
        v("text", text);
        v("highlight", highlight);
    }
};

/// One table row.
class Verb : public rt::Component {
public:
    rt::Ref<rt::Text> greekText, infinitive, past, pastParticiple;

    template <class V>
    void fields(V& v) {
        v("greekText", greekText);
        v("infinitive", infinitive);
        v("past", past);
        v("pastParticiple", pastParticiple);
    }
};

class IrregularVerbsManager : public rt::Component {
public:
    static IrregularVerbsManager* Instance() { return s_instance.get(); }

    rt::Ref<rt::Node> prefabVerb1, prefabVerb2; // even and odd rows
    rt::Ref<rt::Node> container;
    rt::Color highlightColor = rt::Color::bytes(255, 226, 120);
    rt::Color defaultColor = rt::Color::bytes(255, 255, 255, 0);
    rt::Ref<ToggleVisibleAll> showAllInfinitive, showAllPast, showAllPastParticiple;
    rt::Ref<rt::Text> notice; // says why the table is empty
    std::string dataFolder;   // empty: the data folder of the settings

    // State.
    std::vector<IrregularVerb> IrregularVerbsList;
    std::vector<rt::Ref<Verb>> rows;
    std::vector<rt::Ref<Type>> soundObjectsList;
    int index = 0;
    rt::Ref<Type> currentPlaying;
    std::unique_ptr<rt::Node> sounds; // the "IrregularSounds" recordings, once loaded

    template <class V>
    void fields(V& v) {
        v("prefabVerb1", prefabVerb1);
        v("prefabVerb2", prefabVerb2);
        v("container", container);
        v("highlightColor", highlightColor);
        v("showAllInfinitive", showAllInfinitive);
        v("showAllPast", showAllPast);
        v("showAllPastParticiple", showAllPastParticiple);
        v("notice", notice);
        v("dataFolder", dataFolder);
    }

    static constexpr const char* kSoundsName = "IrregularSounds";
    /// How long a form without a recording stays highlighted before the row moves on.
    static constexpr float kSilentFormSeconds = 0.6f;

    bool LoadIrregularVerbList();
    void PlaySoundVerb(const std::vector<rt::Ref<Type>>& objectList);
    void PlaySound();
    void PlayNextSoundInList();
    void DisplayAllWords();
    void DisplayWordsStartingFromLetter(char32_t c);
    /// Writes the loaded list to "IrregularVerbs.xml" in the working folder (maintenance).
    void WriteVerbsToXml() const;
    /// Whether some infinitive starts with the small letter `c`.
    bool hasInfinitiveStartingWith(char32_t c) const;
    /// The recording child for a cell (READ_I for the infinitive "read").
    static std::string recordingName(const Type& cell);
    rt::AudioSource* audioSource() const { return get<rt::AudioSource>(); }

protected:
    void onCreated() override;
    void onStart() override;
    void onDestroyed() override;

private:
    rt::Routine loadSounds();
    rt::Routine nextAfter(float seconds);
    rt::RoutineHandle m_next;
    bool m_loaded = false;
    static rt::Ref<IrregularVerbsManager> s_instance;
};

/// A row's play button (a grandchild of the row).
class PlayRow : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// A cell's play button (a child of the cell).
class PlaySoundClick : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};

/// Hides or shows a column: each click flips the flag, then hides every text when set (the first click
/// hides) and shows them when clear.
class ToggleVisibleAll : public ClickControl {
public:
    std::vector<rt::Ref<rt::Text>> texts;
    bool hidden = false;
    void OnClick() override;
    template <class V>
    void fields(V& v) {
        v("hidden", hidden);
    }
};

/// Flips one text's visibility.
class ToggleVisible : public ClickControl {
public:
    rt::Ref<rt::Text> text;
    void OnClick() override;
    template <class V>
    void fields(V& v) {
        v("text", text);
    }
};

/// The letter filter: 26 buttons A to Z made from the template each time the panel opens, a letter
/// enabled only when some infinitive starts with it; closing removes them (the clear button stays).
class ChooseLetterPanelIrregular : public rt::Component {
public:
    rt::Ref<rt::Node> buttonTemplate;
    template <class V>
    void fields(V& v) {
        v("buttonTemplate", buttonTemplate);
    }

protected:
    void onActivated() override;
    void onDeactivated() override;
};

class ChooseLetterButtonIrregular : public ClickControl {
public:
    bool isClearFiltersButton = false;
    void OnClick() override;
    template <class V>
    void fields(V& v) {
        v("isClearFiltersButton", isClearFiltersButton);
    }
};

/// The way in, from the book menu or from an activity (there only in the activities that use verbs).
class IrregularButton : public ClickControl {
public:
    rt::Asset<rt::AudioClip> clickSound;
    bool backToAct = false;
    std::vector<std::string> lessonsWithIrregular;

    template <class V>
    void fields(V& v) {
        v("clickSound", clickSound);
        v("backToAct", backToAct);
    }
    void OnClick() override;
    /// The bundle's lesson folder, "/", and the scene: "Lesson28/Act4".
    static std::string currentActivityKey();

protected:
    void onStart() override;
};

class BackIrregular : public ClickControl {
public:
    void OnClick() override;
    template <class V>
    void fields(V&) {}
};
