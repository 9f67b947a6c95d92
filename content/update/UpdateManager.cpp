// UpdateManager and UpdatesButton.
//   1. The stored record
//   2. The info file: getUpdateInfo, checkUpdateInfo
//   3. The walk: checkForUpdates, requestUpdate
//   4. Moments, the button, registration

#include "content/update/UpdateManager.h"

#include <algorithm>
#include <chrono>

#include "content/download/DownloadFileManager.h"
#include "content/download/PackageAddress.h"
#include "content/saveload/SaveLoadManager.h"
#include "content/update/UpdateDownloader.h"
#include "content/update/VersionCompare.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/base/Platform.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/RoutineScheduler.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Button.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/main/MainSettings.h"

// ---- 1. The stored record ----

namespace {
/// Wall-clock seconds: other parties (a server, a printer, the disk) take real time, also in headless
/// runs whose frame clock is virtual.
double wallSeconds() {
    // The steady clock counts from an arbitrary point, so only differences between two readings
    // mean anything; in return, setting the system time cannot move a deadline.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
} // namespace

// Splits at "\n", "\r" or "\r\n", the pair counting as one break. Blank lines are kept, so
// "7\r\n\r\nA" gives "7", "" and "A"; a break at the very end adds no extra line.
std::vector<std::string> updateInfoLines(const std::string& body) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            if (c == '\r' && i + 1 < body.size() && body[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

std::string packageKey(const DLC& package) {
    MainSettings* settings = MainSettings::Instance();
    return lastPathSegment(insertPlatformFolder(package.URL, rt::platform().kind,
                                                settings ? settings->DLC_FOLDER : std::string()));
}

void UpdateManager::storeRecord() {
    UpdateManagerRecord r{remoteURL, updates, urls, checkDone, remoteUpdateInfoETag, remoteUpdateInfoVersion};
    try {
        Storage::Instance().SaveData(kStorageKey, r);
    } catch (const StorageError& e) {
        rt::logError("cannot store the update check: ", e.what());
    }
}

void UpdateManager::loadRecord() {
    // Seeded with the present members, so that a missing key leaves them as they are. They are
    // replaced only after a load without error, never by a half-read record.
    UpdateManagerRecord r{remoteURL, updates, urls, checkDone, remoteUpdateInfoETag, remoteUpdateInfoVersion};
    try {
        Storage::Instance().LoadData(kStorageKey, r);
    } catch (const StorageError& e) {
        rt::logError("the stored update check cannot be read (", e.what(), "); starting afresh");
        return;
    }
    remoteURL = r.remoteURL;
    updates = r.updates;
    urls = r.urls;
    checkDone = r.checkDone;
    remoteUpdateInfoETag = r.remoteUpdateInfoETag;
    remoteUpdateInfoVersion = r.remoteUpdateInfoVersion;
}

// Writes each pending package's record with the flag cleared, then empties the check in memory.
// The check's own stored record stays as it is until the next storeRecord.
void UpdateManager::resetUpdates() {
    for (DLC& d : updates) {
        d.isUpdated = false;
        if (SaveLoadManager* saves = SaveLoadManager::Instance())
            saves->SaveDLC(packageKey(d), d);
        else
            Storage::Instance().SaveData(packageKey(d), d);
    }
    updates.clear();
    urls.clear();
    checkDone = false;
    remoteETag.clear();
    request.reset();
    remoteUpdateInfoETag.clear();
    remoteUpdateInfoVersion.clear();
    currentDLC = DLC{};
}

// Matches by package key, not by ETag: an applied package carries a new ETag while its entry here
// still holds the old one.
void UpdateManager::forgetApplied(const std::vector<DLC>& applied) {
    std::erase_if(updates, [&](const DLC& u) {
        return std::any_of(applied.begin(), applied.end(),
                           [&](const DLC& a) { return packageKey(a) == packageKey(u); });
    });
    storeRecord();
}

// ---- 2. The info file ----

rt::Routine UpdateManager::fetchInfo(bool& ok) {
    // On success the finished request stays in the member: the caller reads body and headers from
    // it, then resets it.
    request = rt::net::defaultClient().get(remoteURL);
    // The null test ends the wait when the request is dropped meanwhile, as resetUpdates does;
    // `ok` is then false.
    co_await rt::until([this] { return !request || request->isDone(); });
    ok = request && !request->hasError();
    if (request && request->hasError())
        rt::logWarning("update information ", remoteURL, ": ", request->error());
}

rt::Routine UpdateManager::getUpdateInfo() {
    rt::logInfo("getUpdateInfo");
    bool ok = false;
    co_await fetchInfo(ok);
    if (ok) {
        const auto lines = updateInfoLines(request->bodyText());
        if (lines.empty()) {
            rt::logWarning("update information ", remoteURL, " is empty");
        } else {
            // The first line is the list's version, the others are package addresses: "7", "A",
            // "", "B" gives version "7" and the addresses A and B.
            remoteUpdateInfoVersion = lines[0];
            remoteUpdateInfoETag = request->header("ETag");
            for (size_t i = 1; i < lines.size(); ++i)
                if (!lines[i].empty()) urls.push_back(lines[i]);
        }
    }
    request.reset();
    storeRecord();
    // Fetches the same address again. If its ETag is the one just noted, the new-list branch is
    // passed over and the walk starts, unless checkDone is set.
    co_await checkUpdateInfo();
}

rt::Routine UpdateManager::checkUpdateInfo() {
    rt::logInfo("checkUpdateInfo");
    bool ok = false;
    co_await fetchInfo(ok);
    if (!ok) {
        request.reset();
        co_return;
    }
    const auto lines = updateInfoLines(request->bodyText());
    const std::string eTag = request->header("ETag");
    // Released before a follow-up starts: the request member is the follow-up's then.
    request.reset();
    if (lines.empty()) {
        rt::logWarning("update information ", remoteURL, " is empty");
    } else if (remoteUpdateInfoETag != eTag &&
               VersionCompare::IsVersionLater(lines[0], remoteUpdateInfoVersion)) {
        rt::logInfo("NEW INFO");
        // With the key gone, a run killed before the new list is stored makes startCheck take the
        // getUpdateInfo path again.
        Storage::Instance().DeleteData(kStorageKey);
        // The addresses of the old list go with it; what was found changed stays until applied.
        urls.clear();
        checkDone = false;
        // Tracked as a routine of its own, not awaited, so this one can end while isChecking still
        // sees the check going on.
        track(getUpdateInfo());
    } else if (!checkDone) {
        // An unchanged list is walked only while unfinished; `urls` then holds just the addresses
        // still to be asked.
        track(checkForUpdates());
    }
}

// ---- 3. The walk ----

rt::Routine UpdateManager::checkForUpdates() {
    rt::logInfo("checkForUpdates");
    m_walkStopped = false;
    // Each store is a synced write: the walk stores when it found something, and otherwise once a second,
    // so a run killed outright asks a second's worth of addresses again and loses no finding.
    double storedAt = wallSeconds();
    // Going from the back, erasing the current entry leaves the lower indices valid. The list may
    // also be emptied while requestUpdate waits, hence the second range check inside and the copy
    // of the address.
    for (int i = int(urls.size()) - 1; i >= 0 && !m_walkStopped; --i) {
        if (i >= int(urls.size())) continue;
        const std::string address = urls[size_t(i)];
        currentDLC = DLC{};
        currentDLC.URL = address;
        const std::string key = currentDLC.fileName();
        if (rt::paths::isPlainFileName(key)) {
            try {
                Storage::Instance().LoadData(key, currentDLC);
            } catch (const StorageError& e) {
                rt::logError("cannot load the record of ", key, ": ", e.what());
            }
        } else {
            rt::logWarning("update information lists ", address, ", which ends in no package file name");
        }
        const size_t found = updates.size();
        // Only installed packages are asked about; the others simply leave the list.
        if (currentDLC.isDownloaded) {
            URL = address;
            co_await requestUpdate();
            // Leaves before the erase: the address that failed stays in `urls`, and the next run
            // begins with it.
            if (m_walkStopped) break;
        }
        // Looked up by value, because the list may have changed during the wait.
        if (auto it = std::find(urls.begin(), urls.end(), address); it != urls.end()) urls.erase(it);
        currentDLC = DLC{};
        if (updates.size() != found || wallSeconds() - storedAt >= 1.0) {
            storeRecord();
            storedAt = wallSeconds();
        }
    }
    currentDLC = DLC{};
    // A stopped walk leaves addresses behind, so checkDone stays unset and a later checkUpdateInfo
    // resumes it.
    if (urls.empty()) checkDone = true;
    storeRecord();
}

// Asks for the headers until an ETag comes. A request error stops the whole walk; no ETag by the
// deadline gives up on this package only, and the walk goes on to the next address.
rt::Routine UpdateManager::requestUpdate() {
    const std::string name = lastPathSegment(URL);
    rt::logInfo(name);
    const DownloadSettings& s = downloadSettings();
    // One deadline covers all tries together, pauses included.
    const double deadline = wallSeconds() + s.headTimeoutSeconds;
    remoteETag.clear();
    while (remoteETag.empty()) {
        request = rt::net::defaultClient().head(URL);
        co_await rt::until([&] { return !request || request->isDone() || wallSeconds() >= deadline; });
        if (request && request->isDone() && request->hasError()) {
            rt::logWarning("update check of ", name, " stopped: ", request->error(),
                           "; the rest is looked at in a later run");
            request.reset();
            m_walkStopped = true;
            co_return;
        }
        if (request && request->isDone()) remoteETag = request->header("ETag");
        request.reset();
        if (!remoteETag.empty()) break;
        if (wallSeconds() >= deadline) {
            rt::logWarning("update check: ", URL, " gives no ETag (waited ", int(s.headTimeoutSeconds),
                           " s); left out this time");
            co_return;
        }
        // The pause is cut at the deadline: with 1 s left and a delay of 3 s it lasts 1 s.
        const double pauseEnd = std::min(deadline, wallSeconds() + s.retryDelaySeconds);
        co_await rt::until([pauseEnd] { return wallSeconds() >= pauseEnd; });
    }
    // The flag is tested again because resetUpdates may have blanked currentDLC during the waits.
    if (currentDLC.isDownloaded && isOutDated()) {
        // Findings outlive a change of list, so the package may already be waiting from an earlier
        // walk.
        const bool known =
            std::any_of(updates.begin(), updates.end(), [&](const DLC& u) { return packageKey(u) == name; });
        if (!known) {
            rt::logInfo(name, " changed on the server (ETag ", remoteETag, ", installed ",
                        currentDLC.remoteETag, ")");
            // The entry keeps the installed ETag, not the server's. UpdateDownloader relies on
            // that: with "a" here, a stored record showing "b" means the new version is in.
            updates.push_back(currentDLC);
        }
    }
}

// ---- 4. Moments, the button, registration ----

bool UpdateManager::startCheck() {
    // The result tells whether a check was started, not whether it found anything.
    if (remoteURL.empty()) return false;
    if (!ConnectionHandler::GetConnectionStatus()) {
        rt::logInfo("update check skipped: no internet connection");
        return false;
    }
    if (Storage::Instance().DataSaveExists(kStorageKey))
        track(checkUpdateInfo());
    else
        track(getUpdateInfo());
    return true;
}

void UpdateManager::track(rt::Routine routine) {
    m_checks.push_back(startRoutine(std::move(routine)));
}

bool UpdateManager::isChecking() {
    // Finished routines are dropped on each call. A follow-up is tracked before the routine that
    // starts it ends, so the answer does not turn false between the two.
    std::erase_if(m_checks, [this](rt::RoutineHandle h) { return !runtime().routines().isRunning(h); });
    return !m_checks.empty();
}

void UpdateManager::onCreated() {
    rt::net::pollDefaultClientEachFrame(runtime());
    loadRecord();
    // Comes after loadRecord, so that a configured address wins over the stored one.
    if (!configuredURL.empty()) remoteURL = configuredURL;
}

void UpdateManager::onStart() {
    startCheck();
}

void UpdateManager::onDeactivated() {
    request.reset();
    // Routines stop before the record is stored, so the lists no longer change. An address being
    // asked at this moment is still in `urls` and is asked again later.
    stopAllRoutines();
    m_checks.clear();
    // Without an address no check can have run, and storing a record would steer a later
    // startCheck to checkUpdateInfo.
    if (!remoteURL.empty()) storeRecord();
}

void UpdateManager::onDestroyed() {
    request.reset();
}

rt::Button* UpdatesButton::target() {
    return button ? button.get() : get<rt::Button>();
}

void UpdatesButton::show(bool on) {
    // When the button sits on another node, only that node is switched; this component stays
    // active, and onUpdate can still show the button later.
    if (rt::Button* b = target(); b && &b->node() != &node())
        b->node().setActive(on);
    else if (b)
        node().setActive(on);
}

void UpdatesButton::onStart() {
    const bool has = updateManager && updateManager->hasUpdate();
    show(has);
    // Watching makes sense only while a check runs and nothing is known yet; otherwise the answer
    // is already final for this start.
    m_watching = !has && updateManager && updateManager->isChecking();
}

void UpdatesButton::onUpdate() {
    // Waits for the whole chain of checks, then decides once and stops watching.
    if (!m_watching || !updateManager || updateManager->isChecking()) return;
    m_watching = false;
    if (updateManager->hasUpdate()) show(true);
}

void UpdatesButton::onActivated() {
    if (auto* b = target()) b->onClick.add([this] { OnClick(); }, this);
}

void UpdatesButton::onDeactivated() {
    // Removes by the owner given in onActivated, so switching off and on again does not stack
    // listeners.
    if (auto* b = target()) b->onClick.removeOwner(this);
}

void UpdatesButton::OnClick() {
    if (updateDownloader) updateDownloader->startUpdate();
}

void registerUpdateComponents() {
    // The strings are the type names under which the components are registered; UpdateDownloader
    // is included although its code has its own source file.
    rt::registerComponent<UpdateManager>("UpdateManager");
    rt::registerComponent<UpdatesButton>("UpdatesButton");
    rt::registerComponent<UpdateDownloader>("UpdateDownloader");
}
