#pragma once
// DownloadFileManager: the base of every downloader. It turns a list of package records into installed
// packages: completes each address, asks the server for the size and ETag (HEAD), fetches the missing
// bytes with a ranged GET appended to the partial file, retries until the file is whole, unpacks zip
// packages, writes the info file, and stores the record after every step, so an interrupted download
// resumes where it stopped. It reports through the event bus and the four callback interfaces
// (DownloadCallbacks.h) that a concrete downloader on the same scene object implements.
//
// A run takes the data folder's lock (DataFolderLock), so two processes never fetch into the same files;
// while another holds it the run waits and says so. A package that cannot be installed (an error status,
// a server without a size, a broken package, a full disk) is given up and the run goes on with the next;
// at the end ConnectionFailedEvent names each failure and its cause in plain words. No connection ends
// the run at once (`offline`). Cut transfers are resumed after a pause (3 s, doubled after every attempt
// that brought no bytes, at most 60 s), each after the connection probe passed. Every wait for the
// network is measured in real seconds, also on the virtual clock of headless runs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/download/DownloadCallbacks.h"
#include "core/events/Events.h"
#include "core/records/DLC.h"
#include "runtime/archive/Unzip.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Routine.h"

namespace rt::net {
class HttpRequest;
}
class DataFolderLock;

/// Settings of every download manager, set by the application (from the book's configuration).
struct DownloadSettings {
    /// Prefix of configured package addresses that the looked-up server address replaces.
    std::string serverPlaceholder = "https://content.invalid/";
    /// How long the HEAD step may take to give an answer with a Content-Length.
    double headTimeoutSeconds = 15;
    /// Pause before another attempt; doubled after each attempt in a row that brought no bytes.
    double retryDelaySeconds = 3;
    double maxRetryDelaySeconds = 60;
    /// Attempts in a row that bring no bytes (refused, cut before the body, a wrong answer) before the
    /// run ends with a failed connection.
    int maxFailuresWithoutProgress = 6;
    /// Error statuses (4xx, 5xx) in a row for one package retried before the run ends.
    int maxStatusRetries = 2;
    /// Receive and write block; the body is never held whole in memory.
    size_t writeBlockBytes = 256 * 1024;
    rt::archive::UnpackLimits unpackLimits;
};

DownloadSettings& downloadSettings();

class DownloadFileManager : public rt::Component {
public:
    DownloadFileManager();
    ~DownloadFileManager() override;

    // --- set on the scene object ---
    /// Target folder; empty means the data folder DEFAULT_PATH.
    std::string pathToDownload;
    /// The packages this downloader is responsible for, in order.
    std::vector<DLC> files;

    // --- state of the package being handled ---
    /// Effective address (placeholder replaced, platform folder inserted).
    std::string URL;
    std::string dlcName;
    std::shared_ptr<rt::net::HttpRequest> request;
    float lastProgress = 0;
    DownloadStartEvent downloadStartEvent;
    DownloadProgressEvent downloadProgressEvent;
    DownloadCompleteEvent downloadCompleteEvent;
    ConnectionFailedEvent connectionFailedEvent;

    // --- derived from URL when read ---
    std::string fileName() const;
    std::string downloadPath() const;
    std::string filePath() const;
    std::string extractDir() const;
    std::string infoFileName() const;
    std::string infoFile() const;
    bool isZipped() const;
    bool fileCompleted() const;
    /// allFilesCompleted().
    bool isReady() { return allFilesCompleted(); }

    /// Begins downloading whatever in `files` is not yet installed, after a connection probe that does
    /// not block the frame loop.
    /// A scene the screens will open from what a manager installs: its bundle, relative to the data
    /// folder ("L1/lesson1"), and the scene's name. A package whose folder should hold such a bundle
    /// replaces an install only when that bundle opens and holds the scene.
    struct ExpectedScene {
        std::string bundlePath;
        std::string sceneName;
    };

    void startDownload();
    /// The failures of a run in plain words, short enough for a popup however many packages failed:
    /// "<one> could not be installed: the disk is full." for one package, "<several> could not be ..." for
    /// several that failed alike, else a line per cause naming its packages ("Lesson 2: the server
    /// answered 404", "Lesson 3 and 5 more: the disk is full"), at most three lines. `several` empty: the
    /// count of packages.
    static std::string failureText(const ConnectionFailedEvent& e, const std::string& one,
                                   const std::string& several = {});
    /// failureText followed by "Do you want to retry?" (on a line of its own after a list).
    static std::string retryQuestion(const ConnectionFailedEvent& e, const std::string& one,
                                     const std::string& several = {});
    /// At start: when no other process holds `folder`, removes what killed unpacks left there.
    static void sweepLeftovers(const std::string& folder);
    /// Stops a run at once (a signal, a quit): the bytes received so far are written and recorded, so the
    /// next run resumes from them.
    void interruptRun();
    /// Refreshes every record from storage; true when every package of `files` is installed.
    bool allFilesCompleted();
    /// Refreshes one record: drops a stored record whose package is gone from disk, then loads it.
    void loadDLCs(DLC& dlc);
    /// Replaces "platform_OS" by the platform folder followed by DLC_FOLDER.
    std::string platformDependedURL(const std::string& url) const;
    /// Appends a block to the current package's info file.
    void writeInfoFile();

    // --- the steps, as cooperative routines ---
    rt::Routine fileDownload();
    rt::Routine requestRemoteFile();
    rt::Routine downloadFileAsync();
    rt::Routine extractFile();

    // --- bus handlers: forward to the callback interfaces ---
    void onDownloadStart(DownloadStartEvent& e);
    void onDownloadProgress(DownloadProgressEvent& e);
    void onDownloadComplete(DownloadCompleteEvent& e);
    void onConnectionFailed(ConnectionFailedEvent& e);

    template <class V>
    void fields(V& v) {
        v("pathToDownload", pathToDownload);
        v("files", files);
    }

protected:
    DLC currentDLC;
    bool isBusy = false;

    /// Another process (or downloader) holds the data folder: the run waits. Called once per wait.
    virtual void waitingForDataFolder(const std::string& message) { (void)message; }

    /// The scenes the screens will open from what this manager installs; see ExpectedScene.
    virtual std::vector<ExpectedScene> expectedScenes() const { return {}; }

    void onCreated() override;
    /// The runtime ends a component's routines when its node is hidden: the run stops there (the partial
    /// file stays and the next run resumes from it).
    void onDeactivated() override;
    void onDestroyed() override;
    void onApplicationQuit() override;

private:
    void removeListeners();
    bool completeAddress();
    void storeRecord();
    /// Gives up the current package: `why` for the log, `cause` in plain words for the learner.
    void failRun(std::string why, std::string cause, bool offline = false);
    void endRun();
    rt::Routine probeThenDownload();
    rt::Routine takeDataFolder();
    void releaseRun();
    rt::Routine pauseBeforeRetry(bool madeProgress);
    rt::Routine statusFailure(const std::string& what, int status);
    bool storedAsDownloaded();
    std::string packageLabel() const;
    void dropPartialFile(const std::string& why);

    std::unique_ptr<DataFolderLock> folderLock;
    std::vector<PackageFailure> runFailures; // of the run so far
    bool runOffline = false;
    // Per package of a run.
    std::string runFailure; // set: the package is given up
    std::string failureCause;
    bool failureOffline = false;
    std::string remoteLastModified; // of the last HEAD answer
    DLC recordBefore;               // the package's record as the run found it
    int failuresWithoutProgress = 0;
    int statusFailures = 0;
    int unpackFailures = 0;
    bool unpacked = false;
};

/// Registers the download components for scene documents.
void registerDownloadComponents();
