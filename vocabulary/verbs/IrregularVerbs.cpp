/*
 * Shows a table of irregular verbs, plays their forms one after another and filters the rows by
 * first letter. The verb list is read at creation, while the recordings load in a routine and may
 * arrive after the rows are built. Click handlers gather table cells into a list; PlaySound and
 * PlayNextSoundInList then take turns over it, joined by a timed routine and sharing index,
 * currentPlaying and m_next. The entry button saves the current bundle and scene in the main
 * settings, where the back button reads them.
 */
#include "vocabulary/verbs/IrregularVerbs.h"

#include <algorithm>
#include <fstream>

#include "content/loader/AssetBundleLoader.h"
#include "core/events/EventManager.h"
#include "runtime/base/Log.h"
#include "runtime/base/Utf8.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/ui/Button.h"
#include "settings/main/MainSettings.h"
#include "vocabulary/data/Clips.h"
#include "vocabulary/data/VocabularyFile.h"

rt::Ref<IrregularVerbsManager> IrregularVerbsManager::s_instance;

namespace {

// Gives 0 for an empty string, a value that matches no letter in the filters below.
char32_t firstChar(const std::string& s) {
    size_t pos = 0;
    return s.empty() ? 0 : rt::utf8::decode(s, pos);
}

void setText(const rt::Ref<rt::Text>& t, const std::string& s) {
    if (t) t->setText(s);
}

void setColour(Type* cell, rt::Color c) {
    if (cell && cell->highlight) cell->highlight->setColor(c);
}

} // namespace

// ---- the screen ----

void IrregularVerbsManager::onCreated() {
    s_instance = this;
    startRoutine(loadSounds());
    LoadIrregularVerbList();
}

void IrregularVerbsManager::onDestroyed() {
    if (s_instance.get() == this) s_instance = nullptr;
}

// Until this finishes, sounds stays empty; playback then still steps through the cells, in
// silence.
rt::Routine IrregularVerbsManager::loadSounds() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!loader) {
        rt::logError("IrregularVerbsManager: no loader for the recordings; nothing will play");
        co_return;
    }
    co_await loader->loadAssetAsync(kSoundsName, vocab::kClipBundle);
    if (!loader->loadedAsset) co_return;
    // The asset is moved out of the loader, and its names are fixed before the routine ends, with
    // no wait in between.
    sounds = std::move(loader->loadedAsset);
    FixNames::fix(*sounds);
}

// On failure the list is emptied and m_loaded is false, so onStart shows the notice and makes no
// rows.
bool IrregularVerbsManager::LoadIrregularVerbList() {
    std::string folder = dataFolder.empty() ? vocab::settingsDataFolder() : dataFolder;
    auto list = verbs::read(verbs::verbsPath(folder));
    if (!list) {
        rt::logError("IrregularVerbsManager: ", list.error());
        IrregularVerbsList.clear();
        m_loaded = false;
        return false;
    }
    IrregularVerbsList = std::move(list.value());
    m_loaded = true;
    return true;
}

// Turns the list into rows, the two templates alternating: rows 0, 2, 4 use prefabVerb1. A missing
// template or Verb ends the building there, and the rows made so far stay.
void IrregularVerbsManager::onStart() {
    if (notice) {
        notice->setText(m_loaded ? "" : verbs::kUnreadableNotice);
        notice->node().setActive(!m_loaded);
    }
    if (!container) return rt::logError("IrregularVerbsManager: no container for the rows");
    for (size_t i = 0; i < IrregularVerbsList.size(); ++i) {
        const rt::Ref<rt::Node>& prefab = i % 2 == 0 ? prefabVerb1 : prefabVerb2;
        if (!prefab) return rt::logError("IrregularVerbsManager: no row template");
        rt::Node& n = rt::instantiate(*prefab, container.get());
        n.setActive(true);
        n.setLocalScale({1, 1, 1});
        auto* row = n.findInChildren<Verb>(rt::Inactive::Include);
        if (!row) return rt::logError("IrregularVerbsManager: the row template has no Verb");
        const IrregularVerb& v = IrregularVerbsList[i];
        n.setName(v.infinitive);
        setText(row->infinitive, v.infinitive);
        setText(row->greekText, v.greekText);
        setText(row->past, v.past);
        setText(row->pastParticiple, v.pastParticiple);
        // Hands each column's text to its toggle, which can then hide the whole column at once.
        if (showAllInfinitive) showAllInfinitive->texts.push_back(row->infinitive);
        if (showAllPast) showAllPast->texts.push_back(row->past);
        if (showAllPastParticiple) showAllPastParticiple->texts.push_back(row->pastParticiple);
        std::vector<Type*> cells;
        n.findAllInChildren<Type>(cells, rt::Inactive::Include);
        for (Type* cell : cells)
            setColour(cell, defaultColor);
        rows.push_back(row);
    }
}

void IrregularVerbsManager::WriteVerbsToXml() const {
    std::ofstream out("IrregularVerbs.xml", std::ios::binary);
    out << verbs::write(IrregularVerbsList);
    // One test at the end covers a failed open as well, since writing to an unopened stream also
    // leaves it in a failed state.
    if (!out) rt::logError("IrregularVerbsManager: IrregularVerbs.xml could not be written");
}

// ---- playing ----

std::string IrregularVerbsManager::recordingName(const Type& cell) {
    std::string text = cell.text ? cell.text->text : std::string();
    const rt::Node& n = cell.node();
    // "read" is spelled alike in its forms but sounds different, so the cell's third child tells
    // the infinitive apart and gives READ_I. Other texts are just upper-cased: "went" gives WENT.
    if (text == "read" && n.childCount() > 2 && n.child(2)->name() == "Infinitive") return "READ_I";
    return rt::utf8::upper(text);
}

// Replaces any sequence under way. The old highlight is still found afterwards, because PlaySound
// clears it through currentPlaying and not through the list.
void IrregularVerbsManager::PlaySoundVerb(const std::vector<rt::Ref<Type>>& objectList) {
    soundObjectsList = objectList;
    index = 0;
    PlaySound();
}

void IrregularVerbsManager::PlaySound() {
    setColour(currentPlaying.get(), defaultColor);
    currentPlaying = nullptr;
    // A waiting step of the previous sequence would otherwise advance the new one too early.
    if (m_next) stopRoutine(m_next);
    m_next = {};
    if (index < 0 || index >= int(soundObjectsList.size())) return;
    Type* cell = soundObjectsList[size_t(index)].get();
    // An empty entry is passed over without a pause; each pass raises index, so the mutual calls
    // end with the list.
    if (!cell) return PlayNextSoundInList();
    std::string name = recordingName(*cell);
    rt::AudioClipPtr clip = vocab::clipNamed(sounds.get(), name);
    rt::AudioSource* source = audioSource();
    // Used when there is no clip or no source, so the cell is still highlighted for a moment and
    // the sequence goes on.
    float length = kSilentFormSeconds;
    // Stops the previous clip even if this form has none, or it would run on under the wrong cell.
    if (source) source->stop();
    if (clip && source) {
        source->setClip(clip);
        source->play();
        length = float(clip->length());
    } else if (!name.empty()) {
        rt::logWarning("IrregularVerbsManager: no recording ", name,
                       sounds ? " among the verb recordings" : " (the recordings are not loaded)");
    }
    currentPlaying = cell;
    setColour(cell, highlightColor);
    rt::logInfo(cell->text ? cell->text->text : std::string());
    m_next = startRoutine(nextAfter(length));
}

rt::Routine IrregularVerbsManager::nextAfter(float seconds) {
    co_await rt::seconds(seconds);
    // Cleared before moving on, because PlaySound stops whatever m_next holds and that would be
    // this running routine.
    m_next = {};
    PlayNextSoundInList();
}

void IrregularVerbsManager::PlayNextSoundInList() {
    if (index >= 0 && index < int(soundObjectsList.size()))
        setColour(soundObjectsList[size_t(index)].get(), defaultColor);
    // Drops the marker if it points at the cell just finished. After the last cell nothing else
    // would clear it, since PlaySound is not called again.
    if (currentPlaying.get() && index < int(soundObjectsList.size()) &&
        currentPlaying.get() == soundObjectsList[size_t(index)].get())
        currentPlaying = nullptr;
    ++index;
    if (index < int(soundObjectsList.size())) PlaySound();
}

void PlayRow::OnClick() {
    IrregularVerbsManager* m = IrregularVerbsManager::Instance();
    // The button sits two levels below the row. The row's direct children that carry a Type are
    // played in child order.
    rt::Node* parent = node().parent();
    rt::Node* row = parent ? parent->parent() : nullptr;
    if (!m || !row) return;
    std::vector<rt::Ref<Type>> cells;
    for (int i = 0; i < row->childCount(); ++i)
        if (auto* t = row->child(i)->get<Type>()) cells.push_back(t);
    m->PlaySoundVerb(cells);
}

void PlaySoundClick::OnClick() {
    IrregularVerbsManager* m = IrregularVerbsManager::Instance();
    rt::Node* parent = node().parent();
    Type* cell = parent ? parent->get<Type>() : nullptr;
    if (m && cell) m->PlaySoundVerb({cell});
}

// ---- the letter filter ----

bool IrregularVerbsManager::hasInfinitiveStartingWith(char32_t c) const {
    // Expects c in small letters, because just the verb's side is lower-cased.
    for (auto& v : IrregularVerbsList)
        if (rt::utf8::toLower(firstChar(v.infinitive)) == c) return true;
    return false;
}

void IrregularVerbsManager::DisplayAllWords() {
    for (auto& r : rows)
        if (r) r->node().setActive(true);
}

void IrregularVerbsManager::DisplayWordsStartingFromLetter(char32_t c) {
    char32_t small = rt::utf8::toLower(c), capital = rt::utf8::toUpper(c);
    for (auto& r : rows) {
        if (!r) continue;
        // A row without an infinitive text gives 0 and is hidden under any letter.
        char32_t first = r->infinitive ? firstChar(r->infinitive->text) : 0;
        r->node().setActive(first != 0 && (first == small || first == capital));
    }
}

// Makes the 26 letter buttons afresh at each showing, so that letters without a verb are disabled
// according to the current list. onDeactivated removes them again, or they would pile up.
void ChooseLetterPanelIrregular::onActivated() {
    if (!buttonTemplate) return rt::logError("ChooseLetterPanelIrregular: no button template");
    IrregularVerbsManager* m = IrregularVerbsManager::Instance();
    for (char c = 'A'; c <= 'Z'; ++c) {
        char small = char(c - 'A' + 'a');
        rt::Node& b = rt::instantiate(*buttonTemplate, &node());
        // The node name carries the letter: the click handler reads "B" back and filters by b.
        b.setName(std::string(1, c));
        b.setActive(true);
        if (auto* t = b.findInChildren<rt::Text>(rt::Inactive::Include)) t->setText(std::string{c, small});
        // Marks the button as a letter, which also tells onDeactivated to destroy it; the clear
        // button is kept.
        if (auto* l = b.get<ChooseLetterButtonIrregular>()) l->isClearFiltersButton = false;
        if (auto* button = b.get<rt::Button>())
            button->setInteractable(m && m->hasInfinitiveStartingWith(small));
    }
}

void ChooseLetterPanelIrregular::onDeactivated() {
    for (int i = node().childCount() - 1; i >= 0; --i) {
        rt::Node* c = node().child(i);
        auto* l = c->get<ChooseLetterButtonIrregular>();
        if (l && !l->isClearFiltersButton) c->destroy();
    }
}

void ChooseLetterButtonIrregular::OnClick() {
    IrregularVerbsManager* m = IrregularVerbsManager::Instance();
    if (m) {
        if (isClearFiltersButton)
            m->DisplayAllWords();
        else
            m->DisplayWordsStartingFromLetter(rt::utf8::toLower(firstChar(node().name())));
    }
    // Comes last because hiding the panel runs its onDeactivated, which destroys the letter button
    // now handling the click.
    if (node().parent()) node().parent()->setActive(false);
}

// ---- entry and return ----

std::string IrregularButton::currentActivityKey() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!loader) return {};
    const std::string& path = loader->LessonBundlePath;
    // Joins the part of the path before the first slash to the scene name: a bundle path starting
    // "Lesson28/" with scene Act4 gives "Lesson28/Act4". A path without a slash is used whole.
    return path.substr(0, path.find('/')) + "/" + loader->activeScene;
}

void IrregularButton::onStart() {
    lessonsWithIrregular = {"Lesson28/Act4", "Lesson28/Act5", "Lesson28/Act6", "Lesson29/Act3",
                            "Lesson29/Act4", "Lesson29/Act5", "Lesson30/Act4", "Lesson30/Act5",
                            "Lesson30/Act6", "Lesson30/Act7", "Lesson36/Act3", "Lesson36/Act4"};
    std::string key = currentActivityKey();
    // Only a button that leads back to an activity is tied to this list; the others stay visible
    // everywhere.
    if (backToAct && std::find(lessonsWithIrregular.begin(), lessonsWithIrregular.end(), key) ==
                         lessonsWithIrregular.end())
        node().setActive(false);
}

void IrregularButton::OnClick() {
    if (MainSettings* s = MainSettings::Instance()) {
        s->backToAct = backToAct;
        // Without a loader both values are stored empty, and BackIrregular then goes to the book
        // menu.
        AssetBundleLoader* loader = AssetBundleLoader::Instance();
        s->prevBundlePath = loader ? loader->LessonBundlePath : std::string();
        s->prevScene = loader ? loader->activeScene : std::string();
    }
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
}

void BackIrregular::OnClick() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!loader) return rt::logError("BackIrregular: no loader");
    MainSettings* s = MainSettings::Instance();
    // Returning needs both the flag and a saved scene; otherwise the book menu is loaded.
    if (s && s->backToAct && !s->prevScene.empty())
        loader->loadScene(s->prevScene, s->prevBundlePath, true);
    else
        loader->loadScene("BookMenu", "Assets/bookmenu", true);
}

// ---- toggles ----

void ToggleVisibleAll::OnClick() {
    // One flag drives the whole column, so texts switched singly by ToggleVisible fall back into
    // line at the next click.
    hidden = !hidden;
    for (auto& t : texts)
        if (t) t->setEnabled(!hidden);
}

void ToggleVisible::OnClick() {
    if (text) text->setEnabled(!text->enabled());
}
