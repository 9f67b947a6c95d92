/*
 * Gives the packer's tests their inputs and a way to run it: the path of the sample book, a small
 * book held as text in memory, and helpers that write a book out, pack it and read the result
 * back. A typical test edits the map from miniBookFiles, hands it to writeBook, calls runPacker
 * and checks the status, the log or the tree of files. The packed sample book is shared: its place
 * is settled on first use and kept in statics for the rest of the process.
 */
#include "tests/bookpack/BookFixture.h"

#include <cstdlib>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"
#include "tools/bookpack/Packer.h"

namespace fs = std::filesystem;

namespace test {

fs::path sampleBookDir() {
    // Without the variable the path is relative, so the tests must then run from the repository's
    // root.
    const char* src = std::getenv("TETRADIO_SOURCE_DIR");
    return fs::path(src ? src : ".") / "book";
}

const fs::path& packedSampleBook() {
    // The build packs the sample book from the same sources before the tests run (with the real voices and
    // videos when espeak-ng and ffmpeg are there); packing it again in every test process costs a dozen
    // seconds each. Tests only read it: those that change a book work on a copy.
    static const fs::path built = TETRADIO_BOOK_OUT;
    // Static so that the folder outlives this call; it stays null when the build's own pack is
    // used.
    static std::unique_ptr<TempDir> dir;
    static fs::path out;
    // out is set before packing starts, so a failed pack is reported once and later calls return
    // the same folder without trying again.
    if (out.empty()) {
        std::error_code ec;
        if (fs::is_regular_file(built / "book.json", ec)) {
            out = built;
        } else {
            dir = std::make_unique<TempDir>();
            out = dir->path() / "out";
            PackRun run = runPacker(sampleBookDir(), out, "");
            if (run.status != 0) ADD_FAILURE() << "packing the sample book failed:\n" << run.log;
        }
    }
    return out;
}

std::map<std::string, std::string> miniBookFiles() {
    return {
        {"book.txt", "# a small book\n"
                     "title: Mini Book\n"
                     "version: 2.1\n"
                     "email: https://report.invalid/score\n"
                     "folder: mini/\n"
                     "placeholder: https://content.invalid/\n"
                     "group: 1 | Things | Πράγματα\n"},
        {"lessons/L0.txt", "id: L0\n"
                           "group: welcome\n"
                           "title: Hello | Γεια\n"
                           "picture: ☺ | #BA5A19\n"
                           "word: hello | γεια σου | ☺\n"},
        {"lessons/L1.txt", "id: L1\n"
                           "group: 1\n"
                           "title: At school | Στο σχολείο\n"
                           "picture: ✎ | #3974C9\n"
                           "word: pencil | μολύβι | ✎\n"
                           "word: book | βιβλίο\n"
                           "phrase: Sit down. | Κάθισε.\n"},
        {"lessons/L2.txt", "id: L2\n"
                           "group: holiday\n"
                           "title: Holidays | Γιορτές\n"
                           "picture: ★ | #C0392B\n"
                           "word: star | αστέρι | ★\n"},
    };
}

void writeBook(const fs::path& dir, const std::map<std::string, std::string>& files) {
    for (auto& [name, text] : files)
        writeFile(dir / name, text);
}

PackRun runPacker(const fs::path& bookDir, const fs::path& outDir, const std::string& espeak) {
    bookpack::PackOptions options;
    options.bookDir = bookDir;
    options.outDir = outDir;
    options.espeak = espeak;
    std::ostringstream log;
    PackRun run;
    run.status = bookpack::pack(options, log);
    run.log = log.str();
    return run;
}

// Folders themselves are left out, so two trees that differ just by an empty folder compare equal.
std::map<std::string, std::string> readTree(const fs::path& dir) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[fs::relative(e.path(), dir).string()] = readFile(e.path());
    return out;
}

} // namespace test
