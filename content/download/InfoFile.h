#pragma once
// The info file of an installed package: plain text, appended to at every install, never read back.
//
//   L1.zip : "etag"            a header line: package file name, " : ", the server's ETag
//                              an empty line
//   a.bundle : <time>          one line per file directly in the package folder, with its last-write
//   b.xml : <time>             time as local date and time; no line break after the last one
//
// A later install appends its block on a new line, listing the info file itself among the files.

#include <filesystem>
#include <string>

#include "runtime/base/Result.h"

rt::Result<void> appendInfoFileBlock(const std::filesystem::path& infoFile,
                                     const std::string& packageFileName, const std::string& eTag,
                                     const std::filesystem::path& folder);
