#include "content/boot/BootDownloader.h"

#include <cmath>

#include "content/boot/EmbeddedContent.h"
#include "content/loader/AssetBundleLoader.h"
#include "core/popups/PopupManager.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "settings/main/MainSettings.h"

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
    // With embedded content and a missing folder nothing follows: the boot screen stays.
    if (bootCanvas) bootCanvas->setActive(!isReady());
}

void BootDownloader::openBookMenu() {
    if (auto* loader = AssetBundleLoader::Instance())
        loader->loadScene("BookMenu", "Assets/bookmenu", false);
    else
        rt::logError("boot: no screen loader in the root scene; the book menu cannot open");
}

std::string BootDownloader::progressText(float progress) {
    // nearbyint rounds halves to the even neighbour in the default rounding mode.
    return std::to_string(long(std::nearbyint(progress * 100.0f))) + " %";
}

void BootDownloader::OnDownloadStart(DownloadStartEvent&) {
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
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    const bool offline = e.offline || e.failures.empty();
    actionPopup = popups->popUp(
        "actionPopup2", offline ? "No internet connection found!" : "Download failed",
        offline ? "Probably a network error has occurred. Do you want to retry?"
                : retryQuestion(e, "The book's content"),
        [this] { startRoutine(retry()); }, [] { ExitApp::quitApplication(); }, true);
    if (!actionPopup) return;
    if (auto* label = PopupWindow::labelOf(actionPopup->no.get())) label->setText("Exit");
    if (auto* label = PopupWindow::labelOf(actionPopup->yes.get())) label->setText("Retry");
}

void BootDownloader::waitingForDataFolder(const std::string&) {
    if (!bootPopup.alive())
        if (auto* popups = PopupManager::Instance()) bootPopup = popups->popUp("BootPopup", "", 0);
    if (bootPopup.alive() && bootPopup->info)
        bootPopup->info->setText("Waiting for another Tetradio that is downloading...");
}

rt::Routine BootDownloader::retry() {
    if (!infoPopup.alive())
        if (auto* popups = PopupManager::Instance()) infoPopup = popups->popUp("InfoPopup", "", 0);
    co_await rt::seconds(2);
    if (infoPopup.alive()) infoPopup->destroy();
    startDownload();
}

void registerBootComponents() {
    rt::registerComponent<BootDownloader>("BootDownloader");
}
