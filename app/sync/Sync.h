#pragma once
// `tetradio sync`: provisioning without a window. Installs the book's core packages the way the boot
// does, reads the lessons and groups from the installed book menu, then downloads (or deletes) the
// packages asked for with the same download manager, records and bookkeeping as the book menu, so a
// learner who opens the application afterwards finds them installed.
//
//   SyncRequest request{.group = 1};
//   SyncOutput output{std::cout, std::cerr, isatty(STDOUT_FILENO) != 0};
//   int status = runSync(config, dataDirOverride, request, output);

#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "core/records/DLC.h"
#include "runtime/base/Result.h"
#include "settings/config/BookConfig.h"

struct SyncRequest {
    bool all = false;
    int group = 0;                    // 0: no group asked for
    std::vector<std::string> lessons; // lesson ids, as the book menu's packages name them
    bool remove = false;              // delete instead of download
    bool update = false;              // check the installed packages for updates and apply them
};

struct SyncOutput {
    std::ostream& out;
    std::ostream& err;
    /// A terminal gets one progress bar line redrawn in place; anything else gets plain lines.
    bool terminal = false;
    /// Bound on the real time the whole run may take.
    double wallSeconds = 6 * 3600;
};

/// Exit statuses of runSync.
enum SyncStatus : int {
    SyncDone = 0,
    SyncFailed = 1,     // the server could not be reached, or some packages did not install (each named)
    SyncBadRequest = 2, // a request the book cannot answer (unknown group or lesson, embedded content...)
    SyncInterrupted =
        3, // SIGINT, SIGTERM or SIGHUP: stopped cleanly, the bytes so far kept for the next sync
};

/// The lessons as the installed book menu lists them.
struct BookCatalog {
    struct Lesson {
        std::string id; // the lesson id of its packages (the card's name when they name none)
        std::vector<DLC> files;
        std::string bundlePath, sceneName; // what its button opens
    };
    /// In the order "download all" uses: the welcome lesson first, the groups' lessons, the holiday last.
    std::vector<Lesson> lessons;
    /// Group number -> lesson ids, in the tab's order.
    std::map<int, std::vector<std::string>> groups;

    const Lesson* find(const std::string& id) const;
};

/// Reads the scene "BookMenu" of the bundle file without making it live. Needs the application's
/// components registered (registerAllComponents) and a runtime.
rt::Result<BookCatalog> readBookCatalog(const std::filesystem::path& bookMenuBundle);

/// The packages a request names, in catalog order, each once; an error names what the book lacks.
rt::Result<std::vector<DLC>> selectPackages(const BookCatalog& catalog, const SyncRequest& request);

/// Runs the sync on a headless runtime of its own (none may exist yet). The storage and platform folders
/// are set up by the caller, as for the application.
int runSync(const BookConfig& config, const std::string& dataDirOverride, const SyncRequest& request,
            SyncOutput& output);
