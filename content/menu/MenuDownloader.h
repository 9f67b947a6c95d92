#pragma once
// MenuDownloader: what the book menu's download controls share (lesson buttons, the group download, the
// download of every lesson). A click on a control whose packages are all installed does whatever the
// control does then (a lesson button opens its lesson); otherwise a question asks to download, "Yes"
// starts the download behind a waiting popup that shows "<package>  -  42 %", and a lost connection
// offers to retry. A failure with another cause (a broken package, a full disk) is named in the offer.
//
// Install state lives in the stored package records, the one place every control of the menu reads:
// a control's own list is only a view, refreshed from storage (installed()) whenever it is asked, and
// UpdateGroupEvent tells the lesson buttons to look again after downloads and deletions.

#include <string>

#include "content/download/DownloadCallbacks.h"
#include "content/download/DownloadFileManager.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Object.h"

class PopupWindow;

class MenuDownloader : public DownloadFileManager,
                       public IDownloadStart,
                       public IDownloadProgress,
                       public IDownloadComplete,
                       public IConnectionFailed {
public:
    rt::Ref<PopupWindow> actionPopup;    // the question, or the retry offer
    rt::Ref<PopupWindow> infoPopup;      // the waiting popup with the progress text
    rt::Asset<rt::AudioClip> clickSound; // played by the effects player on every click

    template <class V>
    void fields(V& v) {
        DownloadFileManager::fields(v);
        v("clickSound", clickSound);
    }

    /// A click: the click sound, then the installed action or the download question.
    void OnClick();
    /// The "Yes" of the question: the waiting popup, then the download.
    void startStep();

    /// Forgets what the list believes and reads the stored records again: true when every package of
    /// `files` is installed. A record deleted meanwhile (by another control) reads as not installed.
    bool installed();

    void OnDownloadStart(DownloadStartEvent& e) override;
    void OnDownloadProgress(DownloadProgressEvent& e) override;
    void OnConnectionFailed(ConnectionFailedEvent& e) override;

    /// "L1  -  42 %": the package's name, two spaces, a hyphen, two spaces, the rounded percentage.
    static std::string progressText(const std::string& fileName, float progress);

protected:
    virtual std::string questionTitle() const = 0;
    virtual std::string questionMessage() const = 0;
    /// What a click does when everything is installed; nothing unless a control says otherwise.
    virtual void whenInstalled() {}

    void closeWaitingPopup();
    void waitingForDataFolder(const std::string& message) override;
    /// The lesson menus every lesson button of the book menu opens (download-all and the groups fetch
    /// packages of several lessons).
    std::vector<ExpectedScene> expectedScenes() const override;

private:
    rt::Routine retry();
};
