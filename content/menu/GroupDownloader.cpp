/*
 * Keeps its package list in step with the open group while active, and leaves questions, progress
 * and retries to its base class.
 */
#include "content/menu/GroupDownloader.h"

#include "core/events/EventManager.h"

void GroupDownloader::onSetGroup(SetGroupEvent& e) {
    packageName = e.packageName;
    // GroupButton sends the list once per lesson as it grows: three lessons of one package each
    // arrive as lists of 1, 2 and 3. Copying over the old list leaves the complete one.
    files = e.DLCList;
}

void GroupDownloader::OnDownloadComplete(DownloadCompleteEvent&) {
    EventManager::Instance().Dispatch(updateGroupEvent);
    if (isReady()) closeWaitingPopup();
}

void GroupDownloader::onActivated() {
    EventManager::Instance().AddListener<SetGroupEvent>(this, &GroupDownloader::onSetGroup);
    m_button.wire(*this, [this] { OnClick(); });
}

void GroupDownloader::onDeactivated() {
    EventManager::Instance().RemoveListener<SetGroupEvent>(this, &GroupDownloader::onSetGroup);
    m_button.unwire();
    DownloadFileManager::onDeactivated();
}

void GroupDownloader::onDestroyed() {
    EventManager::Instance().RemoveListener<SetGroupEvent>(this, &GroupDownloader::onSetGroup);
    DownloadFileManager::onDestroyed();
}
