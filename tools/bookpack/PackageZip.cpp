/*
 * Writes one zip archive whose bytes depend only on the entry names, their contents and the top
 * folder. The archive is built in a ".partial" file next to the target and renamed at the end, so
 * an earlier package stays whole until the new one is complete. Failures before the final close go
 * through one helper that drops the archive and the partial file.
 */
#include "tools/bookpack/PackageZip.h"

#include <algorithm>
#include <system_error>

#include <zip.h>

namespace fs = std::filesystem;

namespace bookpack {

namespace {
// A DOS date holds the years since 1980 above four bits of month and five of day: 40, 1 and 1 give
// 20513.
constexpr zip_uint16_t kDosDate = (40 << 9) | (1 << 5) | 1; // 2020-01-01
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint32_t kFileMode = 0100644, kDirMode = 040755;
} // namespace

rt::Result<void> writePackage(const fs::path& zipPath, const std::string& top,
                              std::vector<PackageEntry> entries) {
    std::error_code ec;
    fs::create_directories(zipPath.parent_path(), ec);
    fs::path partial = zipPath;
    partial += ".partial";
    fs::remove(partial, ec);
    int code = 0;
    zip_t* za = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return rt::fail(zipPath.string() + ": cannot create: " + why);
    }
    // The reason arrives as a finished string, which matters because zip_strerror's text belongs
    // to the archive that zip_discard destroys.
    auto broken = [&](const std::string& why) -> rt::Result<void> {
        zip_discard(za);
        fs::remove(partial, ec);
        return rt::fail(zipPath.string() + ": " + why);
    };
    // Unix permissions live in the upper 16 bits of the external attributes, hence the shift.
    auto stamp = [&](zip_int64_t index, zip_uint32_t mode) {
        auto i = zip_uint64_t(index);
        return zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) == 0 &&
               zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, mode << 16) == 0;
    };

    zip_int64_t dir = zip_dir_add(za, top.c_str(), ZIP_FL_ENC_UTF_8);
    if (dir < 0 || !stamp(dir, kDirMode))
        return broken(std::string("cannot add the folder: ") + zip_strerror(za));
    std::sort(entries.begin(), entries.end(), [](auto& a, auto& b) { return a.name < b.name; });
    for (auto& e : entries) {
        if (!fs::is_regular_file(e.file, ec)) return broken(e.file.string() + " is missing");
        zip_source_t* src = zip_source_file(za, e.file.c_str(), 0, -1);
        if (!src) return broken(e.name + ": " + zip_strerror(za));
        std::string name = top + "/" + e.name;
        // On success the archive owns the source; only after a failure must it be freed here.
        zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(src);
            return broken(name + ": " + zip_strerror(za));
        }
        if (zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0 ||
            !stamp(index, kFileMode))
            return broken(name + ": " + zip_strerror(za));
    }
    // libzip reads the source files and writes the archive during this call, so the entries' files
    // must still exist. When it fails the archive stays open and has to be discarded.
    if (zip_close(za) != 0) {
        std::string why = zip_strerror(za);
        zip_discard(za);
        fs::remove(partial, ec);
        return rt::fail(zipPath.string() + ": cannot write: " + why);
    }
    fs::rename(partial, zipPath, ec);
    if (ec) return rt::fail(zipPath.string() + ": cannot move into place: " + ec.message());
    return {};
}

} // namespace bookpack
