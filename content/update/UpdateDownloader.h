#pragma once
// UpdateDownloader: applies what the update checker found. Each changed package loses its installed
// flag and is downloaded again by the download manager (resume, checks and all); the new archive is
// unpacked over the installed folder only once it is whole, so the old content stays usable until
// then. Learner progress lives in the preferences and is never touched. When every package is in, each
// record is marked `isUpdated` and the book starts over from its menu (reBoot).

#include <string>
#include <vector>

#include "content/download/DownloadCallbacks.h"
#include "content/download/DownloadFileManager.h"
#include "runtime/scene/Object.h"
#include "runtime/scene/TypeRegistry.h"

class PopupWindow;
class UpdateManager;

class UpdateDownloader : public DownloadFileManager,
                         public IDownloadStart,
                         public IDownloadProgress,
                         public IDownloadComplete,
                         public IConnectionFailed {
public:
    rt::Ref<UpdateManager> updateManager;
    rt::Ref<PopupWindow> actionPopup;
    rt::Ref<PopupWindow> infoPopup;
    /// Off: apply without asking (tetradio sync --update); on: the learner confirms first.
    bool askFirst = true;
    /// Off: stay where we are after applying (sync has no screens to restart).
    bool restartAfter = true;

    /// Asks (when askFirst), then downloads every package of the update list.
    void startUpdate();
    /// Downloads now, without asking.
    void applyUpdates();
    /// True from applyUpdates until its outcome is known (applied() or not).
    bool applying() const { return m_applying; }
    /// Every package of the last update is installed again.
    bool applied() const { return m_applied; }

    void OnDownloadStart(DownloadStartEvent& e) override;
    void OnDownloadProgress(DownloadProgressEvent& e) override;
    void OnDownloadComplete(DownloadCompleteEvent& e) override;
    void OnConnectionFailed(ConnectionFailedEvent& e) override;
    rt::Routine reBoot();

    /// "Update 2 / 3  -  57 %": the package's place in the list counted from 1, the list's length, and
    /// progress × 100 rounded to a whole number (halves to the even neighbour).
    static std::string progressText(int position, int count, float progress);
    /// "Lesson 1: At school, Music": the packages' names in plain words.
    static std::string namesOf(const std::vector<DLC>& packages);

    template <class V>
    void fields(V& v) {
        DownloadFileManager::fields(v);
        v("updateManager", updateManager);
        v("askFirst", askFirst);
    }
    static void methods(rt::MethodList<UpdateDownloader>& m) {
        m("startUpdate", &UpdateDownloader::startUpdate);
    }

protected:
    void onCreated() override;
    void onDeactivated() override;

private:
    rt::Routine waitAndFinish();
    /// Marks what came in as updated and puts back the records of what did not; returns what came in.
    std::vector<DLC> settle();
    int m_position = 1;
    bool m_applied = false;
    bool m_applying = false;
};
