#pragma once
// BootDownloader: when the root scene starts, makes sure the book's core content (book menu, activity
// templates, shared assets) is installed, fetches what is missing with a progress popup, offers retry or
// exit when offline, and then opens the book menu beside the root scene. A book menu that does not open
// (a damaged package) is offered for download again, or, shipped with the application, named as damaged.

#include "content/download/DownloadCallbacks.h"
#include "content/download/DownloadFileManager.h"
#include "runtime/scene/Object.h"

class PopupWindow;

class BootDownloader : public DownloadFileManager,
                       public IDownloadStart,
                       public IDownloadProgress,
                       public IDownloadComplete,
                       public IConnectionFailed {
public:
    rt::Ref<rt::Node> bootCanvas; // shown while the core content is missing (optional)
    rt::Ref<PopupWindow> bootPopup;
    rt::Ref<PopupWindow> actionPopup;
    rt::Ref<PopupWindow> infoPopup;

    /// Why the boot stopped short of the book menu and waits for the learner (no connection, damaged
    /// content); empty while it is on its way or done. A run without a learner ends on it.
    std::string halted;

    void OnDownloadStart(DownloadStartEvent& e) override;
    void OnDownloadProgress(DownloadProgressEvent& e) override;
    void OnDownloadComplete(DownloadCompleteEvent& e) override;
    void OnConnectionFailed(ConnectionFailedEvent& e) override;

    /// "42 %": progress × 100 rounded to a whole number, halves to the even neighbour.
    static std::string progressText(float progress);

    template <class V>
    void fields(V& v) {
        DownloadFileManager::fields(v);
        v("bootCanvas", bootCanvas);
    }

protected:
    void onStart() override;
    void waitingForDataFolder(const std::string& message) override;
    std::vector<ExpectedScene> expectedScenes() const override;

private:
    void openBookMenu();
    rt::Routine watchBookMenu(rt::RoutineHandle opening);
    void bookMenuDamaged();
    rt::Routine retry();
};

void registerBootComponents();
