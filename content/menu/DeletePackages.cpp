/*
 * Carries a deletion from the click to the closing notice. OnClick asks, the popup's yes handler
 * calls deleteAll, and deleteAll locks the data folder, hands the list to deletePackages and
 * dispatches the group update. The subclasses share that path and differ in their texts and in how
 * they fill files: DeleteGroup copies it from SetGroupEvent, DeleteAllLessons collects it from the
 * panel. The list is read when the deletion runs, not when the question is asked.
 */
#include "content/menu/DeletePackages.h"

#include <memory>

#include "content/download/DataFolderLock.h"
#include "content/menu/MenuPackages.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/events/EventManager.h"
#include "core/popups/PopupManager.h"
#include "runtime/base/Log.h"
#include "settings/main/MainSettings.h"

void deletePackages(std::vector<DLC>& packages) {
    SaveLoadManager* saves = SaveLoadManager::Instance();
    if (!saves) {
        rt::logError("cannot delete lessons: no SaveLoadManager in the root scene");
        return;
    }
    // OnClick makes the same test before asking; this one covers callers that come here without
    // going through the popup.
    if (MainSettings* settings = MainSettings::Instance(); settings && settings->EMBEDDED_ASSETS) {
        rt::logWarning("lessons that ship with the application are never deleted");
        return;
    }
    for (DLC& dlc : packages) {
        dlc.isDownloaded = false;
        saves->DeleteDLC(packageFileName(dlc));
        // Keys saved while no lesson was open are registered under the empty id: a package without a
        // lesson id must not take them with it.
        if (dlc.id.empty())
            rt::logWarning("package ", dlc.name, " names no lesson: no saved progress deleted with it");
        else
            saves->DeleteLesson(dlc.id);
    }
}

// ---- PackageDeleter ----

void PackageDeleter::OnClick() {
    EventManager::Instance().Dispatch(SoundClipEvent(clickSound.value));
    auto* popups = PopupManager::Instance();
    if (!popups) return;
    if (MainSettings* settings = MainSettings::Instance(); settings && settings->EMBEDDED_ASSETS) {
        notifyPopup = popups->popUp("NotifyPopup", kEmbeddedNotice, 3);
        return;
    }
    // The answer comes later, when this control may already be gone, so the handler holds a Ref
    // and asks alive() instead of capturing this.
    rt::Ref<PackageDeleter> self = this;
    actionPopup = popups->popUp(
        "ActionPopup", questionTitle(), questionMessage(),
        [self] {
            if (self.alive()) self->deleteAll();
        },
        true);
    if (!actionPopup) return;
    if (auto* label = PopupWindow::labelOf(actionPopup->cancel.get())) label->setText("No");
    if (auto* label = PopupWindow::labelOf(actionPopup->yes.get())) label->setText("Yes");
}

void PackageDeleter::deleteAll() {
    // Not while another downloader (a `tetradio sync`, another window) works in the data folder: it
    // would write into what is being deleted, and record it installed afterwards.
    MainSettings* settings = MainSettings::Instance();
    const std::string folder = settings ? settings->DEFAULT_PATH : std::string();
    // Declared outside the block so that a lock once taken is held until the function returns,
    // through the deletion and the update that follows it.
    std::unique_ptr<DataFolderLock> lock;
    if (!folder.empty()) {
        auto attempt = DataFolderLock::tryTake(folder);
        if (attempt.outcome == DataFolderLock::Outcome::Held) {
            rt::logInfo("lessons not deleted: another Tetradio is downloading into ", folder);
            if (auto* popups = PopupManager::Instance())
                notifyPopup = popups->popUp("NotifyPopup", kBusyNotice, 3);
            return;
        }
        lock = std::move(attempt.lock); // none when the folder cannot be written: deleting then says why
    }
    deletePackages(files);
    // Has to follow the deletion: the lesson buttons check their packages again on this event and
    // would otherwise still find them installed.
    EventManager::Instance().Dispatch(updateGroupEvent);
    if (auto* popups = PopupManager::Instance()) notifyPopup = popups->popUp("NotifyPopup", doneNotice(), 3);
}

void PackageDeleter::onActivated() {
    m_button.wire(*this, [this] { OnClick(); });
}

void PackageDeleter::onDeactivated() {
    m_button.unwire();
}

// ---- DeleteGroup ----

void DeleteGroup::onSetGroup(SetGroupEvent& e) {
    packageName = e.packageName;
    // Replaces the old list instead of adding to it, so packages of the group shown before are not
    // deleted along with this one.
    files = e.DLCList;
}

void DeleteGroup::onActivated() {
    PackageDeleter::onActivated();
    EventManager::Instance().AddListener<SetGroupEvent>(this, &DeleteGroup::onSetGroup);
}

void DeleteGroup::onDeactivated() {
    EventManager::Instance().RemoveListener<SetGroupEvent>(this, &DeleteGroup::onSetGroup);
    PackageDeleter::onDeactivated();
}

void DeleteGroup::onDestroyed() {
    EventManager::Instance().RemoveListener<SetGroupEvent>(this, &DeleteGroup::onSetGroup);
}

// ---- DeleteAllLessons ----

void DeleteAllLessons::onCreated() {
    // An assignment, so anything put into the list earlier is lost. WelcomeDownloader and
    // XmasDownloader therefore add their packages later, from onStart.
    files = lessonPackagesUnder(alignPanel.get());
}
