#pragma once
// bookpack: turns the book's sources into what the application and the content server use.
//
//   OUT/packages/<Package>.zip     one zip per package, entries under the top folder <Package>/
//   OUT/embedded/                   every package unpacked, as the download manager leaves them
//   OUT/server/Android/<folder>/    the packages as the content server offers them, and update-info.txt
//   OUT/book.json                   the configuration for the packaged (embedded) content
//
// Core packages: "Assets" (bundles Assets/bookmenu, Assets/templates, Assets/assets) and "Music"
// (bundle Music/music). One package per lesson: "L1" with bundle "L1/lesson1".

#include <filesystem>
#include <iosfwd>
#include <string>
#include <vector>

namespace bookpack {

struct PackOptions {
    std::filesystem::path bookDir;
    std::filesystem::path outDir;
    /// A progress line rewritten in place (a terminal) instead of one plain line per stage.
    bool progressLine = false;
    /// Empty: look for espeak-ng on PATH. "none": make silent recordings.
    std::string espeak;
};

/// The core packages, in boot order.
extern const std::vector<std::string> kCorePackages;

/// Runs the packer; messages go to `log` (errors as "FILE:LINE: message"). Returns the exit status:
/// 0 done, 1 the sources have errors, 2 something else failed (a file could not be written).
int pack(const PackOptions& options, std::ostream& log);

} // namespace bookpack
