#pragma once
// The entry names of a zip archive exactly as stored in its central directory.
// libzip replaces a NUL inside a name with a space, and other tools cut the name at the NUL, so a name
// with a NUL means different files to different readers; only the raw bytes show it.

#include <filesystem>
#include <string>
#include <vector>

#include "runtime/base/Result.h"

struct zip;

namespace rt::archive {

/// Names in central-directory order. Fails on an archive whose end records or directory do not parse.
Result<std::vector<std::string>> readRawEntryNames(const std::filesystem::path& archive);

/// Opens an archive that came from outside for reading, by the one rule every reader here keeps: each
/// local header agrees with the central directory (signature, name, method, checksum), no name appears
/// twice and none holds a NUL byte. The caller owns the handle (zip_discard). The error says why
/// without the archive's path ("not a zip archive (or cut short)", "entry 'x' refused: ...").
Result<zip*> openCheckedZip(const std::filesystem::path& archive);

} // namespace rt::archive
