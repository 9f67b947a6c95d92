#pragma once
// Unpacking a zip archive into a folder, safely and all at once.
//
// An archive comes from outside, so every entry name is checked before anything is written, sizes and
// compression ratios are watched while bytes are written, and the result is installed only when every
// entry came out whole: the entries go to a temporary folder inside the target folder, and only then are
// its top-level items renamed into place. A failure leaves the target folder exactly as it was.

#include <cstdint>
#include <filesystem>
#include <functional>

#include "runtime/base/Result.h"

namespace rt::archive {

struct UnpackLimits {
    /// Bytes written for the whole archive, counted as they are written.
    uint64_t maxTotalBytes = uint64_t(8) << 30;
    /// Unpacked bytes per packed byte, of one entry and of the whole archive file.
    double maxEntryRatio = 200.0;
    double maxArchiveRatio = 200.0;
    /// Ratios are only judged past this many unpacked bytes (of the entry, of the archive): a small file
    /// of zeros or silence compresses far beyond any sane limit and is harmless.
    uint64_t ratioGraceBytes = uint64_t(4) << 20;
    uint64_t maxEntries = 100000;
    /// Worker threads, each with its own handle on the archive. Small archives use fewer.
    int maxThreads = 4;
    /// Flush the unpacked files to the disk before they are moved into place (one flush for the whole
    /// archive, not one per file), so that after a power cut an installed package is still whole.
    bool syncToDisk = true;
};

struct UnpackStats {
    uint64_t files = 0;
    uint64_t directories = 0;
    uint64_t bytesWritten = 0;
    uint64_t archiveBytes = 0;
};

/// Called on the calling thread every few milliseconds with the bytes written so far and the total the
/// archive claims. Returning false cancels the unpack, which then fails and cleans up.
using ProgressFn = std::function<bool(uint64_t bytesDone, uint64_t bytesTotal)>;
/// Looks at the unpacked entries (in their temporary folder, laid out as they will be installed) before
/// they replace anything; an error keeps whatever is installed and fails the unpack with that reason.
using CheckFn = std::function<Result<void>(const std::filesystem::path& unpackedRoot)>;

/// Unpacks the whole archive into destDir (created when missing). Refused, with nothing written outside
/// a temporary folder that is removed again: absolute names, ".." segments, back-slashes, NUL bytes,
/// symbolic links and other special files, duplicate names, broken or truncated archives, bad CRCs, and
/// anything past the limits. Files get mode 0644 and folders 0755 (less the umask), whatever the archive
/// says. An existing top-level item of the same name (an older install) is replaced. A failure is also
/// logged, as one line.
Result<UnpackStats> unpackZip(const std::filesystem::path& archive, const std::filesystem::path& destDir,
                              const UnpackLimits& limits = {}, ProgressFn progress = {}, CheckFn check = {});

/// Removes the temporary folders (".unpack-*") that unpacks into destDir left when their process ended
/// midway. Only while no unpack into destDir runs (the caller holds the data folder's lock). An older
/// install parked in one goes back to its place when that place is empty. Returns how many went.
int sweepStagingFolders(const std::filesystem::path& destDir);

} // namespace rt::archive
