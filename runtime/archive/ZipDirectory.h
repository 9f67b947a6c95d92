#pragma once
// The entry names of a zip archive exactly as stored in its central directory.
// libzip replaces a NUL inside a name with a space, and other tools cut the name at the NUL, so a name
// with a NUL means different files to different readers; only the raw bytes show it.

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

namespace rt::archive {

/// Names in central-directory order. Fails on an archive whose end records or directory do not parse.
Result<std::vector<std::string>> readRawEntryNames(const std::filesystem::path& archive);

} // namespace rt::archive
