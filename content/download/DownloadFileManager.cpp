// DownloadFileManager.
//   1. Settings, derived paths, address completion
//   2. Records: isReady, loadDLCs, storing
//   3. startDownload and the run (fileDownload), failures and pauses
//   4. HEAD (requestRemoteFile), ranged GET (downloadFileAsync), unpacking (extractFile), info file
//   5. Bus handlers and moments

#include "content/download/DownloadFileManager.h"
#include "core/storage/StorageRecords.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "content/download/DownloadFileHandler.h"
#include "content/download/InfoFile.h"
#include "content/download/PackageAddress.h"
#include "content/saveload/SaveLoadManager.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "runtime/archive/UnpackJob.h"
#include "runtime/archive/ZipDirectory.h"
#include "runtime/base/Log.h"
#include "runtime/base/Paths.h"
#include "runtime/base/Platform.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/connection/DBConnectionManager.h"
#include "settings/main/MainSettings.h"

namespace fs = std::filesystem;

// ---- 1. Settings, derived paths, address completion ----

DownloadSettings& downloadSettings() {
    static DownloadSettings settings;
    return settings;
}

namespace {
std::string slashes(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

int64_t fileLength(const std::string& path) {
    std::error_code ec;
    auto size = fs::file_size(path, ec);
    return ec ? 0 : int64_t(size);
}
} // namespace

DownloadFileManager::DownloadFileManager() = default;
DownloadFileManager::~DownloadFileManager() {
    // Also here, so a subclass that overrides onDestroyed cannot leave the bus pointing at freed memory.
    removeListeners();
}

std::string DownloadFileManager::fileName() const {
    return lastPathSegment(URL);
}

std::string DownloadFileManager::downloadPath() const {
    if (!pathToDownload.empty()) return pathToDownload;
    MainSettings* settings = MainSettings::Instance();
    return settings ? settings->DEFAULT_PATH : std::string();
}

std::string DownloadFileManager::filePath() const {
    return slashes((fs::path(downloadPath()) / fileName()).string());
}

std::string DownloadFileManager::extractDir() const {
    return downloadPath() + "/" + packageFolderName(fileName());
}

std::string DownloadFileManager::infoFileName() const {
    return packageFolderName(fileName()) + ".log";
}

std::string DownloadFileManager::infoFile() const {
    return slashes((fs::path(extractDir()) / infoFileName()).string());
}

bool DownloadFileManager::isZipped() const {
    return fs::path(filePath()).extension() == ".zip";
}

bool DownloadFileManager::fileCompleted() const {
    return currentDLC.localFileSize == currentDLC.remoteFileSize;
}

std::string DownloadFileManager::platformDependedURL(const std::string& url) const {
    MainSettings* settings = MainSettings::Instance();
    return insertPlatformFolder(url, rt::platform().kind, settings ? settings->DLC_FOLDER : std::string());
}

bool DownloadFileManager::completeAddress() {
    const std::string& placeholder = downloadSettings().serverPlaceholder;
    if (!placeholder.empty() && currentDLC.URL.starts_with(placeholder)) {
        DBConnectionManager* db = DBConnectionManager::Instance();
        std::string base = db ? db->remoteURL : std::string();
        if (base.empty()) {
            failRun("no content server address is known for " + currentDLC.URL);
            return false;
        }
        currentDLC.URL = replaceServerPlaceholder(currentDLC.URL, placeholder, base);
    }
    URL = platformDependedURL(currentDLC.URL);
    // The name becomes a path on disk: it must stay inside the download folder.
    if (!rt::paths::isPlainFileName(fileName())) {
        failRun("the package address " + URL + " does not end in a plain file name");
        return false;
    }
    if (downloadPath().empty()) {
        failRun("DEFAULT_PATH NOT set !!");
        return false;
    }
    return true;
}

// ---- 2. Records ----

bool DownloadFileManager::allFilesCompleted() {
    for (DLC& dlc : files)
        loadDLCs(dlc);
    return std::all_of(files.begin(), files.end(), [](const DLC& d) { return d.isDownloaded; });
}

void DownloadFileManager::loadDLCs(DLC& dlc) {
    URL = platformDependedURL(dlc.URL);
    const std::string name = fileName();
    if (!rt::paths::isPlainFileName(name)) {
        rt::logError("package address ", URL, " does not end in a plain file name");
        return;
    }
    SaveLoadManager* saves = SaveLoadManager::Instance();
    std::error_code ec;
    if (!fs::exists(extractDir(), ec) && !fs::exists(filePath(), ec)) {
        if (saves)
            saves->DeleteDLC(name);
        else
            Storage::Instance().DeleteData(name);
    }
    if (saves) {
        saves->Load(name, dlc);
    } else {
        try {
            Storage::Instance().LoadData(name, dlc);
        } catch (const StorageError& e) {
            rt::logError("cannot load the record of ", name, ": ", e.what());
        }
    }
}

void DownloadFileManager::storeRecord() {
    if (SaveLoadManager* saves = SaveLoadManager::Instance())
        saves->SaveDLC(fileName(), currentDLC);
    else
        Storage::Instance().SaveData(fileName(), currentDLC);
}

bool DownloadFileManager::storedAsDownloaded() {
    DLC stored;
    try {
        Storage::Instance().LoadData(fileName(), stored);
    } catch (const StorageError&) {
        return false;
    }
    return stored.isDownloaded;
}

// ---- 3. startDownload and the run ----

void DownloadFileManager::startDownload() {
    EventManager::Instance().AddListener<ConnectionFailedEvent>(this,
                                                                &DownloadFileManager::onConnectionFailed);
    if (!ConnectionHandler::GetConnectionStatus()) {
        EventManager::Instance().Dispatch(connectionFailedEvent);
        rt::logInfo("You have no internet connection. Retry.");
        return;
    }
    if (isBusy || allFilesCompleted()) return;
    startRoutine(fileDownload());
}

rt::Routine DownloadFileManager::fileDownload() {
    isBusy = true;
    size_t index = 0;
    bool samePackage = false;
    while (index < files.size()) {
        currentDLC = files[index];
        if (!samePackage) {
            failuresWithoutProgress = statusFailures = unpackFailures = 0;
        }
        // Installed packages are passed by without a request: a HEAD would overwrite the ETag that the
        // update check compares against.
        if (currentDLC.isDownloaded) {
            ++index;
            samePackage = false;
            continue;
        }
        runFailure.clear();
        if (DBConnectionManager* db = DBConnectionManager::Instance()) {
            rt::RoutineHandle lookup = db->startRoutine(db->GetURL());
            co_await rt::waitRoutine(lookup);
        }
        if (completeAddress()) {
            dlcName = currentDLC.name;
            rt::logInfo("downloading ", URL);
            co_await requestRemoteFile();
        }
        if (index < files.size()) files[index] = currentDLC;
        if (!runFailure.empty()) {
            endRun();
            co_return;
        }
        samePackage = !currentDLC.isDownloaded;
        if (currentDLC.isDownloaded) ++index;
    }
    isBusy = false;
}

void DownloadFileManager::failRun(std::string why) {
    if (runFailure.empty()) runFailure = std::move(why);
}

void DownloadFileManager::endRun() {
    rt::logError("download of ", URL.empty() ? currentDLC.URL : URL, " stopped: ", runFailure);
    request.reset();
    isBusy = false;
    EventManager::Instance().Dispatch(connectionFailedEvent);
}

rt::Routine DownloadFileManager::pauseBeforeRetry(bool madeProgress) {
    const DownloadSettings& s = downloadSettings();
    failuresWithoutProgress = madeProgress ? 0 : failuresWithoutProgress + 1;
    if (failuresWithoutProgress > s.maxFailuresWithoutProgress) {
        failRun("gave up after " + std::to_string(s.maxFailuresWithoutProgress) +
                " attempts in a row that brought no new bytes");
        co_return;
    }
    double delay = s.retryDelaySeconds * std::pow(2.0, std::max(0, failuresWithoutProgress - 1));
    delay = std::min(delay, s.maxRetryDelaySeconds);
    rt::logInfo("trying ", URL, " again in ", delay, " s");
    co_await rt::seconds(float(delay));
    if (!ConnectionHandler::GetConnectionStatus()) failRun("the internet connection was lost");
}

rt::Routine DownloadFileManager::statusFailure(const std::string& what, int status) {
    rt::logError(what, " ", URL, " answered ", status);
    if (++statusFailures > downloadSettings().maxStatusRetries) {
        failRun("the server keeps answering " + std::to_string(status));
        co_return;
    }
    co_await pauseBeforeRetry(false);
}

void DownloadFileManager::dropPartialFile(const std::string& why) {
    rt::logWarning(filePath(), ": ", why, "; the partial file is dropped and fetched again");
    std::error_code ec;
    fs::remove(filePath(), ec);
    currentDLC.localFileSize = 0;
    storeRecord();
}

// ---- 4. HEAD, ranged GET, unpacking, info file ----

rt::Routine DownloadFileManager::requestRemoteFile() {
    const DownloadSettings& s = downloadSettings();
    auto& clock = runtime().clock();
    const double deadline = clock.realtime() + s.headTimeoutSeconds;
    int64_t remoteSize = -1;
    std::string eTag;
    bool answeredWithoutSize = false;
    while (true) {
        if (clock.realtime() >= deadline) {
            const std::string waited = std::to_string(int(s.headTimeoutSeconds)) + " s";
            failRun(answeredWithoutSize
                        ? "the server answers HEAD without a Content-Length (waited " + waited + ")"
                        : "no answer to HEAD within " + waited);
            co_return;
        }
        request = rt::net::defaultClient().head(URL);
        co_await rt::until(
            [this, &clock, deadline] { return request->isDone() || clock.realtime() >= deadline; });
        if (!request->isDone()) {
            request.reset();
            continue;
        }
        if (request->hasError()) {
            rt::logWarning("HEAD ", URL, " failed: ", request->error());
            request.reset();
            co_await pauseBeforeRetry(false);
            co_return;
        }
        if (int status = request->status(); status >= 400) {
            request.reset();
            co_await statusFailure("HEAD", status);
            co_return;
        }
        remoteSize = request->expectedLength();
        eTag = request->header("ETag");
        request.reset();
        if (remoteSize >= 0) break;
        // Without the size the file can neither be resumed nor known to be whole: ask again until the wait
        // is over.
        answeredWithoutSize = true;
        co_await rt::secondsRealtime(
            float(std::clamp(deadline - clock.realtime(), 0.0, s.retryDelaySeconds)));
    }

    currentDLC.localFileSize = fileLength(filePath());
    if (currentDLC.localFileSize > 0 && !eTag.empty() && eTag != currentDLC.remoteETag) {
        rt::logInfo(fileName(), " changed on the server (ETag ", eTag, ", was \"", currentDLC.remoteETag,
                    "\"): starting over");
        std::error_code ec;
        fs::remove(filePath(), ec);
        currentDLC.localFileSize = 0;
    }
    if (currentDLC.localFileSize > remoteSize) {
        rt::logInfo(fileName(), " on disk is longer than on the server: starting over");
        std::error_code ec;
        fs::remove(filePath(), ec);
        currentDLC.localFileSize = 0;
    }
    currentDLC.remoteFileSize = remoteSize;
    currentDLC.remoteETag = eTag;
    storeRecord();

    auto& bus = EventManager::Instance();
    bus.AddListener<DownloadStartEvent>(this, &DownloadFileManager::onDownloadStart);
    bus.AddListener<DownloadProgressEvent>(this, &DownloadFileManager::onDownloadProgress);
    bus.AddListener<DownloadCompleteEvent>(this, &DownloadFileManager::onDownloadComplete);

    if (currentDLC.isDownloaded) co_return;
    co_await downloadFileAsync();
}

rt::Routine DownloadFileManager::downloadFileAsync() {
    const DownloadSettings& s = downloadSettings();
    // A file already whole (the run stopped before unpacking) needs no request.
    while (!fileCompleted()) {
        const int64_t lengthBefore = currentDLC.localFileSize;
        auto handler =
            std::make_unique<DownloadFileHandler>(filePath(), s.writeBlockBytes, FileShare::ReadWrite);
        handler->expectWholeFile(currentDLC.remoteFileSize);
        DownloadFileHandler* h = handler.get();
        rt::net::HttpRequestOptions options;
        options.url = URL;
        options.headers.emplace_back("Range", "bytes=" + std::to_string(currentDLC.localFileSize) + "-" +
                                                  std::to_string(currentDLC.remoteFileSize));
        // A file changed since its ETag was stored comes back whole (200), never as foreign bytes.
        if (!currentDLC.remoteETag.empty()) options.headers.emplace_back("If-Range", currentDLC.remoteETag);
        options.receiver = std::move(handler);
        request = rt::net::defaultClient().send(std::move(options));
        downloadStartEvent.fileName = fileName();
        EventManager::Instance().Dispatch(downloadStartEvent);
        // A callback may hide this downloader, which releases the request and ends this routine.
        if (!request) co_return;

        while (!request->isDone()) {
            float p = h->GetProgress();
            if (p > 0) lastProgress = p;
            downloadProgressEvent.progress = p > 0 ? p : lastProgress;
            downloadProgressEvent.fileName = dlcName.empty() ? fileName() : dlcName;
            if (p > 0) EventManager::Instance().Dispatch(downloadProgressEvent);
            if (!request) co_return;
            co_await rt::nextFrame();
        }

        const auto verdict = h->verdict();
        const std::string problem = h->problem();
        const int status = h->status();
        const std::string networkError = request->error();
        request.reset(); // closes the file
        currentDLC.localFileSize = fileLength(filePath());
        storeRecord();

        switch (verdict) {
        case DownloadFileHandler::Verdict::FileError:
            failRun(problem);
            co_return;
        case DownloadFileHandler::Verdict::ErrorStatus:
            co_await statusFailure("GET", status);
            if (!runFailure.empty()) co_return;
            continue;
        case DownloadFileHandler::Verdict::Mismatch:
            dropPartialFile(problem);
            co_await pauseBeforeRetry(false);
            co_return; // a fresh HEAD first
        default:
            break;
        }
        statusFailures = 0;
        if (currentDLC.localFileSize > currentDLC.remoteFileSize) {
            dropPartialFile("more bytes arrived than the file has");
            co_await pauseBeforeRetry(false);
            co_return;
        }
        if (fileCompleted()) break;
        rt::logInfo(fileName(), ": transfer ended at ", currentDLC.localFileSize, " of ",
                    currentDLC.remoteFileSize, " bytes",
                    networkError.empty() ? std::string() : " (" + networkError + ")");
        // Progress means the file grew: a server that restarts the file and cuts it short again gains
        // nothing.
        co_await pauseBeforeRetry(currentDLC.localFileSize > lengthBefore);
        if (!runFailure.empty()) co_return;
        if (storedAsDownloaded()) { // another downloader finished it meanwhile
            currentDLC.isDownloaded = true;
            co_return;
        }
    }

    if (isZipped()) {
        co_await extractFile();
        if (!unpacked) co_return;
    }
    currentDLC.isDownloaded = true;
    storeRecord();
    downloadCompleteEvent.fileName = fileName();
    EventManager::Instance().Dispatch(downloadCompleteEvent);
}

rt::Routine DownloadFileManager::extractFile() {
    unpacked = false;
    const std::string folder = packageFolderName(fileName());
    std::string why;
    // Everything must lie under the package's own folder: a top-level item elsewhere would replace
    // whatever of that name is installed, and without the folder the install would never count.
    if (auto names = rt::archive::readRawEntryNames(filePath()); !names) {
        why = names.error();
    } else {
        for (const auto& name : *names)
            if (!name.starts_with(folder + "/")) {
                why = "the entry \"" + name + "\" lies outside the folder \"" + folder + "/\"";
                break;
            }
        if (names->empty()) why = "the archive is empty";
    }
    if (why.empty()) {
        rt::archive::UnpackJob job;
        job.start(filePath(), downloadPath(), downloadSettings().unpackLimits);
        co_await rt::waitFor(job);
        if (auto result = job.result(); !result)
            why = result.error();
        else if (!fs::is_directory(extractDir()))
            why = "no folder " + extractDir() + " after unpacking";
    }
    std::error_code ec;
    fs::remove(filePath(), ec);
    if (!why.empty()) {
        rt::logError("cannot install ", fileName(), ": ", why);
        currentDLC.isDownloaded = false;
        currentDLC.localFileSize = 0;
        storeRecord();
        if (++unpackFailures >= 2) failRun("the package failed to unpack twice");
        co_return;
    }
    writeInfoFile();
    unpacked = true;
}

void DownloadFileManager::writeInfoFile() {
    if (auto written = appendInfoFileBlock(infoFile(), fileName(), currentDLC.remoteETag, extractDir());
        !written)
        rt::logError("info file of ", fileName(), ": ", written.error());
}

// ---- 5. Bus handlers and moments ----

void DownloadFileManager::onDownloadStart(DownloadStartEvent& e) {
    EventManager::Instance().RemoveListener<DownloadStartEvent>(this, &DownloadFileManager::onDownloadStart);
    if (auto* callback = get<IDownloadStart>()) callback->OnDownloadStart(e);
}

void DownloadFileManager::onDownloadProgress(DownloadProgressEvent& e) {
    if (auto* callback = get<IDownloadProgress>()) callback->OnDownloadProgress(e);
}

void DownloadFileManager::onDownloadComplete(DownloadCompleteEvent& e) {
    auto& bus = EventManager::Instance();
    bus.RemoveListener<DownloadProgressEvent>(this, &DownloadFileManager::onDownloadProgress);
    bus.RemoveListener<DownloadCompleteEvent>(this, &DownloadFileManager::onDownloadComplete);
    if (auto* callback = get<IDownloadComplete>()) callback->OnDownloadComplete(e);
}

void DownloadFileManager::onConnectionFailed(ConnectionFailedEvent& e) {
    EventManager::Instance().RemoveListener<ConnectionFailedEvent>(this,
                                                                   &DownloadFileManager::onConnectionFailed);
    if (auto* callback = get<IConnectionFailed>()) callback->OnConnectionFailed(e);
}

void DownloadFileManager::onCreated() {
    rt::net::pollDefaultClientEachFrame(runtime());
}

void DownloadFileManager::onDeactivated() {
    if (!isBusy) return;
    rt::logInfo("download of ", fileName(), " paused: its downloader was hidden");
    request.reset();
    isBusy = false;
}

void DownloadFileManager::onDestroyed() {
    request.reset();
    isBusy = false;
    removeListeners();
}

void DownloadFileManager::removeListeners() {
    auto& bus = EventManager::Instance();
    bus.RemoveListener<DownloadStartEvent>(this, &DownloadFileManager::onDownloadStart);
    bus.RemoveListener<DownloadProgressEvent>(this, &DownloadFileManager::onDownloadProgress);
    bus.RemoveListener<DownloadCompleteEvent>(this, &DownloadFileManager::onDownloadComplete);
    bus.RemoveListener<ConnectionFailedEvent>(this, &DownloadFileManager::onConnectionFailed);
}

void DownloadFileManager::onApplicationQuit() {
    request.reset(); // closes the package file; the next run resumes from it
}

void registerDownloadComponents() {
    rt::registerComponent<DownloadFileManager>("DownloadFileManager");
}
