/*
 * Does the start-up work of the application, keeps canvases matched to the screen while it runs,
 * and ends it on request. onCreated settles the data folder first, then compares the stored
 * version with the running one, and after that may wipe old content. StoreUpdateVersion has to
 * precede resetOnUpdate because it can cancel the reset, and the volumes are loaded last so that
 * they reflect what the reset left. Preferences and volumes go through the shared Storage
 * instance.
 */
#include "settings/main/MainSettings.h"

#include <filesystem>

#include "core/popups/PopupManager.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/base/Platform.h"
#include "runtime/input/EventSystem.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/UiSystem.h"

namespace fs = std::filesystem;

rt::Ref<MainSettings> MainSettings::s_instance;

void MainSettings::onCreated() {
    // 1. Singleton claim; a duplicate removes its object but still runs the steps (they change nothing).
    if (!s_instance.alive())
        s_instance = this;
    else if (s_instance.get() != this)
        node().destroy();

    // 2. Frame pacing.
    auto& p = rt::platform();
    // The platform hooks may be unset, so each is tested before its call.
    if (p.setVSync) p.setVSync(false);
    runtime().clock().setTargetFrameRate(60);
    if (p.setTargetFrameRate) p.setTargetFrameRate(60);

    // 3. The data folder.
    if (DEFAULT_PATH.empty()) DEFAULT_PATH = p.persistentDataPath;
    // Embedded content overrides even a configured DEFAULT_PATH.
    if (EMBEDDED_ASSETS) DEFAULT_PATH = p.packagedContentPath;
    // The same rule that guards the reset: packages are never unpacked into the root or a home folder.
    if (!DEFAULT_PATH.empty() && rt::paths::isRootOrHomeFolder(DEFAULT_PATH)) {
        rt::logError("refusing the data folder \"", DEFAULT_PATH, "\": ", rt::paths::kRootOrHomeFolder,
                     "; using ", p.persistentDataPath, " instead");
        DEFAULT_PATH = p.persistentDataPath;
    }

    // 4 and 5.
    StoreUpdateVersion();
    // With embedded assets DEFAULT_PATH is the packaged content itself, and a reset would delete
    // the book.
    if (!EMBEDDED_ASSETS) resetOnUpdate();
    loadVolumes();
}

namespace {

// Both initialiser lists below fill this record by position, volume before value, while the class
// declares them the other way round. All four are floats, so a swapped order would still compile.
struct VolumeSave {
    float musicVolume = 1.0f;
    float musicValue = 0;
    float SFXVolume = 1.0f;
    float SFXValue = 0;
    template <class V>
    void fields(V& v) {
        v("musicVolume", musicVolume);
        v("musicValue", musicValue);
        v("SFXVolume", SFXVolume);
        v("SFXValue", SFXValue);
    }
};

// A value outside 0 to 1 becomes full volume, not the nearest bound: -0.2 and 1.5 both give 1. NaN
// fails both comparisons and gives 1 as well.
float volumeIn(float v) {
    return v >= 0 && v <= 1 ? v : 1.0f;
}

} // namespace

void MainSettings::loadVolumes() {
    // Loading goes into a copy seeded with the current values, so a read that throws halfway
    // leaves the members as they were.
    VolumeSave save{musicVolume, musicValue, SFXVolume, SFXValue};
    try {
        Storage::Instance().LoadData(kVolumesKey, save);
    } catch (const StorageError& e) {
        rt::logWarning("the stored volumes cannot be read (", e.what(), "); using the defaults");
        return;
    }
    musicVolume = volumeIn(save.musicVolume);
    musicValue = volumeIn(save.musicValue);
    SFXVolume = volumeIn(save.SFXVolume);
    SFXValue = volumeIn(save.SFXValue);
}

void MainSettings::storeVolumes() {
    Storage::Instance().SaveData(kVolumesKey, VolumeSave{musicVolume, musicValue, SFXVolume, SFXValue});
}

void MainSettings::StoreUpdateVersion() {
    auto& storage = Storage::Instance();
    const std::string& version = rt::platform().version;
    // A first run has no stored version; the empty string then differs from any non-empty version
    // and counts as a change.
    std::string stored = storage.GetString("AppVersion").value_or("");
    if (stored == version) RESET_ON_UPDATE = false;
    // Written after the comparison; written earlier, the two versions would match at every launch
    // and no reset would happen.
    storage.SetString("AppVersion", version); // committed: that is the flush
}

void MainSettings::resetOnUpdate() {
    if (!RESET_ON_UPDATE) return;
    rt::logInfo("application version changed: deleting downloaded content and saved progress");
    DeleteAppData();
    Storage::Instance().DeleteAll();
    // On a duplicate object Instance() is a different one, so both flags are cleared.
    if (MainSettings* i = Instance()) i->RESET_ON_UPDATE = false;
    RESET_ON_UPDATE = false;
    // DeleteAll also removed the version StoreUpdateVersion had just written. Without this line
    // the next launch would look like an update and wipe everything again.
    Storage::Instance().SetString("AppVersion", rt::platform().version);
}

void MainSettings::DeleteAppData() {
    const std::string& path = Instance() ? Instance()->DEFAULT_PATH : DEFAULT_PATH;
    if (path.empty()) return;
    std::error_code ec;
    // With an error code a missing or unreadable folder gives false instead of throwing, and there
    // is nothing to delete.
    if (!fs::is_directory(path, ec)) return;
    // A misconfigured data folder must never turn a reset into the loss of a user's own files.
    if (rt::paths::isRootOrHomeFolder(path)) {
        rt::logError("refusing to delete the contents of \"", path,
                     "\": it is not a folder of this application");
        return;
    }
    // Files first, then folders with everything in them; links are removed, never followed.
    std::vector<fs::path> files, folders;
    for (auto& entry : fs::directory_iterator(path, ec)) {
        // is_directory follows links, so a link to a folder needs the second test; it lands in
        // files, where remove takes away the link and not its target.
        if (entry.is_directory(ec) && !entry.is_symlink(ec))
            folders.push_back(entry.path());
        else
            files.push_back(entry.path());
    }
    // remove returns false without an error when the file is already gone, so that case is not
    // logged. A failure does not stop the remaining deletions.
    for (auto& f : files)
        if (!fs::remove(f, ec) && ec) rt::logError("cannot delete ", f.string(), ": ", ec.message());
    for (auto& d : folders) {
        fs::remove_all(d, ec);
        if (ec) rt::logError("cannot delete ", d.string(), ": ", ec.message());
    }
}

float MainSettings::screenMatchFor(int width, int height) {
    // Integer division drops the fraction: 1920 by 1080 gives 1 and matches the width, 2400 by
    // 1080 gives 2 and matches the height. A height of 0 counts as 0, avoiding a division by zero.
    int quotient = height == 0 ? 0 : width / height;
    return quotient >= 2 ? 1.0f : 0.0f;
}

void MainSettings::onStart() {
    if (auto& keep = rt::platform().setKeepScreenOn) keep(true);
}

void MainSettings::onUpdate() {
    if (rt::input().keyDown(rt::Key::Escape)) {
        ExitApp::quitApplication();
        return;
    }
    // Once, not at every failed save: the learner can go on, and the log has the details.
    if (!m_toldProgressNotKept && !Storage::Instance().keepsData()) {
        // The flag is set only once a popup manager exists, so a notice that cannot be shown yet
        // is tried again next frame.
        if (auto* popups = PopupManager::Instance()) {
            m_toldProgressNotKept = true;
            popups->popUp("NotifyPopup", kProgressNotKeptNotice, 8);
        }
    }
    // Every frame, so scenes loaded later are adapted without further calls.
    rt::Vec2 screen{float(rt::platform().screenWidth), float(rt::platform().screenHeight)};
    if (auto* ui = rt::UiSystem::current()) screen = ui->screenSize();
    float match = screenMatchFor(int(screen.x), int(screen.y));
    for (auto* scaler : runtime().findAllComponents<rt::CanvasScaler>(rt::Inactive::Include)) {
        // match is exactly 0 or 1, so comparing floats for equality works here, and an unchanged
        // scaler causes no redraw.
        if (scaler->matchWidthOrHeight == match) continue;
        scaler->matchWidthOrHeight = match;
        runtime().markDirty();
    }
}

void MainSettings::onApplicationQuit() {
    // The next launch starts with the default window mode and size.
    auto& p = rt::platform();
    auto& storage = Storage::Instance();
    storage.DeleteData(p.fullscreenKey);
    storage.DeleteData(p.heightKey);
    storage.DeleteData(p.widthKey);
}

void ExitApp::quitApplication() {
    // A platform's own quit hook takes precedence; the runtime is asked directly only where none
    // is set.
    if (auto& quit = rt::platform().quit)
        quit();
    else
        rt::Runtime::current().quit();
}

void ExitApp::OnClick() {
    quitApplication();
}

void ExitApp::onStart() {
    if (auto* button = get<rt::Button>()) button->onClick.add([this] { OnClick(); }, this);
}

void registerSettingsComponents() {
    rt::registerComponent<MainSettings>("MainSettings");
    rt::registerComponent<ExitApp>("ExitApp");
}
