// UpdateDownloader: the update download, its notices and the restart from the book menu.

#include "content/update/UpdateDownloader.h"

#include <algorithm>
#include <cmath>

#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "content/update/UpdateManager.h"
#include "core/popups/PopupManager.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"

namespace {

void storePackage(const DLC& d) {
    if (SaveLoadManager* saves = SaveLoadManager::Instance())
        saves->SaveDLC(packageKey(d), d);
    else
        Storage::Instance().SaveData(packageKey(d), d);
}

void relabelButton(rt::Button* button, const std::string& label) {
    if (rt::Text* t = PopupWindow::labelOf(button)) t->setText(label);
}

} // namespace

std::string UpdateDownloader::progressText(int position, int count, float progress) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return "Update " + std::to_string(position) + " / " + std::to_string(count) + "  -  " +
           std::to_string(long(std::nearbyint(progress * 100.0f))) + " %";
}

std::string UpdateDownloader::namesOf(const std::vector<DLC>& packages) {
    std::string out;
    for (const DLC& d : packages)
        out += (out.empty() ? "" : ", ") + (d.name.empty() ? packageKey(d) : d.name);
    return out;
}

void UpdateDownloader::onDeactivated() {
    DownloadFileManager::onDeactivated();
    // Leaving (or quitting) mid-update: what is in counts, the rest stays installed as it was.
    if (m_applying) settle();
}

void UpdateDownloader::onCreated() {
    DownloadFileManager::onCreated();
    if (updateManager) files = updateManager->updates;
}

void UpdateDownloader::startUpdate() {
    if (!updateManager || updateManager->updates.empty() || isBusy) return;
    if (!askFirst) return applyUpdates();
    auto* popups = PopupManager::Instance();
    if (!popups) return applyUpdates();
    const auto& updates = updateManager->updates;
    rt::Ref<UpdateDownloader> self = this;
    actionPopup = popups->popUp(
        "ActionPopup", "New content",
        "A new version of " + namesOf(updates) + (updates.size() == 1 ? " is" : " are") +
            " ready. Do you want to download it? Your progress is kept.",
        [self] {
            if (self.alive()) self->applyUpdates();
        },
        true);
    if (actionPopup) {
        relabelButton(actionPopup->cancel.get(), "No");
        relabelButton(actionPopup->yes.get(), "Yes");
    }
}

void UpdateDownloader::applyUpdates() {
    if (!updateManager || isBusy) return;
    m_applied = false;
    // Another process on the same data folder (the window, or tetradio sync) may have installed some
    // already: its record then holds a newer ETag than the one found changed. Those are not fetched twice.
    std::vector<DLC> elsewhere;
    for (const DLC& d : updateManager->updates) {
        DLC stored;
        try {
            Storage::Instance().LoadData(packageKey(d), stored);
        } catch (const StorageError& e) {
            rt::logError("cannot load the record of ", packageKey(d), ": ", e.what());
            continue;
        }
        if (stored.isDownloaded && stored.remoteETag != d.remoteETag) elsewhere.push_back(d);
    }
    if (!elsewhere.empty()) {
        rt::logInfo("already installed meanwhile: ", namesOf(elsewhere));
        updateManager->forgetApplied(elsewhere);
    }
    files = updateManager->updates;
    if (files.empty()) {
        m_applied = true;
        if (restartAfter && !elsewhere.empty()) startRoutine(reBoot());
        return;
    }
    // The installed flag goes, so the download manager fetches the package again; the installed folder
    // stays until the new archive is whole and unpacked over it.
    for (DLC& d : files) {
        d.isDownloaded = false;
        d.isUpdated = false;
        storePackage(d);
    }
    rt::logInfo("applying updates: ", namesOf(files));
    m_position = 1;
    m_applying = true;
    startDownload();
    startRoutine(waitAndFinish());
}

std::vector<DLC> UpdateDownloader::settle() {
    // Whatever came in is applied, also when the run stopped short: a retry fetches only the rest.
    std::vector<DLC> done;
    for (DLC& d : files) {
        const DLC* before = nullptr;
        if (updateManager)
            for (const DLC& u : updateManager->updates)
                if (packageKey(u) == packageKey(d)) before = &u;
        // A new version that failed to install leaves the old one in place under its old ETag.
        const bool fresh = d.isDownloaded && (!before || d.remoteETag != before->remoteETag);
        if (fresh) {
            d.isUpdated = true;
            storePackage(d);
            done.push_back(d);
        } else if (before) {
            // Not in yet: the old content is still unpacked and stays installed, under its record as it
            // was (the old ETag: a later check still sees it changed); a retry clears the flag again.
            d = *before;
            d.isDownloaded = true;
            storePackage(d);
        }
    }
    if (updateManager && !done.empty()) updateManager->forgetApplied(done);
    m_applying = false;
    return done;
}

rt::Routine UpdateDownloader::waitAndFinish() {
    co_await rt::nextFrame();
    co_await rt::until([this] { return !isBusy; });
    const std::vector<DLC> done = settle();
    if (done.empty() || done.size() < files.size()) co_return; // the failure popup (or sync) tells why
    rt::logInfo("updates applied: ", namesOf(files));
    m_applied = true;
    if (infoPopup) infoPopup->destroy();
    if (restartAfter) startRoutine(reBoot());
}

void UpdateDownloader::OnDownloadStart(DownloadStartEvent& e) {
    for (size_t i = 0; i < files.size(); ++i)
        if (packageKey(files[i]) == e.fileName) m_position = int(i) + 1;
    if (!infoPopup.alive())
        if (auto* popups = PopupManager::Instance()) infoPopup = popups->popUp("InfoPopup", "", 0);
}

void UpdateDownloader::OnDownloadProgress(DownloadProgressEvent& e) {
    if (PopupWindow* popup = infoPopup.get(); popup && popup->info)
        popup->info->setText(progressText(m_position, int(files.size()), e.progress));
}

void UpdateDownloader::OnDownloadComplete(DownloadCompleteEvent&) {}

void UpdateDownloader::OnConnectionFailed(ConnectionFailedEvent& e) {
    if (infoPopup) infoPopup->destroy();
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    rt::Ref<UpdateDownloader> self = this;
    const bool offline = e.offline || e.failures.empty();
    actionPopup = popups->popUp(
        "ActionPopup", offline ? "No internet connection found!" : "Update failed",
        offline ? "Probably a network error has occurred. Do you want to retry?"
                : retryQuestion(e, "The new version"),
        [self] {
            if (self.alive()) self->applyUpdates();
        },
        true);
    if (actionPopup) relabelButton(actionPopup->yes.get(), "Retry");
}

rt::Routine UpdateDownloader::reBoot() {
    // The root scene stays; the book starts over from its menu, opened afresh from the updated bundles.
    if (auto* loader = AssetBundleLoader::Instance()) loader->loadScene("BookMenu", "Assets/bookmenu", true);
    co_return;
}
