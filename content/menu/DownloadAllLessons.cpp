/*
 * Gathers the packages under the panel once, at creation, then reports on their download. Each
 * completion refreshes the lesson buttons, while the closing notice waits until isReady() accepts
 * the whole list.
 */
#include "content/menu/DownloadAllLessons.h"

#include "content/boot/EmbeddedContent.h"
#include "content/menu/MenuPackages.h"
#include "core/events/EventManager.h"
#include "core/popups/PopupManager.h"
#include "settings/main/MainSettings.h"

void DownloadAllLessons::onCreated() {
    DownloadFileManager::onCreated();
    files = lessonPackagesUnder(alignPanel.get());
    MainSettings* settings = MainSettings::Instance();
    if (settings && settings->EMBEDDED_ASSETS) {
        // Works on the list collected just above, so the order of the two steps matters; the
        // welcome and holiday buttons mark their own packages.
        markFromPackagedContent(files);
        // Lesson buttons that came to life before this marking look again.
        EventManager::Instance().Dispatch(updateGroupEvent);
    }
}

void DownloadAllLessons::OnDownloadComplete(DownloadCompleteEvent&) {
    EventManager::Instance().Dispatch(updateGroupEvent);
    if (!isReady()) return;
    closeWaitingPopup();
    if (auto* popups = PopupManager::Instance()) popups->popUp("NotifyPopup", "All lessons downloaded!", 3);
}

void DownloadAllLessons::onActivated() {
    m_button.wire(*this, [this] { OnClick(); });
}

void DownloadAllLessons::onDeactivated() {
    m_button.unwire();
    DownloadFileManager::onDeactivated();
}
