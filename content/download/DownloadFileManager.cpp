// DownloadFileManager.
//   1. Settings, derived paths, address completion
//   2. Records: isReady, loadDLCs, storing
//   3. startDownload and the run (fileDownload), failures and pauses
//   4. HEAD (requestRemoteFile), ranged GET (downloadFileAsync), unpacking (extractFile), info file
//   5. Bus handlers and moments

#include "content/download/DownloadFileManager.h"
#include "core/storage/StorageRecords.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "content/download/DataFolderLock.h"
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
#include "runtime/bundle/Bundle.h"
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
            failRun("no content server address is known for " + rt::net::clipForLog(currentDLC.URL),
                    "the content server's address could not be looked up");
            return false;
        }
        currentDLC.URL = replaceServerPlaceholder(currentDLC.URL, placeholder, base);
    }
    URL = platformDependedURL(currentDLC.URL);
    // The name becomes a path on disk: it must stay inside the download folder.
    if (!rt::paths::isPlainFileName(fileName())) {
        failRun("the package address " + rt::net::clipForLog(URL) + " does not end in a plain file name",
                "its address is not valid");
        return false;
    }
    if (downloadPath().empty()) {
        failRun("DEFAULT_PATH NOT set !!", "no data folder is set");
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

namespace {
/// The cause of a system error, as a learner or a teacher can act on it.
std::string plainCause(int err) {
    switch (err) {
    case ENOSPC:
    case EDQUOT:
        return "the disk is full";
    case EROFS:
    case EACCES:
    case EPERM:
        return "the data folder cannot be written";
    default:
        return std::string("the package cannot be saved (") + std::strerror(err) + ")";
    }
}

/// The same read from an error text that carries the system's wording (an unpack failure).
std::string plainCauseOf(const std::string& text, const std::string& otherwise) {
    for (int err : {ENOSPC, EDQUOT, EROFS, EACCES, EPERM})
        if (text.find(std::strerror(err)) != std::string::npos) return plainCause(err);
    return otherwise;
}

} // namespace

void DownloadFileManager::startDownload() {
    EventManager::Instance().AddListener<ConnectionFailedEvent>(this,
                                                                &DownloadFileManager::onConnectionFailed);
    if (isBusy) return;
    isBusy = true; // from the probe on: a second start while it waits starts nothing
    startRoutine(probeThenDownload());
}

rt::Routine DownloadFileManager::probeThenDownload() {
    bool connected = false;
    co_await ConnectionHandler::probe(connected);
    if (!connected) {
        isBusy = false;
        connectionFailedEvent.offline = true;
        connectionFailedEvent.failures.clear();
        EventManager::Instance().Dispatch(connectionFailedEvent);
        rt::logInfo("You have no internet connection. Retry.");
        co_return;
    }
    if (allFilesCompleted()) {
        isBusy = false;
        co_return;
    }
    co_await fileDownload();
}

std::string DownloadFileManager::packageLabel() const {
    if (!currentDLC.name.empty()) return currentDLC.name;
    std::string name = lastPathSegment(currentDLC.URL);
    return name.empty() ? rt::net::clipForLog(currentDLC.URL) : rt::net::clipForLog(name);
}

rt::Routine DownloadFileManager::takeDataFolder() {
    bool said = false;
    while (!folderLock) {
        const std::string folder = downloadPath();
        if (folder.empty()) co_return; // completeAddress says so for each package
        auto attempt = DataFolderLock::tryTake(folder);
        if (attempt.outcome == DataFolderLock::Outcome::Taken) {
            folderLock = std::move(attempt.lock);
            // Whoever unpacked here before has ended: what it left half done goes.
            rt::archive::sweepStagingFolders(folder);
            co_return;
        }
        if (attempt.outcome == DataFolderLock::Outcome::Failed) {
            rt::logError("cannot lock the data folder ", folder, ": ", std::strerror(attempt.error));
            runFailure =
                std::string("the data folder ") + folder + " cannot be used: " + std::strerror(attempt.error);
            failureCause = plainCause(attempt.error);
            co_return;
        }
        if (!said) {
            said = true;
            const std::string message =
                "another Tetradio " +
                (attempt.holder > 0 ? "(process " + std::to_string(attempt.holder) + ") " : std::string()) +
                "is downloading into " + folder + "; waiting for it to finish";
            rt::logInfo(message);
            waitingForDataFolder(message);
        }
        co_await rt::secondsRealtime(0.25f);
    }
}

rt::Routine DownloadFileManager::fileDownload() {
    isBusy = true;
    runFailures.clear();
    runOffline = false;
    runFailure.clear();
    failureCause.clear();
    co_await takeDataFolder();
    if (!runFailure.empty()) {
        // Nothing can be written: every package fails for the same reason.
        for (const DLC& d : files)
            if (!d.isDownloaded) {
                currentDLC = d;
                runFailures.push_back({packageLabel(), failureCause});
            }
        endRun();
        co_return;
    }
    // Whoever held the folder may have installed some of these meanwhile: the records as stored now count,
    // and what came that way is reported complete like a download of this run.
    std::vector<bool> installedBefore;
    for (const DLC& d : files)
        installedBefore.push_back(d.isDownloaded);
    allFilesCompleted();
    for (size_t i = 0; i < files.size() && i < installedBefore.size(); ++i) {
        if (installedBefore[i] || !files[i].isDownloaded) continue;
        URL = platformDependedURL(files[i].URL);
        auto& bus = EventManager::Instance();
        bus.AddListener<DownloadProgressEvent>(this, &DownloadFileManager::onDownloadProgress);
        bus.AddListener<DownloadCompleteEvent>(this, &DownloadFileManager::onDownloadComplete);
        downloadCompleteEvent.fileName = fileName();
        bus.Dispatch(downloadCompleteEvent);
        if (!isBusy) co_return; // a callback hid this downloader
    }
    size_t index = 0;
    bool samePackage = false;
    while (index < files.size()) {
        currentDLC = files[index];
        if (!samePackage) {
            failuresWithoutProgress = statusFailures = unpackFailures = 0;
            recordBefore = currentDLC;
        }
        // Installed packages are passed by without a request: a HEAD would overwrite the ETag that the
        // update check compares against.
        if (currentDLC.isDownloaded) {
            ++index;
            samePackage = false;
            continue;
        }
        runFailure.clear();
        failureCause.clear();
        failureOffline = false;
        URL.clear(); // so no line names the package before this one
        if (DBConnectionManager* db = DBConnectionManager::Instance()) {
            rt::RoutineHandle lookup = db->startRoutine(db->GetURL());
            co_await rt::waitRoutine(lookup);
        }
        if (completeAddress()) {
            dlcName = currentDLC.name;
            rt::logInfo("downloading ", rt::net::clipForLog(URL));
            co_await requestRemoteFile();
        }
        if (index < files.size()) files[index] = currentDLC;
        if (!runFailure.empty()) {
            rt::logError("download of ", rt::net::clipForLog(URL.empty() ? currentDLC.URL : URL),
                         " stopped: ", runFailure);
            runFailures.push_back({packageLabel(), failureCause});
            request.reset();
            // Without a connection the next packages would fail alike; any other cause is the package's own
            // (a smaller one may still fit on a full disk).
            if (failureOffline) {
                runOffline = true;
                break;
            }
            ++index;
            samePackage = false;
            continue;
        }
        samePackage = !currentDLC.isDownloaded;
        if (currentDLC.isDownloaded) ++index;
    }
    if (runFailures.empty()) {
        releaseRun();
        co_return;
    }
    endRun();
}

void DownloadFileManager::failRun(std::string why, std::string cause, bool offline) {
    if (!runFailure.empty()) return;
    runFailure = std::move(why);
    failureCause = std::move(cause);
    failureOffline = offline;
}

void DownloadFileManager::releaseRun() {
    request.reset();
    folderLock.reset();
    isBusy = false;
}

void DownloadFileManager::endRun() {
    releaseRun();
    connectionFailedEvent.offline = runOffline;
    connectionFailedEvent.failures = runFailures;
    for (const PackageFailure& f : runFailures)
        rt::logError(f.package, ": ", f.cause);
    EventManager::Instance().Dispatch(connectionFailedEvent);
}

namespace {
/// The failures grouped by cause, in the order the causes first came.
std::vector<std::pair<std::string, std::vector<std::string>>>
byCause(const std::vector<PackageFailure>& all) {
    std::vector<std::pair<std::string, std::vector<std::string>>> groups;
    for (const PackageFailure& f : all) {
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == f.cause; });
        if (it == groups.end()) it = groups.insert(groups.end(), {f.cause, {}});
        it->second.push_back(f.package);
    }
    return groups;
}
} // namespace

std::string DownloadFileManager::failureText(const ConnectionFailedEvent& e, const std::string& one,
                                             const std::string& several) {
    if (e.failures.size() == 1) return one + " could not be installed: " + e.failures.front().cause + ".";
    const auto groups = byCause(e.failures);
    if (groups.size() == 1)
        return (several.empty() ? std::to_string(e.failures.size()) + " packages" : several) +
               " could not be installed: " + groups.front().first + ".";
    // A line per cause, whatever the number of packages (a full disk fails every lesson of a book alike),
    // and at most three: the popup that shows them has room for no more.
    const size_t shown = groups.size() > 3 ? 2 : groups.size();
    std::string text;
    for (size_t i = 0; i < shown; ++i) {
        const auto& [cause, names] = groups[i];
        text += (text.empty() ? "" : "\n") + names.front();
        if (names.size() == 2)
            text += " and " + names.back();
        else if (names.size() > 2)
            text += " and " + std::to_string(names.size() - 1) + " more";
        text += ": " + cause;
    }
    size_t others = 0;
    for (size_t i = shown; i < groups.size(); ++i)
        others += groups[i].second.size();
    if (others) text += "\nand " + std::to_string(others) + " more for other reasons";
    return text;
}

std::string DownloadFileManager::retryQuestion(const ConnectionFailedEvent& e, const std::string& one,
                                               const std::string& several) {
    const bool oneLine = e.failures.size() == 1 || byCause(e.failures).size() == 1;
    return failureText(e, one, several) + (oneLine ? " " : "\n") + "Do you want to retry?";
}

void DownloadFileManager::sweepLeftovers(const std::string& folder) {
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(folder, ec)) return;
    // Held by another process: its staging folders may be in use, and its own run sweeps them later.
    auto attempt = DataFolderLock::tryTake(folder);
    if (attempt.outcome == DataFolderLock::Outcome::Taken) rt::archive::sweepStagingFolders(folder);
}

void DownloadFileManager::interruptRun() {
    if (!isBusy) return;
    stopAllRoutines();
    if (request) {
        request.reset(); // the handler writes what it holds and closes the file
        if (!fileName().empty() && !currentDLC.isDownloaded) {
            currentDLC.localFileSize = fileLength(filePath());
            storeRecord();
        }
    }
    rt::logInfo("download of ", packageLabel(), " interrupted; the bytes so far are kept");
    releaseRun();
}

rt::Routine DownloadFileManager::pauseBeforeRetry(bool madeProgress) {
    const DownloadSettings& s = downloadSettings();
    failuresWithoutProgress = madeProgress ? 0 : failuresWithoutProgress + 1;
    if (failuresWithoutProgress > s.maxFailuresWithoutProgress) {
        failRun("gave up after " + std::to_string(s.maxFailuresWithoutProgress) +
                    " attempts in a row that brought no new bytes",
                "the content server did not send it");
        co_return;
    }
    double delay = s.retryDelaySeconds * std::pow(2.0, std::max(0, failuresWithoutProgress - 1));
    delay = std::min(delay, s.maxRetryDelaySeconds);
    rt::logInfo("trying ", rt::net::clipForLog(URL), " again in ", delay, " s");
    // The server's time, not the frames': a headless run waits as long as a window does.
    co_await rt::secondsRealtime(float(delay));
    bool connected = false;
    co_await ConnectionHandler::probe(connected);
    if (!connected) failRun("the internet connection was lost", "there is no internet connection", true);
}

rt::Routine DownloadFileManager::statusFailure(const std::string& what, int status) {
    rt::logError(what, " ", rt::net::clipForLog(URL), " answered ", status);
    if (++statusFailures > downloadSettings().maxStatusRetries) {
        failRun("the server keeps answering " + std::to_string(status),
                "the server answered " + std::to_string(status));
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

namespace {
/// If-Range takes a strong validator only: a weak ETag ("W/...") there makes every server answer 200.
bool isStrongETag(const std::string& eTag) {
    return !eTag.empty() && !eTag.starts_with("W/");
}

/// What a package's folder must hold to replace an install: something at all; every bundle file (no
/// extension) at its top must open, manifest and all; and each bundle the screens will open from this
/// folder must be there and hold its scene.
template <class Expected>
rt::Result<void> checkPackageContent(const fs::path& unpackedRoot, const std::string& folder,
                                     const std::vector<Expected>& expected) {
    const fs::path dir = unpackedRoot / folder;
    std::error_code ec;
    bool anyFile = false;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) {
            anyFile = true;
            break;
        }
    if (!anyFile) return rt::fail("the folder " + folder + " holds no files");
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || it->path().has_extension()) continue;
        if (auto bundle = rt::Bundle::open(it->path()); !bundle)
            return rt::fail("the bundle " + folder + "/" + it->path().filename().string() +
                            " does not open: " + bundle.error());
    }
    for (const auto& e : expected) {
        const fs::path relative = fs::path(e.bundlePath).lexically_normal();
        // Only what lies in this package's folder is this package's to hold.
        if (relative.empty() || *relative.begin() != folder || e.bundlePath.find("..") != std::string::npos)
            continue;
        auto bundle = rt::Bundle::open(unpackedRoot / relative);
        if (!bundle) return rt::fail("the bundle " + e.bundlePath + " does not open: " + bundle.error());
        if (!e.sceneName.empty() && !(*bundle)->hasScene(e.sceneName))
            return rt::fail("the bundle " + e.bundlePath + " holds no scene \"" + e.sceneName + "\"");
    }
    return {};
}
} // namespace

rt::Routine DownloadFileManager::requestRemoteFile() {
    const DownloadSettings& s = downloadSettings();
    auto& clock = runtime().clock();
    // Real seconds: on the virtual clock a 15 s wait would pass in a few frames.
    const double deadline = clock.wallTime() + s.headTimeoutSeconds;
    int64_t remoteSize = -1;
    std::string eTag;
    bool answeredWithoutSize = false;
    while (true) {
        if (clock.wallTime() >= deadline) {
            const std::string waited = std::to_string(int(s.headTimeoutSeconds)) + " s";
            failRun(answeredWithoutSize
                        ? "the server answers HEAD without a Content-Length (waited " + waited + ")"
                        : "no answer to HEAD within " + waited,
                    answeredWithoutSize ? "the server does not tell the package's size"
                                        : "the content server did not answer");
            co_return;
        }
        request = rt::net::defaultClient().head(URL);
        co_await rt::until(
            [this, &clock, deadline] { return request->isDone() || clock.wallTime() >= deadline; });
        if (!request->isDone()) {
            request.reset();
            continue;
        }
        if (request->hasError()) {
            rt::logWarning("HEAD ", rt::net::clipForLog(URL),
                           " failed: ", rt::net::clipForLog(request->error()));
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
        remoteLastModified = request->header("Last-Modified");
        request.reset();
        if (remoteSize >= 0) break;
        // Without the size the file can neither be resumed nor known to be whole: ask again until the wait
        // is over.
        answeredWithoutSize = true;
        co_await rt::secondsRealtime(
            float(std::clamp(deadline - clock.wallTime(), 0.0, s.retryDelaySeconds)));
    }

    currentDLC.localFileSize = fileLength(filePath());
    if (currentDLC.localFileSize > 0 && !eTag.empty() && eTag != currentDLC.remoteETag) {
        rt::logInfo(fileName(), " changed on the server (ETag ", rt::net::clipForLog(eTag), ", was \"",
                    rt::net::clipForLog(currentDLC.remoteETag), "\"): starting over");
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
        // A file changed since its validator was stored comes back whole (200), never as foreign bytes.
        // Only a strong ETag or a date may stand in If-Range; with a weak one the partial answer's own
        // ETag is compared instead.
        if (isStrongETag(currentDLC.remoteETag))
            options.headers.emplace_back("If-Range", currentDLC.remoteETag);
        else if (!remoteLastModified.empty())
            options.headers.emplace_back("If-Range", remoteLastModified);
        if (!currentDLC.remoteETag.empty()) handler->expectValidator(currentDLC.remoteETag);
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
        const int fileErrno = h->errorNumber();
        const std::string networkError = request->error();
        // A whole answer is the file as it is now: its validator replaces the one of the old version.
        if (verdict == DownloadFileHandler::Verdict::Restart) {
            if (const std::string& fresh = request->header("ETag"); !fresh.empty())
                currentDLC.remoteETag = fresh;
            if (const std::string& date = request->header("Last-Modified"); !date.empty())
                remoteLastModified = date;
        }
        request.reset(); // closes the file
        currentDLC.localFileSize = fileLength(filePath());
        storeRecord();

        switch (verdict) {
        case DownloadFileHandler::Verdict::FileError:
            failRun(problem, plainCause(fileErrno));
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
                    networkError.empty() ? std::string() : " (" + rt::net::clipForLog(networkError) + ")");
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
    std::string cause = "the package is broken";
    bool again = true; // a transfer may have spoilt it: fetched once more
    // Everything must lie under the package's own folder: a top-level item elsewhere would replace
    // whatever of that name is installed, and without the folder the install would never count.
    if (auto names = rt::archive::readRawEntryNames(filePath()); !names) {
        why = names.error();
    } else {
        for (const auto& name : *names)
            if (!name.starts_with(folder + "/")) {
                why = "the entry \"" + rt::net::clipForLog(name) + "\" lies outside the folder \"" + folder +
                      "/\"";
                break;
            }
        if (names->empty()) why = "the archive is empty";
    }
    if (why.empty()) {
        rt::archive::UnpackJob job;
        bool emptyContent = false;
        // Checked before it replaces anything: a package without usable content keeps the old install.
        job.start(filePath(), downloadPath(), downloadSettings().unpackLimits,
                  [folder, expected = expectedScenes(), &emptyContent](const fs::path& root) {
                      auto checked = checkPackageContent(root, folder, expected);
                      emptyContent = !checked;
                      return checked;
                  });
        co_await rt::waitFor(job);
        if (auto result = job.result(); !result) {
            why = result.error();
            cause = plainCauseOf(why, cause);
            // The same bytes would fail the same way, and so would a full or read-only disk.
            if (emptyContent || cause != "the package is broken") again = false;
            if (emptyContent) cause = "the package is broken (it holds no usable content)";
        } else if (!fs::is_directory(extractDir())) {
            why = "no folder " + extractDir() + " after unpacking";
        }
    }
    std::error_code ec;
    fs::remove(filePath(), ec);
    if (!why.empty()) {
        rt::logError("cannot install ", fileName(), ": ", why);
        // An older install that still opens stays in use; the package is reported all the same.
        currentDLC.isDownloaded = false;
        currentDLC.localFileSize = 0;
        if (fs::is_directory(extractDir(), ec) &&
            checkPackageContent(downloadPath(), folder, expectedScenes())) {
            rt::logInfo(extractDir(), ": the install from before stays");
            // Its record keeps describing it, so an update check still sees the server's version as new.
            currentDLC.remoteETag = recordBefore.remoteETag;
            currentDLC.remoteFileSize = recordBefore.remoteFileSize;
            currentDLC.isDownloaded = true;
            storeRecord();
            failRun("the new package failed to install: " + why, cause);
            co_return;
        }
        storeRecord();
        if (!again || ++unpackFailures >= 2)
            failRun(again ? "the package failed to unpack twice" : why, cause);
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
    rt::logInfo("download of ", packageLabel(), " paused: its downloader was hidden");
    releaseRun();
}

void DownloadFileManager::onDestroyed() {
    releaseRun();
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
    folderLock.reset();
}

void registerDownloadComponents() {
    rt::registerComponent<DownloadFileManager>("DownloadFileManager");
}
