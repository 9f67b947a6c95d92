/*
 * Runs the dialogue around a download for the lesson, group and download-all controls. A click
 * leads to whenInstalled when everything is present, otherwise to a question whose yes goes
 * through startStep to startDownload. The download's callbacks then write progress into infoPopup
 * or, on failure, replace it with a retry question. The steps that open infoPopup check alive()
 * first, so a second one is not stacked on it; subclasses close it from OnDownloadComplete.
 */
#include "content/menu/MenuDownloader.h"

#include "content/boot/BootDownloader.h"
#include "content/menu/LessonDownloader.h"
#include "core/events/EventManager.h"
#include "core/popups/PopupManager.h"
#include "runtime/scene/Routine.h"
#include "runtime/scene/Runtime.h"

namespace {
void relabel(rt::Button* button, const std::string& label) {
    if (rt::Text* text = PopupWindow::labelOf(button)) text->setText(label);
}
} // namespace

std::string MenuDownloader::progressText(const std::string& fileName, float progress) {
    return fileName + "  -  " + BootDownloader::progressText(progress);
}

// Clears the copies before asking, because a package deleted since the last look could still carry
// isDownloaded as true and count as installed.
bool MenuDownloader::installed() {
    // The stored record, when there is one, overwrites the list's copy; when it was deleted nothing would,
    // so the copy starts from nothing but its address, name and lesson id.
    for (DLC& dlc : files)
        dlc = DLC{dlc.URL, dlc.name, dlc.id};
    return isReady();
}

void MenuDownloader::OnClick() {
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
    if (installed()) {
        whenInstalled();
        return;
    }
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    rt::Ref<MenuDownloader> self = this;
    actionPopup = popups->popUp(
        "ActionPopup", questionTitle(), questionMessage(),
        [self] {
            if (self.alive()) self->startStep();
        },
        true);
    if (!actionPopup) return;
    relabel(actionPopup->cancel.get(), "No");
    relabel(actionPopup->yes.get(), "Yes");
}

void MenuDownloader::startStep() {
    if (!infoPopup.alive())
        if (auto* popups = PopupManager::Instance()) infoPopup = popups->popUp("InfoPopup", "", 0);
    startDownload();
}

// Keeps the popup that startStep opened, and opens one when a download starts without it, as after
// retry().
void MenuDownloader::OnDownloadStart(DownloadStartEvent&) {
    if (infoPopup.alive()) return;
    if (auto* popups = PopupManager::Instance()) infoPopup = popups->popUp("InfoPopup", "", 0);
}

void MenuDownloader::OnDownloadProgress(DownloadProgressEvent& e) {
    // Progress that arrives once the popup is gone is dropped; it does not bring the popup back.
    if (infoPopup.alive() && infoPopup->info) infoPopup->info->setText(progressText(e.fileName, e.progress));
}

void MenuDownloader::OnConnectionFailed(ConnectionFailedEvent& e) {
    closeWaitingPopup();
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    rt::Ref<MenuDownloader> self = this;
    // Only a missing connection is told as one; any other cause is named as it is.
    const bool offline = e.offline || e.failures.empty();
    // An empty failure list counts as offline, so failures.front() is reached with at least one
    // entry. If 2 of 5 packages fail, retryQuestion gets the first failed package's name and "2
    // lessons"; a control with a single package passes "This lesson" instead of the name.
    actionPopup = popups->popUp(
        "ActionPopup", offline ? "No internet connection found!" : "Download failed",
        offline
            ? "Probably a network error has occurred. Do you want to retry?"
            : retryQuestion(e, files.size() == 1 ? std::string("This lesson") : e.failures.front().package,
                            std::to_string(e.failures.size()) + " lessons"),
        [self] {
            if (self.alive()) self->startRoutine(self->retry());
        },
        true);
    // The cancel button keeps its own label and only closes.
    if (actionPopup) relabel(actionPopup->yes.get(), "Retry");
}

rt::Routine MenuDownloader::retry() {
    if (!infoPopup.alive())
        if (auto* popups = PopupManager::Instance()) infoPopup = popups->popUp("InfoPopup", "", 0);
    co_await rt::seconds(2);
    // Closed before the restart so that OnDownloadStart opens a fresh popup with no text left from
    // the failed attempt.
    closeWaitingPopup();
    startDownload();
}

void MenuDownloader::waitingForDataFolder(const std::string&) {
    if (infoPopup.alive() && infoPopup->info)
        infoPopup->info->setText("Waiting for another Tetradio that is downloading...");
}

// Answers for the lesson buttons of the whole menu, not just this control's files. Inactive ones
// are included because GroupButton hides the buttons of the groups not shown.
std::vector<DownloadFileManager::ExpectedScene> MenuDownloader::expectedScenes() const {
    std::vector<ExpectedScene> out;
    for (const LessonDownloader* button :
         runtime().findAllComponents<LessonDownloader>(rt::Inactive::Include))
        if (!button->bundlePath.empty() && !button->sceneName.empty())
            out.push_back({button->bundlePath, button->sceneName});
    return out;
}

void MenuDownloader::closeWaitingPopup() {
    // The alive() test lets callers close without checking, even when the popup was never opened
    // or is already gone.
    if (infoPopup.alive()) infoPopup->destroy();
}
