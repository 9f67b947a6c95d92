// Unpacking, in four steps:
//   plan      one handle reads the directory; every name, type and claimed size is judged up front
//   folders   the temporary folder and every folder of the archive are made on one thread
//   entries   worker threads, each with its own libzip handle, take entries from a shared counter and
//             stream them to disk, checking sizes and ratios block by block; libzip checks each CRC when
//             an entry is read to its end
//   install   after one flush to the disk, the top-level items are renamed into the target folder;
//             older ones are moved aside and deleted
#include "runtime/archive/Unzip.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include "runtime/archive/ZipDirectory.h"
#include "runtime/base/Log.h"

namespace fs = std::filesystem;

namespace rt::archive {

namespace {

constexpr size_t BlockSize = size_t(1) << 20;
// Below this much claimed data a second thread costs more than it saves.
constexpr uint64_t BytesPerThread = uint64_t(16) << 20;
constexpr uint64_t FilesPerThread = 200;

struct ZipCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using ZipHandle = std::unique_ptr<zip_t, ZipCloser>;

struct ZipFileCloser {
    void operator()(zip_file_t* zf) const { zip_fclose(zf); }
};
using ZipFileHandle = std::unique_ptr<zip_file_t, ZipFileCloser>;

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

std::string quoted(const fs::path& p) {
    return concat("'", p.string(), "'");
}

Result<ZipHandle> openArchive(const fs::path& archive) {
    int code = 0;
    zip_t* za = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string message = concat(archive.string(), ": ", zip_error_strerror(&error));
        zip_error_fini(&error);
        return fail(message);
    }
    return ZipHandle(za);
}

struct FileEntry {
    zip_uint64_t index = 0;
    std::string name; // as in the archive, for messages
    std::string path; // checked, relative, '/'-separated
    uint64_t size = 0;
    uint64_t packedSize = 0;
};

struct Plan {
    std::vector<FileEntry> files;
    std::set<std::string> folders; // sorted, so a parent comes before its children
    uint64_t claimedBytes = 0;
};

/// The relative path an entry name stands for, or why it is refused. "." and empty segments are
/// dropped; a trailing '/' marks a folder. With no "..", no leading '/' or drive, and no link ever made
/// in the fresh temporary folder, every path that passes stays inside that folder.
Result<std::string> checkedPath(const std::string& name) {
    if (name.empty()) return fail("empty name");
    if (name.find('\0') != std::string::npos) return fail("NUL byte in name");
    if (name.find('\\') != std::string::npos) return fail("back-slash in name");
    if (name.front() == '/') return fail("absolute name");
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0])))
        return fail("absolute name (drive letter)");
    std::string path;
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string_view segment(name.data() + start, end - start);
        if (segment == "..") return fail("'..' in name");
        if (!segment.empty() && segment != ".") {
            if (!path.empty()) path += '/';
            path += segment;
        }
        start = end + 1;
    }
    if (path.empty()) return fail("name names no file");
    return path;
}

Result<Plan> makePlan(zip_t* za, const fs::path& archive, uint64_t archiveBytes, const UnpackLimits& limits) {
    auto refuse = [&](const std::string& entry, const std::string& why) {
        return fail(concat(archive.string(), ": entry '", entry, "' refused: ", why));
    };
    zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0) return fail(concat(archive.string(), ": ", zip_strerror(za)));
    if (uint64_t(count) > limits.maxEntries)
        return fail(
            concat(archive.string(), ": ", count, " entries, more than the limit of ", limits.maxEntries));

    Plan plan;
    std::unordered_set<std::string> seenFiles;
    for (zip_uint64_t i = 0; i < zip_uint64_t(count); ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, i, 0, &st) != 0) return fail(concat(archive.string(), ": ", zip_strerror(za)));
        std::string name = (st.valid & ZIP_STAT_NAME) ? st.name : "";
        auto path = checkedPath(name);
        if (!path) return refuse(name, path.error());

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(za, i, 0, &opsys, &attributes) != 0)
            return fail(concat(archive.string(), ": ", zip_strerror(za)));
        mode_t type = 0;
        if (opsys == ZIP_OPSYS_UNIX) type = mode_t(attributes >> 16) & S_IFMT;
        if (type == S_IFLNK) return refuse(name, "symbolic link");
        if (type != 0 && type != S_IFREG && type != S_IFDIR) return refuse(name, "special file");
        bool isFolder = name.back() == '/' || type == S_IFDIR;

        if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
            return refuse(name, "encrypted");
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE))
            return refuse(name, "sizes unknown");

        // Every folder above the entry, the entry itself too if it is one.
        const std::string& p = *path;
        for (size_t slash = p.find('/'); slash != std::string::npos; slash = p.find('/', slash + 1))
            plan.folders.insert(p.substr(0, slash));
        if (isFolder) {
            if (st.size != 0) return refuse(name, "folder entry with data");
            plan.folders.insert(p);
            continue;
        }
        if (!seenFiles.insert(p).second) return refuse(name, "appears twice");
        if (st.size > limits.ratioGraceBytes &&
            double(st.size) > limits.maxEntryRatio * double(std::max<zip_uint64_t>(st.comp_size, 1)))
            return refuse(name, concat("claims a compression ratio above ", limits.maxEntryRatio, ":1"));
        plan.claimedBytes += st.size;
        if (plan.claimedBytes > limits.maxTotalBytes)
            return fail(concat(archive.string(), ": claims more than the limit of ", limits.maxTotalBytes,
                               " unpacked bytes"));
        plan.files.push_back({i, name, p, st.size, st.comp_size});
    }
    for (const FileEntry& file : plan.files)
        if (plan.folders.count(file.path)) return refuse(file.name, "is both a file and a folder");
    if (plan.claimedBytes > limits.ratioGraceBytes &&
        double(plan.claimedBytes) > limits.maxArchiveRatio * double(std::max<uint64_t>(archiveBytes, 1)))
        return fail(
            concat(archive.string(), ": claims a compression ratio above ", limits.maxArchiveRatio, ":1"));
    // The largest first, so the threads finish close together.
    std::stable_sort(plan.files.begin(), plan.files.end(),
                     [](const FileEntry& a, const FileEntry& b) { return a.size > b.size; });
    return plan;
}

/// What the workers share. The first failure wins; everyone stops at the next block.
struct Shared {
    const fs::path& archive;
    const fs::path& root;
    const Plan& plan;
    const UnpackLimits& limits;
    uint64_t archiveBytes = 0;

    std::atomic<size_t> next{0};
    std::atomic<uint64_t> written{0};
    std::atomic<bool> stop{false};

    std::mutex mutex;
    std::condition_variable finished;
    int running = 0;
    bool cancelled = false;
    std::string error;

    void failWith(std::string message) {
        std::lock_guard lock(mutex);
        if (error.empty() && !cancelled) error = std::move(message);
        stop = true;
    }
};

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

Result<void> unpackEntry(zip_t* za, const FileEntry& entry, Shared& s, std::vector<char>& buffer) {
    auto broken = [&](const std::string& why) {
        return fail(concat(s.archive.string(), ": entry '", entry.name, "': ", why));
    };
    ZipFileHandle zf(zip_fopen_index(za, entry.index, 0));
    if (!zf) return broken(zip_strerror(za));
    fs::path target = s.root / entry.path;
    // O_EXCL and O_NOFOLLOW: the folder is fresh, so anything already there is a clash, never a file to
    // reuse.
    Fd fd(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (fd.get() < 0) return broken(concat("cannot create ", quoted(target), ": ", std::strerror(errno)));

    const UnpackLimits& limits = s.limits;
    const double entryLimit = limits.maxEntryRatio * double(std::max<uint64_t>(entry.packedSize, 1));
    const double archiveLimit = limits.maxArchiveRatio * double(std::max<uint64_t>(s.archiveBytes, 1));
    uint64_t done = 0;
    // Read until libzip says the entry ended: only then has it compared the CRC.
    for (;;) {
        if (s.stop) return fail("stopped");
        zip_int64_t n = zip_fread(zf.get(), buffer.data(), buffer.size());
        if (n < 0) return broken(zip_file_strerror(zf.get()));
        if (n == 0) break;
        done += uint64_t(n);
        if (done > entry.size) return broken(concat("holds more than the ", entry.size, " bytes it claims"));
        if (done > limits.ratioGraceBytes && double(done) > entryLimit)
            return broken(concat("compression ratio above ", limits.maxEntryRatio, ":1"));
        uint64_t total = s.written.fetch_add(uint64_t(n)) + uint64_t(n);
        if (total > limits.maxTotalBytes)
            return fail(concat(s.archive.string(), ": more than the limit of ", limits.maxTotalBytes,
                               " unpacked bytes"));
        if (total > limits.ratioGraceBytes && double(total) > archiveLimit)
            return fail(
                concat(s.archive.string(), ": compression ratio above ", limits.maxArchiveRatio, ":1"));
        if (!writeAll(fd.get(), buffer.data(), size_t(n)))
            return broken(concat("cannot write ", quoted(target), ": ", std::strerror(errno)));
    }
    if (done != entry.size)
        return broken(concat("holds ", done, " bytes, not the ", entry.size, " it claims"));
    if (zip_fclose(zf.release()) != 0) return broken("cannot finish reading the entry");
    if (::close(fd.release()) != 0)
        return broken(concat("cannot write ", quoted(target), ": ", std::strerror(errno)));
    return {};
}

void unpackEntries(Shared& s) {
    auto za = openArchive(s.archive);
    if (!za) {
        s.failWith(za.error());
    } else {
        std::vector<char> buffer(BlockSize);
        while (!s.stop) {
            size_t i = s.next.fetch_add(1);
            if (i >= s.plan.files.size()) break;
            auto r = unpackEntry(za->get(), s.plan.files[i], s, buffer);
            if (!r) s.failWith(r.error());
        }
    }
    std::lock_guard lock(s.mutex);
    --s.running;
    s.finished.notify_all();
}

std::string randomSuffix() {
    std::random_device device;
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 2; ++i) {
        uint32_t v = device();
        for (int j = 0; j < 8; ++j, v >>= 4)
            out += digits[v & 15];
    }
    return out;
}

Result<fs::path> makeStagingFolder(const fs::path& destDir, const fs::path& archive) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        fs::path staging = destDir / concat(".unpack-", archive.stem().string(), "-", randomSuffix());
        if (::mkdir(staging.c_str(), 0700) == 0) return staging;
        if (errno != EEXIST)
            return fail(concat("cannot create ", quoted(staging), ": ", std::strerror(errno)));
    }
    return fail(concat("cannot create a temporary folder in ", quoted(destDir)));
}

Result<void> makeFolders(const fs::path& root, const Plan& plan) {
    for (const std::string& folder : plan.folders) {
        fs::path p = root / folder;
        if (::mkdir(p.c_str(), 0755) != 0)
            return fail(concat("cannot create ", quoted(p), ": ", std::strerror(errno)));
    }
    return {};
}

/// Flushes the file system holding `folder`: one wait for the disk instead of one per file.
Result<void> syncFileSystem(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) return fail(concat("cannot open ", quoted(folder), ": ", std::strerror(errno)));
#ifdef __linux__
    if (::syncfs(fd.get()) != 0)
        return fail(concat("cannot flush ", quoted(folder), ": ", std::strerror(errno)));
#else
    ::sync();
#endif
    return {};
}

/// Makes the renames inside `folder` themselves durable.
void syncFolder(const fs::path& folder) {
    Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() >= 0) ::fsync(fd.get());
}

/// Moves every top-level item of `fresh` into destDir; an item already there goes to `aside`. All or
/// nothing: on a failure every move made so far is undone. Should even an undo fail, `keep` is set:
/// the temporary folder then holds the only copy of an older install and must not be deleted.
Result<void> install(const fs::path& fresh, const fs::path& aside, const fs::path& destDir,
                     const fs::path& archive, bool& keep) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(fresh, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec) return fail(concat("cannot list ", quoted(fresh), ": ", ec.message()));
    for (const std::string& name : names)
        if (fs::equivalent(destDir / name, archive, ec))
            return fail(concat(archive.string(), ": entry '", name, "' would replace the archive itself"));
    if (::mkdir(aside.c_str(), 0700) != 0)
        return fail(concat("cannot create ", quoted(aside), ": ", std::strerror(errno)));

    struct Move {
        std::string name;
        bool replaced;
    };
    std::vector<Move> moves;
    auto putBack = [&](const std::string& name, bool replaced, bool movedIn) {
        std::error_code e1, e2;
        if (movedIn) fs::rename(destDir / name, fresh / name, e1);
        if (replaced && !e1) fs::rename(aside / name, destDir / name, e2);
        if (e1 || e2) keep = true;
    };
    auto undo = [&](const std::string& why) {
        for (auto it = moves.rbegin(); it != moves.rend(); ++it)
            putBack(it->name, it->replaced, true);
        return fail(keep ? concat(why, "; an older install may be left in ", quoted(aside)) : why);
    };
    for (const std::string& name : names) {
        fs::path target = destDir / name;
        auto status = fs::symlink_status(target, ec);
        if (ec && status.type() != fs::file_type::not_found)
            return undo(concat("cannot look at ", quoted(target), ": ", ec.message()));
        bool replaced = status.type() != fs::file_type::not_found;
        if (replaced) {
            fs::rename(target, aside / name, ec);
            if (ec) return undo(concat("cannot move ", quoted(target), " aside: ", ec.message()));
        }
        fs::rename(fresh / name, target, ec);
        if (ec) {
            std::string why = concat("cannot move ", quoted(target), " into place: ", ec.message());
            putBack(name, replaced, false);
            return undo(why);
        }
        moves.push_back({name, replaced});
    }
    return {};
}

/// As many threads as the work is worth (creating many small files is work too).
int threadsFor(const Plan& plan, const UnpackLimits& limits) {
    uint64_t wanted =
        std::max<uint64_t>({1, plan.claimedBytes / BytesPerThread, plan.files.size() / FilesPerThread});
    uint64_t cores = std::max(1u, std::thread::hardware_concurrency());
    return int(std::min<uint64_t>({uint64_t(std::max(1, limits.maxThreads)), cores, wanted}));
}

} // namespace

Result<UnpackStats> unpackZip(const fs::path& archive, const fs::path& destDir, const UnpackLimits& limits,
                              ProgressFn progress, CheckFn check) {
    std::error_code ec;
    bool madeDestDir = false;
    fs::path staging;
    auto failed = [&](const std::string& message) -> Result<UnpackStats> {
        if (!staging.empty()) fs::remove_all(staging, ec);
        if (madeDestDir) fs::remove(destDir, ec); // only if still empty
        logWarning("unpacking failed: ", message);
        return fail(message);
    };

    uint64_t archiveBytes = fs::file_size(archive, ec);
    if (ec) return failed(concat(archive.string(), ": ", ec.message()));
    // The plan is made on a handle that passed the consistency and name checks; the workers' own
    // handles read the same file after it.
    auto checked = openCheckedZip(archive);
    if (!checked) return failed(concat(archive.string(), ": ", checked.error()));
    ZipHandle za(*checked);
    auto plan = makePlan(za.get(), archive, archiveBytes, limits);
    za.reset();
    if (!plan) return failed(plan.error());

    if (!fs::is_directory(destDir, ec)) {
        madeDestDir = fs::create_directories(destDir, ec);
        if (ec) return failed(concat("cannot create ", quoted(destDir), ": ", ec.message()));
    }
    auto made = makeStagingFolder(destDir, archive);
    if (!made) return failed(made.error());
    staging = *made;
    const fs::path root = staging / "new";
    if (::mkdir(root.c_str(), 0755) != 0)
        return failed(concat("cannot create ", quoted(root), ": ", std::strerror(errno)));
    if (auto r = makeFolders(root, *plan); !r) return failed(r.error());

    // The first report comes before any worker writes a byte, so a caller can stop the unpack before it
    // began.
    if (progress && !progress(0, plan->claimedBytes))
        return failed(concat(archive.string(), ": unpacking cancelled"));

    Shared shared{archive, root, *plan, limits, archiveBytes};
    const int threads = threadsFor(*plan, limits);
    std::vector<std::thread> workers;
    shared.running = threads;
    for (int i = 0; i < threads; ++i) {
        try {
            workers.emplace_back(unpackEntries, std::ref(shared));
        } catch (const std::system_error& e) {
            // No more threads to be had: the ones running share the work.
            std::lock_guard lock(shared.mutex);
            shared.running -= threads - i;
            if (workers.empty()) shared.error = concat("cannot start a thread: ", e.what());
            break;
        }
    }
    {
        std::unique_lock lock(shared.mutex);
        auto report = [&] {
            if (!progress || shared.cancelled) return; // a caller that said stop is not asked again
            lock.unlock();
            bool goOn = progress(shared.written.load(), plan->claimedBytes);
            lock.lock();
            if (!goOn && shared.error.empty()) {
                shared.cancelled = true;
                shared.stop = true;
            }
        };
        // Whether every worker had ended is read before the report, so the closing report counts every
        // byte written, however fast the workers were.
        for (;;) {
            const bool ended = shared.running == 0;
            report();
            if (ended) break;
            shared.finished.wait_for(lock, std::chrono::milliseconds(20));
        }
    }
    for (auto& worker : workers)
        worker.join();
    if (shared.cancelled) return failed(concat(archive.string(), ": unpacking cancelled"));
    if (!shared.error.empty()) return failed(shared.error);

    if (limits.syncToDisk) {
        if (auto r = syncFileSystem(root); !r) return failed(r.error());
    }
    if (check) {
        if (auto r = check(root); !r) return failed(concat(archive.string(), ": ", r.error()));
    }
    bool keep = false;
    if (auto r = install(root, staging / "old", destDir, archive, keep); !r) {
        if (keep) staging.clear();
        return failed(r.error());
    }
    if (limits.syncToDisk) syncFolder(destDir);
    fs::remove_all(staging, ec);
    if (ec) logWarning("cannot remove ", quoted(staging), ": ", ec.message());

    UnpackStats stats;
    stats.files = plan->files.size();
    stats.directories = plan->folders.size();
    stats.bytesWritten = shared.written.load();
    stats.archiveBytes = archiveBytes;
    logInfo("unpacked ", archive.filename().string(), " (", stats.files, " files, ", stats.bytesWritten,
            " bytes) into ", destDir.string());
    return stats;
}

int sweepStagingFolders(const fs::path& destDir) {
    std::error_code ec;
    std::vector<fs::path> stale;
    for (fs::directory_iterator it(destDir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(".unpack-") && it->is_directory(ec))
            stale.push_back(it->path());
    int removed = 0;
    for (const fs::path& staging : stale) {
        // A failed undo may have left the only copy of an older install aside: it goes back first.
        const fs::path aside = staging / "old";
        for (fs::directory_iterator it(aside, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path target = destDir / it->path().filename();
            std::error_code e;
            if (!fs::exists(fs::symlink_status(target, e))) fs::rename(it->path(), target, e);
        }
        ec.clear();
        fs::remove_all(staging, ec);
        if (ec)
            logWarning("cannot remove ", quoted(staging), ": ", ec.message());
        else
            ++removed;
    }
    if (removed)
        logInfo("removed ", removed, " temporary folder(s) left by an interrupted unpack in ",
                destDir.string());
    return removed;
}

} // namespace rt::archive
