/*
 * Ties a lesson button's look, download and opening to whether its packages are installed. The
 * look is worked out at creation, on activation and on UpdateGroupEvent, which the download and
 * delete controls dispatch after changing packages. A finished download reaches openLesson through
 * OnDownloadComplete, a click on an installed lesson through whenInstalled. The two lessons
 * outside the groups also add their packages to the menu-wide lists.
 */
#include "content/menu/LessonDownloader.h"

#include "content/boot/EmbeddedContent.h"
#include "content/loader/AssetBundleLoader.h"
#include "content/menu/DeletePackages.h"
#include "content/menu/DownloadAllLessons.h"
#include "content/menu/MenuPackages.h"
#include "core/events/EventManager.h"
#include "core/popups/PopupWindow.h"
#include "runtime/base/Log.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/Button.h"
#include "settings/main/MainSettings.h"

// ---- LessonDownloader ----

std::string LessonDownloader::packageName() const {
    // The test keeps front() away from an empty vector, where it is undefined; the question title
    // is then just "Download " with no name after it.
    return files.empty() ? std::string() : files.front().name;
}

std::string LessonDownloader::questionTitle() const {
    return "Download " + packageName();
}

std::string LessonDownloader::questionMessage() const {
    return "Do you want to download " + packageName() + "?";
}

void LessonDownloader::refreshButton() {
    // More than a query: installed() resets the copies in files before it asks isReady(), so a
    // refresh also renews the list.
    bool ready = installed();
    if (auto* button = get<rt::Button>()) button->setInteractable(ready);
}

void LessonDownloader::openLesson() {
    if (bundlePath.empty()) {
        rt::logError(name(), ": Bundle path NOT set !!");
        return;
    }
    if (auto* loader = AssetBundleLoader::Instance())
        loader->loadScene(sceneName, bundlePath, true);
    else
        rt::logError(name(), ": no screen loader in the root scene; the lesson cannot open");
}

void LessonDownloader::OnDownloadComplete(DownloadCompleteEvent&) {
    if (!isReady()) return; // a lesson of several packages opens after the last
    if (auto* button = get<rt::Button>()) button->setInteractable(true);
    closeWaitingPopup();
    openLesson();
}

void LessonDownloader::onPointerClick(rt::PointerEventData& e) {
    // The button's own click needs it interactable; this one comes also while it looks disabled.
    if (e.button == 0) OnClick();
}

void LessonDownloader::onCreated() {
    DownloadFileManager::onCreated();
    refreshButton();
}

void LessonDownloader::onActivated() {
    EventManager::Instance().AddListener<UpdateGroupEvent>(this, &LessonDownloader::onUpdateGroup);
    // The listener is removed while the button is inactive, as when another group is shown, so an
    // update sent meanwhile was missed and the state is read anew.
    refreshButton();
}

void LessonDownloader::onDeactivated() {
    EventManager::Instance().RemoveListener<UpdateGroupEvent>(this, &LessonDownloader::onUpdateGroup);
    DownloadFileManager::onDeactivated();
}

void LessonDownloader::onDestroyed() {
    EventManager::Instance().RemoveListener<UpdateGroupEvent>(this, &LessonDownloader::onUpdateGroup);
    DownloadFileManager::onDestroyed();
}

void LessonDownloader::onUpdateGroup(UpdateGroupEvent&) {
    refreshButton();
}

// ---- the lessons outside the groups ----

namespace {
void markIfEmbedded(std::vector<DLC>& packages) {
    MainSettings* settings = MainSettings::Instance();
    if (settings && settings->EMBEDDED_ASSETS) markFromPackagedContent(packages);
}

void joinMenuLists(const rt::Node& self, const std::vector<DLC>& packages, ListEnd end) {
    rt::Scene* scene = self.scene();
    if (!scene) return;
    std::vector<DownloadAllLessons*> downloads;
    std::vector<DeleteAllLessons*> deletions;
    // Inactive controls are included because a hidden download-all or delete-all control still
    // needs the complete list when it is shown later.
    scene->findAllComponents(downloads, rt::Inactive::Include);
    scene->findAllComponents(deletions, rt::Inactive::Include);
    for (auto* d : downloads)
        addPackages(d->files, packages, end);
    for (auto* d : deletions)
        addPackages(d->files, packages, end);
}
} // namespace

void WelcomeDownloader::onCreated() {
    // The base call refreshes the button, so the marking has to come first for that look to take
    // it into account.
    markIfEmbedded(files);
    LessonDownloader::onCreated();
}

void WelcomeDownloader::onStart() {
    LessonDownloader::onStart();
    // Left to onStart because the menu-wide controls assign their lists in onCreated, which would
    // overwrite packages added before it.
    joinMenuLists(node(), files, ListEnd::Front);
}

void XmasDownloader::onCreated() {
    markIfEmbedded(files);
    LessonDownloader::onCreated();
}

void XmasDownloader::onStart() {
    LessonDownloader::onStart();
    // Joining at the opposite end from the welcome lesson makes the result independent of which of
    // the two starts first.
    joinMenuLists(node(), files, ListEnd::Back);
}
