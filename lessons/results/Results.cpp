/*
 * Reads the current lesson's record and shows it as done marks on the menu's entry buttons and as
 * rows with a total on the results screen. loadRecord is the common way in: it takes the lesson id
 * from SaveLoadManager, so LessonSetup must have set that id first. The menu buttons find their
 * own entry by comparing its scene id with the scene named by the SceneLoader on the same node.
 * LoadResults instead walks the whole record, copies a row template per listed entry and lets the
 * row's ResultAct or ResultPart fill in its texts.
 */
#include "lessons/results/Results.h"

#include <cmath>

#include "content/saveload/SaveLoadManager.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "lessons/navigation/Navigation.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Image.h"

namespace {

std::string currentLesson() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    return saves ? saves->lessonID : std::string();
}

/// Loads the current lesson's record into `data`; false when there is none.
bool loadRecord(LessonData& data) {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (!saves) return false;
    const std::string key = lessonInfoKey(saves->lessonID);
    // Checked before loading, so callers can tell a lesson without a record from one whose entries
    // are all untouched.
    if (!Storage::Instance().DataSaveExists(key)) return false;
    saves->Load(key, data);
    return true;
}

std::string buttonScene(const rt::Component& c) {
    auto* loader = c.get<SceneLoader>();
    // Without a SceneLoader the name is empty, which matches no entry that has a scene id.
    return loader ? loader->sceneName : std::string();
}

void setSprite(const rt::Component& c, const rt::Asset<rt::Sprite>& sprite) {
    // The asset whole, so its path names the picture even where it could not be decoded.
    if (auto* image = c.get<rt::Image>()) {
        image->sprite = sprite;
        if (rt::Runtime::exists()) rt::Runtime::current().markDirty();
    }
}

void show(const rt::Ref<rt::Node>& ok, const rt::Ref<rt::Node>& notDone, bool done) {
    // Exactly one of the two nodes is meant to be visible; a reference that is not set is passed
    // over.
    if (rt::Node* n = ok.get()) n->setActive(done);
    if (rt::Node* n = notDone.get()) n->setActive(!done);
}

void setText(const rt::Ref<rt::Text>& t, std::string s) {
    if (rt::Text* text = t.get()) text->setText(std::move(s));
}

std::string counted(int n, const char* one, const char* many) {
    // Only 1 takes the singular, so 0 gives "0 attempts".
    return std::to_string(n) + (n == 1 ? one : many);
}

} // namespace

int roundedPercent(float value) {
    // lround takes halves away from zero whatever the rounding mode: 12.5 becomes 13.
    return int(std::lround(value));
}

void CheckActivityState::onStart() {
    if (!loadRecord(lessonData)) return;
    const std::string scene = buttonScene(*this);
    // Only ever switches to the done image; an unfinished activity keeps the picture it already
    // has.
    for (const ActivityData& a : lessonData.data)
        if (a.isActivity && a.isCompleted && a.sceneID == scene) setSprite(*this, doneSprite);
}

void CheckPartState::onStart() {
    if (!loadRecord(lessonData)) return;
    const std::string scene = buttonScene(*this);
    // Unlike CheckActivityState, this sets an image either way, and an entry marked as an activity
    // gets the default one even when completed.
    for (const ActivityData& a : lessonData.data)
        if (a.sceneID == scene) setSprite(*this, !a.isActivity && a.isCompleted ? doneSprite : defaultSprite);
}

void ResultAct::SetData(const ActivityData& data) {
    setText(actName, data.name);
    setText(times, counted(data.attempts, " attempt", " attempts"));
    setText(score, std::to_string(data.score) + "/" + std::to_string(data.totalScore));
    show(ok, notDone, data.isChecked);
    // Avoids dividing by zero; with no total the percentage text stays as it was. A score of 3 out
    // of 7 gives 42.86 and shows "43%".
    if (data.totalScore != 0)
        setText(percentage,
                std::to_string(roundedPercent(float(data.score) / float(data.totalScore) * 100.0f)) + "%");
}

void ResultPart::SetData(const ActivityData& data) {
    setText(actName, data.name);
    setText(times, counted(data.attempts, " time", " times"));
    show(ok, notDone, data.isCompleted);
}

void LoadResults::onCreated() {
    if (!loadRecord(lessonData)) return rt::logError(currentLesson(), ".Info NOT exists !!");
    int scores = 0, totals = 0;
    for (const ActivityData& a : lessonData.data) {
        if (!a.showOnScore) continue;
        if (a.isActivity) {
            rt::Node* prefab = actPrefab.get();
            // Ends the whole build, so later rows and the total are not written either.
            if (!prefab) return rt::logError("LoadResults: no row template for activities");
            rt::Node& row = rt::instantiate(*prefab, actContainer.get());
            // The copy is switched on explicitly, so the template itself may be kept inactive in
            // the scene.
            row.setActive(true);
            if (auto* r = row.findInChildren<ResultAct>(rt::Inactive::Include)) r->SetData(a);
            // Points are summed rather than percentages averaged: 3/4 and 1/16 make 4/20, shown as
            // 20.
            scores += a.score;
            totals += a.totalScore;
        } else {
            rt::Node* prefab = partPrefab.get();
            if (!prefab) return rt::logError("LoadResults: no row template for parts");
            rt::Node& row = rt::instantiate(*prefab, partContainer.get());
            row.setActive(true);
            if (auto* r = row.findInChildren<ResultPart>(rt::Inactive::Include)) r->SetData(a);
        }
    }
    // When no listed activity has points, the text configured in the scene document is shown
    // instead.
    if (totals != 0)
        totalScoreText =
            std::to_string(roundedPercent(float(scores) * 100.0f / float(totals))) + kPercentSign;
    setText(totalScore, totalScoreText);
}

void ActNameColorizer::Colorize() {
    rt::Text* text = get<rt::Text>();
    if (!text) return;
    const std::string& s = text->getText();
    auto has = [&](const char* word) { return s.find(word) != std::string::npos; };
    // The search is case-sensitive and the first match wins, so a title with both "Reading" and
    // "Video" gets colorRead. A title with none of the words keeps its colour.
    if (has("Vocabulary"))
        text->setColor(colorVoc);
    else if (has("Reading"))
        text->setColor(colorRead);
    else if (has("Video"))
        text->setColor(colorVid);
    else if (has("song"))
        text->setColor(colorSong);
}

void registerResultsComponents() {
    rt::registerComponent<CheckActivityState>("CheckActivityState");
    rt::registerComponent<CheckPartState>("CheckPartState");
    rt::registerComponent<LoadResults>("LoadResults");
    rt::registerComponent<ResultAct>("ResultAct");
    rt::registerComponent<ResultPart>("ResultPart");
    rt::registerComponent<ActNameColorizer>("ActNameColorizer");
}
