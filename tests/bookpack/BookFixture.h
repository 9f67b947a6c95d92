#pragma once
// Books for the packer's tests: the sample book packed once per test binary, and a small book written
// file by file so a test can break one line of it.

#include <filesystem>
#include <map>
#include <string>

namespace test {

/// The repository's book/ folder.
std::filesystem::path sampleBookDir();
/// The sample book packed once (on first use) into a folder that lives until the tests end.
const std::filesystem::path& packedSampleBook();

/// A small valid book: book.txt with one group, a welcome lesson, one group lesson and a holiday lesson.
/// Keys are paths relative to the book folder.
std::map<std::string, std::string> miniBookFiles();
void writeBook(const std::filesystem::path& dir, const std::map<std::string, std::string>& files);

struct PackRun {
    int status = 0;
    std::string log;
};
/// Runs the packer (silent recordings unless `espeak` names a program).
PackRun runPacker(const std::filesystem::path& bookDir, const std::filesystem::path& outDir,
                  const std::string& espeak = "none");

/// Every regular file under `dir` with its bytes, by path relative to `dir`.
std::map<std::string, std::string> readTree(const std::filesystem::path& dir);

} // namespace test
