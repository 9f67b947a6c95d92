#pragma once
// Packages are plain zip archives whose entries lie under one top folder named like the package
// ("L1.zip" holds "L1/" and "L1/lesson1"). Written reproducibly: entries in name order, a fixed time
// stamp and fixed attributes, so the same bundles give the same package bytes.

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

namespace bookpack {

struct PackageEntry {
    std::string name;           // inside the top folder: "lesson1" becomes "L1/lesson1"
    std::filesystem::path file; // its contents
};

/// Writes `zipPath` (through a temporary file renamed into place) holding `top` + "/" and each entry
/// under it. Bundles are zips already, so entries are stored, not deflated again.
rt::Result<void> writePackage(const std::filesystem::path& zipPath, const std::string& top,
                              std::vector<PackageEntry> entries);

} // namespace bookpack
