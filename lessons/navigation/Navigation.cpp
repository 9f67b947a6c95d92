/*
 * Turns clicks on lesson buttons into scene changes, a reset popup, an opened panel or an external
 * program. ClickControl ties a subclass's OnClick to the button while the control is active, and
 * the scene-changing controls go through open(), which hands scene and bundle names to the loader.
 * NextAct works out its target from the loader's active scene and needs LessonSetup::numOfActs
 * counted beforehand by the lesson menu. Its button starts in the state held by SceneData and then
 * follows NextActivityEvent. OpenGame checks its path at each click, spawns the program and
 * collects ended children in onUpdate.
 */
#include "lessons/navigation/Navigation.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/events/EventManager.h"
#include "core/popups/PopupManager.h"
#include "lessons/setup/LessonSetup.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Image.h"
#include "settings/main/MainSettings.h"

extern char** environ;

namespace fs = std::filesystem;

// Sections: shared - NextAct - SceneLoader, ToMenu, ToBack - ResetLesson - TitleBar - OpenGame -
// ChooseCategoryButton - registration.

namespace {

void play(const rt::Asset<rt::AudioClip>& clip) {
    EventManager::Instance().Dispatch(SoundClipEvent(clip.value));
}

std::string lessonBundle() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    return loader ? loader->LessonBundlePath : std::string();
}

void open(const std::string& scene, const std::string& bundle) {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    if (!loader) return rt::logError("no loader to open \"", scene, "\"");
    loader->loadScene(scene, bundle, true);
}

} // namespace

void ClickControl::onActivated() {
    // The handler is registered with this control as owner, so onDeactivated can remove it;
    // otherwise a reactivated control would react twice to one click.
    if (auto* b = get<rt::Button>()) b->onClick.add([this] { OnClick(); }, this);
}

void ClickControl::onDeactivated() {
    if (auto* b = get<rt::Button>()) b->onClick.removeOwner(this);
}

// ---- NextAct ----

void NextAct::onCreated() {
    AssetBundleLoader* loader = AssetBundleLoader::Instance();
    currentScene = loader ? loader->activeScene : std::string();
    // Skips the first three characters: "Act12" leaves "12", while a name of three characters or
    // fewer leaves nothing and ends as number 0.
    const std::string digits = currentScene.size() > 3 ? currentScene.substr(3) : std::string();
    m_number = 0;
    for (char c : digits) {
        // The limit is tested before the next digit is added, so the number never passes 1000009
        // and cannot overflow an int.
        if (c < '0' || c > '9' || m_number > 100000) {
            m_number = 0;
            break;
        }
        m_number = m_number * 10 + (c - '0');
    }
    if (m_number == 0) rt::logError("NextAct: \"", currentScene, "\" is not an activity scene");
    // "Act4" gives "Act5". The name is built even after the last activity, because destination()
    // then answers "Score" instead.
    nextScene = currentScene.substr(0, 3) + std::to_string(m_number + 1);
    if (auto* image = get<rt::Image>()) {
        image->sprite = isLast() ? spriteScore : spriteNext;
        runtime().markDirty();
    }
}

bool NextAct::isLast() const {
    // With 5 activities, Act4 compares 5 < 5 and is not last; Act5 compares 5 < 6 and is.
    return LessonSetup::numOfActs < m_number + 1;
}

std::string NextAct::destination() const {
    return isLast() ? "Score" : nextScene;
}

void NextAct::setClickable(bool on) {
    if (auto* b = get<rt::Button>()) b->setInteractable(on);
}

void NextAct::onStart() {
    SceneData* data = SceneData::find(runtime());
    // Without a SceneData, or when the scene is not an entry of the lesson, the button starts
    // disabled until an event enables it.
    setClickable(data && data->activityData && data->activityData->isChecked);
}

void NextAct::onActivated() {
    // The base call attaches the click handler; an override that left it out would never receive
    // clicks.
    ClickControl::onActivated();
    EventManager::Instance().AddListener<NextActivityEvent, NextAct>(this, &NextAct::OnNextActivity);
}

void NextAct::onDeactivated() {
    ClickControl::onDeactivated();
    EventManager::Instance().RemoveListener<NextActivityEvent, NextAct>(this, &NextAct::OnNextActivity);
}

void NextAct::OnNextActivity(NextActivityEvent& e) {
    setClickable(e.isEnabled);
}

void NextAct::OnClick() {
    auto* b = get<rt::Button>();
    // Tests the state again here, so a direct call to OnClick cannot skip an activity whose button
    // is disabled.
    if (!b || !b->isInteractable()) return;
    play(clickSound);
    open(destination(), lessonBundle());
}

// ---- SceneLoader, ToMenu, ToBack ----

void SceneLoader::onStart() {
    if (bundleName.empty()) bundleName = lessonBundle();
}

void SceneLoader::OnClick() {
    EventManager::Instance().Dispatch(SoundClipEvent());
    open(sceneName, bundleName);
}

void ToMenu::OnClick() {
    play(clickSound);
    open("LessonMenu", lessonBundle());
}

void ToBack::onStart() {
    MainSettings* settings = MainSettings::Instance();
    // The flag is static, so all ToBack controls share the value set by whichever started last.
    backToVoc = settings && settings->favouriteIsOn;
}

void ToBack::OnClick() {
    open(backToVoc ? "Vocabulary" : "LessonMenu", lessonBundle());
}

// ---- ResetLesson ----

void ResetLesson::OnClick() {
    PopupManager* popups = PopupManager::Instance();
    if (!popups) return rt::logError("ResetLesson: no popups");
    popups->popUp(
        actionPopup, "Reset", "This will reset your score.",
        [] {
            // The managers are looked up when the callback runs, and nothing is captured, so it
            // does not depend on this control still existing.
            SaveLoadManager* saves = SaveLoadManager::Instance();
            if (!saves) return rt::logError("ResetLesson: no SaveLoadManager");
            // Deletes the record before the menu opens, so that LessonSetup finds none there and
            // creates a blank one.
            saves->DeleteLesson(saves->lessonID);
            open("LessonMenu", lessonBundle());
        },
        true);
}

// ---- TitleBar ----

void TitleBar::onStart() {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (rt::Text* t = titleText.get(); t && saves) t->setText(saves->lessonTitle);
}

// ---- OpenGame ----

std::string OpenGame::resolvedPath() const {
    MainSettings* settings = MainSettings::Instance();
    if (!settings || settings->DEFAULT_PATH.empty()) return rt::logError("OpenGame: no data folder"), "";
    std::string relative = pathToExe;
    // On POSIX systems a backslash is an ordinary file name character, so it must become a slash
    // before the path is split into folders.
    std::replace(relative.begin(), relative.end(), '\\', '/');
    if (relative.empty() || fs::path(relative).is_absolute())
        return rt::logError("OpenGame: \"", pathToExe, "\" is not a path inside the data folder; refused"),
               "";
    std::error_code ec;
    fs::path root = fs::weakly_canonical(settings->DEFAULT_PATH, ec);
    // Resolves ".." and symbolic links in the part that exists, so the comparison below sees where
    // the path really leads.
    fs::path exe = fs::weakly_canonical(root / relative, ec);
    if (ec) return rt::logError("OpenGame: cannot resolve \"", pathToExe, "\": ", ec.message()), "";
    // Compares whole path elements, so "/data2/x" does not pass for "/data". With root "/data",
    // "games/a" leaves "games" over and is accepted, "../x" stops before the root's end, and "."
    // leaves nothing over; the last two are refused.
    auto [r, e] = std::mismatch(root.begin(), root.end(), exe.begin(), exe.end());
    if (r != root.end() || e == exe.end())
        return rt::logError("OpenGame: \"", pathToExe, "\" leads out of the data folder; refused"), "";
    if (!fs::is_regular_file(exe, ec))
        return rt::logError("OpenGame: no program at \"", exe.string(), "\""), "";
    return exe.string();
}

void OpenGame::OnClick() {
    const std::string& kind = rt::platform().kind;
    if (kind == "Android" || kind == "iPhone" || kind == "iOS")
        return rt::logInfo("OpenGame: external programs start on desktops only");
    std::string exe = resolvedPath();
    if (exe.empty()) return;
    // argv needs writable, null-terminated characters, which a vector provides without casting
    // away const.
    std::vector<char> arg0(exe.begin(), exe.end());
    arg0.push_back('\0');
    char* argv[] = {arg0.data(), nullptr};
    pid_t pid = 0;
    int rc = posix_spawn(&pid, exe.c_str(), nullptr, nullptr, argv, environ);
    // posix_spawn returns its error number instead of setting errno, so the message is made from
    // rc.
    if (rc != 0) return rt::logError("OpenGame: cannot start \"", exe, "\": ", std::strerror(rc));
    rt::logInfo("OpenGame: started ", exe);
    m_children.push_back(pid);
}

void OpenGame::onUpdate() {
    std::erase_if(m_children, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // waitpid gives 0 while the child still runs, which keeps it in the list. ECHILD means
        // there is no such child left to wait for, so its pid is dropped too.
        return r == pid || (r < 0 && errno == ECHILD);
    });
}

// ---- ChooseCategoryButton ----

void ChooseCategoryButton::OnClick() {
    play(clickSound);
    if (rt::Node* p = panel.get()) p->setActive(true);
}

// ---- registration ----

void registerNavigationComponents() {
    rt::registerComponent<NextAct>("NextAct");
    rt::registerComponent<SceneLoader>("SceneLoader");
    rt::registerComponent<ToMenu>("ToMenu");
    rt::registerComponent<ToBack>("ToBack");
    rt::registerComponent<ResetLesson>("ResetLesson");
    rt::registerComponent<TitleBar>("TitleBar");
    rt::registerComponent<OpenGame>("OpenGame");
    rt::registerComponent<ChooseCategoryButton>("ChooseCategoryButton");
}
