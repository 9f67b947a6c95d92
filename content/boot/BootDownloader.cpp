/*
 * At start it settles which core packages are installed, either by marking those shipped with the
 * application or by clearing leftovers and downloading, and goes on to the book menu once
 * isReady() holds. Download events come back through the callbacks: they drive one progress popup,
 * and the completion that makes everything ready opens the menu. A failed connection or a menu
 * that does not open stops the boot instead, leaves the reason in halted and asks through
 * actionPopup. The answers that try again clear halted before they call startDownload(), so an old
 * reason does not outlive a new attempt.
 */
#include "content/boot/BootDownloader.h"

#include <cmath>

#include "content/boot/EmbeddedContent.h"
#include "content/download/PackageAddress.h"
#include "content/loader/AssetBundleLoader.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/popups/PopupManager.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "settings/main/MainSettings.h"

// Without a MainSettings instance embedded is false, so the boot takes the download path. The
// packages are marked or swept before isReady() is asked, because that answer picks the branch.
void BootDownloader::onStart() {
    DownloadFileManager::onStart();
    MainSettings* settings = MainSettings::Instance();
    bool embedded = settings && settings->EMBEDDED_ASSETS;
    if (embedded)
        markFromPackagedContent(files);
    else
        sweepLeftovers(downloadPath());
    if (isReady())
        openBookMenu();
    else if (!embedded)
        startDownload();
    else // a missing folder: nothing follows, the boot screen stays
        halted = "the book's content is not installed with the application";
    // When content is missing the canvas stays up, and OnDownloadComplete hides it later.
    if (bootCanvas) bootCanvas->setActive(!isReady());
}

namespace {
constexpr const char* kMenuBundle = "Assets/bookmenu";
} // namespace

// The handle from loadScene goes to watchBookMenu, which checks the outcome after the load has
// ended. In the else branch the comma ties the log call to the assignment, so both run only
// without a loader.
void BootDownloader::openBookMenu() {
    if (auto* loader = AssetBundleLoader::Instance())
        startRoutine(watchBookMenu(loader->loadScene("BookMenu", kMenuBundle, false)));
    else
        halted = "no screen loader in the root scene", rt::logError("boot: ", halted);
}

std::vector<DownloadFileManager::ExpectedScene> BootDownloader::expectedScenes() const {
    return {{kMenuBundle, "BookMenu"}}; // what openBookMenu opens
}

// Success is judged by whether the scene can be found once the opening routine has finished, not
// by a result from the loader.
rt::Routine BootDownloader::watchBookMenu(rt::RoutineHandle opening) {
    co_await rt::waitRoutine(opening);
    if (!runtime().findScene("BookMenu")) bookMenuDamaged();
}

void BootDownloader::bookMenuDamaged() {
    MainSettings* settings = MainSettings::Instance();
    auto* popups = PopupManager::Instance();
    bool embedded = settings && settings->EMBEDDED_ASSETS;
    // Set before the popup manager is looked up, so the reason is recorded even when no popup can
    // be shown.
    halted = "its content is damaged";
    rt::logError("boot: the book menu cannot be opened: ", halted);
    if (!popups) return;
    if (embedded) {
        // Nothing to fetch: the content came with the application, and only installing it again mends it.
        actionPopup = popups->popUp(
            "actionPopup2", "The book is damaged",
            "Its book menu cannot be opened. Please install the application again.",
            [] { ExitApp::quitApplication(); }, true);
        if (!actionPopup) return;
        // Exit is the only choice here, so the no button is hidden and yes carries the exit label.
        if (actionPopup->no) actionPopup->no->node().setActive(false);
        if (auto* label = PopupWindow::labelOf(actionPopup->yes.get())) label->setText("Exit");
        return;
    }
    actionPopup = popups->popUp(
        "actionPopup2", "The book menu is damaged",
        "Its package cannot be opened. Do you want to download it again?",
        [this] {
            // The package whose folder holds the menu's bundle is fetched again; the others stay.
            const std::string folder = std::string(kMenuBundle).substr(0, std::string(kMenuBundle).find('/'));
            SaveLoadManager* saves = SaveLoadManager::Instance();
            // The folder is the part of kMenuBundle before its slash: "Assets/bookmenu" gives
            // "Assets". A package matches when the folder name derived from its file name is the
            // same.
            for (DLC& dlc : files) {
                std::string file = lastPathSegment(platformDependedURL(dlc.URL));
                if (packageFolderName(file) != folder) continue;
                // The flag in memory and the stored record go together; dropping one alone would
                // leave them disagreeing about this package.
                dlc.isDownloaded = false;
                if (saves) saves->DeleteDLC(file);
            }
            halted.clear();
            startDownload();
        },
        [] { ExitApp::quitApplication(); }, true);
    if (!actionPopup) return;
    if (auto* label = PopupWindow::labelOf(actionPopup->no.get())) label->setText("Exit");
    if (auto* label = PopupWindow::labelOf(actionPopup->yes.get())) label->setText("Download");
}

// For example 0.125 becomes 12.5 and shows "12 %", while 0.375 becomes 37.5 and shows "38 %".
std::string BootDownloader::progressText(float progress) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::to_string(long(std::nearbyint(progress * 100.0f))) + " %";
}

void BootDownloader::OnDownloadStart(DownloadStartEvent&) {
    // A popup that is already up is kept, be it from an earlier start event or from
    // waitingForDataFolder.
    if (bootPopup.alive()) return;
    if (auto* popups = PopupManager::Instance()) bootPopup = popups->popUp("BootPopup", "", 0);
}

void BootDownloader::OnDownloadProgress(DownloadProgressEvent& e) {
    if (bootPopup.alive() && bootPopup->info) bootPopup->info->setText(progressText(e.progress));
}

void BootDownloader::OnDownloadComplete(DownloadCompleteEvent&) {
    if (!isReady()) return; // the next core package follows
    if (bootCanvas) bootCanvas->setActive(false);
    if (bootPopup.alive()) bootPopup->destroy();
    openBookMenu();
}

void BootDownloader::OnConnectionFailed(ConnectionFailedEvent& e) {
    // A failure event that lists no packages is treated as offline, so the other branch has at
    // least one cause to name.
    const bool offline = e.offline || e.failures.empty();
    halted = offline ? "no internet connection" : std::string();
    // Joins the causes as "package: cause; package: cause"; the separator is left out while halted
    // is still empty.
    if (!offline)
        for (const PackageFailure& f : e.failures)
            halted += (halted.empty() ? "" : "; ") + f.package + ": " + f.cause;
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    actionPopup = popups->popUp(
        "actionPopup2", offline ? "No internet connection found!" : "Download failed",
        offline ? "Probably a network error has occurred. Do you want to retry?"
                : retryQuestion(e, "The book's content", "The book's content"),
        [this] { startRoutine(retry()); }, [] { ExitApp::quitApplication(); }, true);
    if (!actionPopup) return;
    if (auto* label = PopupWindow::labelOf(actionPopup->no.get())) label->setText("Exit");
    if (auto* label = PopupWindow::labelOf(actionPopup->yes.get())) label->setText("Retry");
}

void BootDownloader::waitingForDataFolder(const std::string&) {
    // The wait can come before any start event, so the popup is made here if needed.
    // OnDownloadProgress later writes over this text in the same popup.
    if (!bootPopup.alive())
        if (auto* popups = PopupManager::Instance()) bootPopup = popups->popUp("BootPopup", "", 0);
    if (bootPopup.alive() && bootPopup->info)
        bootPopup->info->setText("Waiting for another Tetradio that is downloading...");
}

rt::Routine BootDownloader::retry() {
    if (!infoPopup.alive())
        if (auto* popups = PopupManager::Instance()) infoPopup = popups->popUp("InfoPopup", "", 0);
    // Cleared before the pause, so the boot does not read as stopped during the two seconds in
    // which the info popup shows.
    halted.clear();
    co_await rt::seconds(2);
    if (infoPopup.alive()) infoPopup->destroy();
    startDownload();
}

void registerBootComponents() {
    rt::registerComponent<BootDownloader>("BootDownloader");
}
