/*
 * Runs unpackZip on archives built for each case and compares the folder tree before and after.
 * The fixture puts the archive inside the target folder beside an older install, so a success must
 * replace L1 whole and a failure must leave the tree untouched. Single tests cover content,
 * progress, cancelling and threads. The refused archives are a table: each row builds or damages
 * an archive, and one parameterised test checks the error, the log and the unchanged tree.
 */
#include "runtime/archive/Unzip.h"

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "runtime/archive/ZipDirectory.h"
#include "runtime/base/Log.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"

namespace fs = std::filesystem;
using rt::archive::UnpackLimits;
using rt::archive::unpackZip;
using test::makeZip;
using test::ZipEntry;

namespace {

// The data folder as the download manager leaves it: the package file beside an older install of the
// same package and an unrelated item.
class Unzip : public ::testing::Test {
protected:
    // old.txt is in none of the archives, so its absence after a success shows that the old folder
    // was replaced and not merged.
    void SetUp() override {
        test::writeFile(dest / "L1" / "old.txt", "from the older install");
        test::writeFile(dest / "L1" / "Assets" / "bookmenu", "old menu");
        test::writeFile(dest / "other.txt", "not part of the package");
    }

    // The rfind from position 0 is a prefix test. Only direct children of the target folder are
    // looked at.
    std::vector<std::string> leftovers() const {
        std::vector<std::string> found;
        for (const auto& item : fs::directory_iterator(dest))
            if (item.path().filename().string().rfind(".unpack-", 0) == 0)
                found.push_back(item.path().string());
        return found;
    }

    // Members are initialised in the order of declaration: dest needs tmp, and archive needs dest.
    test::TempDir tmp;
    fs::path dest = tmp / "data";
    fs::path archive = dest / "L1.zip";
    rt::LogCapture log;
};

// The lines repeat after 97 numbers, so the text compresses well. The last line is cut to give
// exactly the size asked for.
std::string text(size_t size) {
    std::string out;
    for (size_t i = 0; out.size() < size; ++i)
        out += "Lesson " + std::to_string(i % 97) + ": the cat sat.\n";
    out.resize(size);
    return out;
}

// lstat looks at the item itself, so a link would not be judged by the file it points to.
bool isExecutableOrSetId(const fs::path& p) {
    struct stat st {};
    EXPECT_EQ(::lstat(p.c_str(), &st), 0) << p;
    return (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH | S_ISUID | S_ISGID | S_ISVTX)) != 0;
}

TEST_F(Unzip, UnpacksNestedFoldersEmptyFilesAndGreekNames) {
    const std::string menu = text(200000);
    const std::string words = "<λέξη>γάτα</λέξη>", script = "#!/bin/sh\n";
    const std::string video = test::randomBytes(3 << 20, 1); // several read blocks
    makeZip(archive, {
                         {"L1/", "", ZipEntry::Kind::Folder},
                         {"L1/Assets/bookmenu", menu},
                         {"L1/Assets/empty.txt", ""},
                         {"L1/Λέξεις/λεξιλόγιο.xml", words},
                         {"L1/video/clip.mp4", video, ZipEntry::Kind::File, true},
                         {"L1/tools/run.sh", script, ZipEntry::Kind::File, false, 06755},
                         {"L1/Empty folder/", "", ZipEntry::Kind::Folder},
                     });

    auto stats = unpackZip(archive, dest);
    ASSERT_TRUE(stats.ok()) << stats.error();
    // Seven entries less the two explicit folders. The empty file counts as a file but adds
    // nothing to the bytes below.
    EXPECT_EQ(stats->files, 5u);
    EXPECT_EQ(stats->bytesWritten, menu.size() + video.size() + words.size() + script.size());
    EXPECT_EQ(test::readFile(dest / "L1" / "Assets" / "bookmenu"), menu);
    EXPECT_TRUE(fs::is_regular_file(dest / "L1" / "Assets" / "empty.txt"));
    EXPECT_EQ(fs::file_size(dest / "L1" / "Assets" / "empty.txt"), 0u);
    EXPECT_EQ(test::readFile(dest / "L1" / "Λέξεις" / "λεξιλόγιο.xml"), words);
    EXPECT_EQ(test::readFile(dest / "L1" / "video" / "clip.mp4"), video);
    EXPECT_TRUE(fs::is_directory(dest / "L1" / "Empty folder"));
    // The entry's mode 06755 carries set-user-ID, set-group-ID and execute bits; none of them may
    // reach the disk.
    EXPECT_FALSE(isExecutableOrSetId(dest / "L1" / "tools" / "run.sh"));
    EXPECT_TRUE(log.contains("unpacked L1.zip"));
}

TEST_F(Unzip, ReplacesAnOlderInstallWholeAndLeavesOtherItemsAlone) {
    makeZip(archive, {{"L1/Assets/bookmenu", "new menu"}, {"L1/Assets/templates", "new templates"}});

    auto stats = unpackZip(archive, dest);
    ASSERT_TRUE(stats.ok()) << stats.error();
    // The exact map also shows that the archive itself stays in place after a successful unpack.
    EXPECT_EQ(test::snapshot(dest), (std::map<std::string, std::string>{
                                        {"L1", "dir"},
                                        {"L1/Assets", "dir"},
                                        {"L1/Assets/bookmenu", "new menu"},
                                        {"L1/Assets/templates", "new templates"},
                                        {"L1.zip", test::readFile(archive)},
                                        {"other.txt", "not part of the package"},
                                    }));
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Unzip, UnpacksAZip64ArchiveMadeByTheZipCommand) {
    // A real packer's output, with its own extra fields and forced zip64 end records.
    fs::path source = tmp / "src";
    test::writeFile(source / "L1" / "Ήχοι" / "καλημέρα.wav", test::randomBytes(100000, 2));
    test::writeFile(source / "L1" / "Assets" / "bookmenu", text(50000));
    // The cd makes the entry names start at L1, and the quotes protect the paths from the shell.
    // The test needs a zip command on the machine.
    std::string command = "cd '" + source.string() + "' && zip -q -r -fz '" + archive.string() + "' L1";
    ASSERT_EQ(std::system(command.c_str()), 0);

    auto names = rt::archive::readRawEntryNames(archive);
    ASSERT_TRUE(names.ok()) << names.error();
    EXPECT_EQ(names->size(), 5u); // three folders, two files

    auto stats = unpackZip(archive, dest);
    ASSERT_TRUE(stats.ok()) << stats.error();
    EXPECT_EQ(test::snapshot(dest / "L1"), test::snapshot(source / "L1"));
}

TEST_F(Unzip, SpreadsALargeArchiveOverThreadsAndWritesEveryByte) {
    std::vector<ZipEntry> entries;
    // Each stored file is 1000 bytes longer than the one before, starting at 2 MiB, so the sizes
    // are not all multiples of a block. The text added afterwards is compressed, so both kinds are
    // mixed.
    for (int i = 0; i < 24; ++i)
        entries.push_back({"L1/media/" + std::to_string(i) + ".bin",
                           test::randomBytes((2 << 20) + i * 1000, i), ZipEntry::Kind::File, true});
    entries.push_back({"L1/Assets/bookmenu", text(3 << 20)});
    makeZip(archive, entries);

    UnpackLimits limits;
    limits.maxThreads = 4;
    limits.syncToDisk = false; // no need to wait for the disk as well
    auto stats = unpackZip(archive, dest, limits);
    ASSERT_TRUE(stats.ok()) << stats.error();
    for (const ZipEntry& e : entries)
        EXPECT_EQ(test::readFile(dest / e.name), e.data) << e.name;
}

TEST_F(Unzip, ReportsProgressFromZeroUpToTheClaimedTotal) {
    const std::string data = test::randomBytes(5 << 20, 3);
    makeZip(archive, {{"L1/a.bin", data, ZipEntry::Kind::File, true}, {"L1/b.txt", text(1000)}});
    std::vector<std::pair<uint64_t, uint64_t>> calls;
    // Returning true lets the unpacking go on; the next test returns false to cancel it.
    auto stats = unpackZip(archive, dest, {}, [&](uint64_t done, uint64_t total) {
        calls.emplace_back(done, total);
        return true;
    });
    ASSERT_TRUE(stats.ok()) << stats.error();
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls.front().first, 0u);
    // The total counts unpacked bytes, not archive bytes: 5242880 + 1000 = 5243880, although b.txt
    // is compressed.
    EXPECT_EQ(calls.back().first, data.size() + 1000);
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].second, data.size() + 1000);
        if (i > 0) {
            EXPECT_GE(calls[i].first, calls[i - 1].first);
        }
    }
}

TEST_F(Unzip, CancellingFromTheProgressCallbackLeavesTheFolderAsItWas) {
    makeZip(archive, {{"L1/a.bin", test::randomBytes(1 << 20, 4)}});
    // Taken of the parent folder, so anything left beside the target would show up as well.
    auto before = test::snapshot(tmp.path());
    auto stats = unpackZip(archive, dest, {}, [](uint64_t, uint64_t) { return false; });
    ASSERT_FALSE(stats.ok());
    EXPECT_NE(stats.error().find("cancelled"), std::string::npos) << stats.error();
    EXPECT_EQ(test::snapshot(tmp.path()), before);
}

TEST_F(Unzip, MakesAMissingTargetFolderAndRemovesItAgainOnFailure) {
    makeZip(archive, {{"L1/a.txt", "a"}});
    auto made = unpackZip(archive, tmp / "new" / "place");
    ASSERT_TRUE(made.ok()) << made.error();
    EXPECT_EQ(test::readFile(tmp / "new" / "place" / "L1" / "a.txt"), "a");

    // This name would resolve to a.txt inside the target, yet it is refused for its '..' segment
    // alone. The target did not exist before, so the failure must not leave it behind.
    makeZip(archive, {{"L1/../a.txt", "a"}});
    EXPECT_FALSE(unpackZip(archive, tmp / "never").ok());
    EXPECT_FALSE(fs::exists(tmp / "never"));
}

// Every refused archive: an error naming the archive, the whole tree around the target folder exactly as
// it was, no temporary folder left.
struct Refusal {
    // Becomes the test's name, so it has to be unique and made of letters, digits or underscores.
    std::string label;
    // Builds the bad archive at the given path. It runs inside the test, after the fixture has
    // made the folders.
    std::function<void(const fs::path& archive, const fs::path& tmp)> make;
    std::string expected; // part of the error message
    UnpackLimits limits = {};
};

// Lets a table row change single limits within its initialiser; the others keep their defaults.
UnpackLimits withLimits(std::function<void(UnpackLimits&)> change) {
    UnpackLimits limits;
    change(limits);
    return limits;
}

// Offset of the first central-directory record of an archive.
uint64_t centralRecord(const fs::path& archive) {
    std::string data = test::readFile(archive);
    // The length is passed explicitly, and the first match wins, so the entry data before the
    // directory must not contain these four bytes.
    return data.find(std::string("PK\x01\x02", 4));
}

std::vector<Refusal> refusals() {
    return {
        {"DotDotSegment",
         [](auto& a, auto&) {
             // From data/L1, two steps up lead out of the target to the temporary folder, where
             // the snapshot would reveal evil.txt.
             makeZip(a, {{"L1/a.txt", "a"}, {"L1/../../evil.txt", "evil"}});
         },
         "'..' in name"},
        {"AbsoluteName",
         [](auto& a, auto& t) {
             // The absolute path points into the temporary folder, so a file written there would
             // change the snapshot.
             makeZip(a, {{"L1/a.txt", "a"}, {(t / "evil.txt").string(), "evil"}});
         },
         "absolute name"},
        {"DriveLetter",
         [](auto& a, auto&) {
             makeZip(a, {{"C:/evil.txt", "evil"}});
         },
         "drive letter"},
        {"BackSlash",
         [](auto& a, auto&) {
             makeZip(a, {{"L1\\..\\..\\evil.txt", "evil"}});
         },
         "back-slash"},
        {"NulByte",
         [](auto& a, auto&) {
             // Other tools would cut this name short at the NUL and see "L1/evil.txt".
             makeZip(a, {{"L1/a.txt", "a"}, {"L1/evil.txtX.png", "evil"}});
             // Two matches are expected because a name is stored in the local header and again in
             // the central directory. Both strings are 9 bytes long, so no offset moves; the
             // explicit length keeps the NUL.
             ASSERT_EQ(test::patchFile(a, "evil.txtX", std::string("evil.txt\0", 9)), 2);
         },
         "NUL byte"},
        {"SymbolicLink",
         [](auto& a, auto&) {
             // Were the link created, the third entry would be written through it into /etc.
             makeZip(
                 a,
                 {{"L1/a.txt", "a"}, {"L1/link", "/etc", ZipEntry::Kind::Symlink}, {"L1/link/passwd", "x"}});
         },
         "symbolic link"},
        {"Fifo",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/pipe", "", ZipEntry::Kind::Fifo}});
         },
         "special file"},
        {"DuplicateName",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/a.txt", "first"}, {"L1/b.txt", "second"}});
             // makeZip gets two different names, and the patch of equal length then makes them the
             // same in both headers.
             ASSERT_EQ(test::patchFile(a, "L1/b.txt", "L1/a.txt"), 2);
         },
         "appears twice"},
        // The local headers (what a streaming reader sees) must tell the same story as the directory.
        {"LocalHeaderWithAnotherName",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/a.txt", "a"}});
             // The fixed part of a local header is 30 bytes and the name follows it. Index 3 of
             // "L1/a.txt" is the letter 'a'.
             test::pokeLe(a, 30 + 3, 'b', 1); // the local name only: "L1/b.txt"
         },
         "local header contradicts the central directory (name)"},
        {"LocalHeaderWithAnotherCrc",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/a.txt", "a"}});
             // The checksum is the 4-byte field at offset 14. Flipping its lowest bit guarantees a
             // different value.
             test::pokeLe(a, 14, test::peekLe(a, 14, 4) ^ 1, 4);
         },
         "local header contradicts the central directory (checksum)"},
        {"LocalHeaderWithABadSignature",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/a.txt", "a"}, {"L1/b.txt", "b"}});
             // A valid signature ends in 0x50, stored first as 'P'; 0x51 turns it into 'Q'. Only
             // the first entry's local header is damaged.
             test::pokeLe(a, 0, 0x04034b51, 4);
         },
         "(signature)"},
        {"FileAndFolderOfOneName",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/x", "file"}, {"L1/x/y", "file below"}});
         },
         "both a file and a folder"},
        {"EntryNamedLikeTheArchive",
         [](auto& a, auto&) {
             // The archive lies in the target folder as L1.zip, so this entry would land on the
             // file being read.
             makeZip(a, {{"L1.zip", "not the archive"}});
         },
         "would replace the archive itself"},
        {"NotAZip", [](auto& a, auto&) { test::writeFile(a, "<html>404 Not Found</html>"); },
         "not a zip archive"},
        {"EmptyFile", [](auto& a, auto&) { test::writeFile(a, ""); }, "zip archive"},
        {"TruncatedDownload",
         [](auto& a, auto&) {
             makeZip(
                 a, {{"L1/a.bin", test::randomBytes(100000, 5)}, {"L1/b.bin", test::randomBytes(100000, 6)}});
             // A zip's directory and end record stand at its end, so cutting off the second half
             // removes both.
             test::truncateFile(a, fs::file_size(a) / 2);
         },
         "not a zip archive"},
        {"BadCrc",
         [](auto& a, auto&) {
             // Stored, so the damage reaches the CRC check and not the inflater; the big file goes first.
             makeZip(a, {{"L1/big.bin", test::randomBytes(2 << 20, 7)},
                         {"L1/poem.txt", "The quick brown fox jumps over the lazy dog.", ZipEntry::Kind::File,
                          true}});
             // The replacement has the same length, so the sizes still agree and only the checksum
             // can give the damage away.
             ASSERT_EQ(test::patchFile(a, "quick", "quack"), 1);
         },
         "CRC error"},
        {"DamagedDeflateData",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/poem.txt", text(100000)}});
             // The compressed data starts after the 30 fixed bytes, the name and the extra field,
             // whose lengths stand at offsets 26 and 28.
             uint64_t dataStart = 30 + test::peekLe(a, 26, 2) + test::peekLe(a, 28, 2);
             // Overwrites sixteen bytes, 37 apart, from 100 to 655 bytes into the data.
             for (int i = 0; i < 16; ++i)
                 test::pokeLe(a, dataStart + 100 + i * 37, 0x5a + i, 1);
         },
         "poem.txt"},
        {"BombByItsClaims",
         [](auto& a, auto&) {
             // Zeros deflate at roughly 1000:1, far above 200:1. The grace is lowered to 1 MiB so
             // that this 8 MiB entry lies well beyond it.
             makeZip(a, {{"L1/zeros.bin", std::string(8 << 20, '\0')}});
         },
         "claims a compression ratio above 200:1", withLimits([](auto& l) { l.ratioGraceBytes = 1 << 20; })},
        {"BombWhoseHeadersLie",
         [](auto& a, auto&) {
             // The headers say 4 KiB; the data inflates to 8 MiB.
             makeZip(a, {{"L1/zeros.bin", std::string(8 << 20, '\0')}});
             // The unpacked size is at offset 22 of the local header and at 24 of the central
             // record. Both get the same false value, or the archive would be refused for
             // contradicting headers instead.
             test::pokeLe(a, 22, 4096, 4);
             test::pokeLe(a, centralRecord(a) + 24, 4096, 4);
         },
         "zeros.bin"},
        {"TooManyEntries",
         [](auto& a, auto&) {
             makeZip(a, {{"L1/1", "1"}, {"L1/2", "2"}, {"L1/3", "3"}});
         },
         "3 entries, more than", withLimits([](auto& l) { l.maxEntries = 2; })},
        {"TooManyBytes",
         [](auto& a, auto&) {
             // Each file is 1048576 bytes and fits the limit alone; the sum of 2097152 does not.
             makeZip(a, {{"L1/a.bin", test::randomBytes(1 << 20, 8)},
                         {"L1/b.bin", test::randomBytes(1 << 20, 9)}});
         },
         "more than the limit of 1500000", withLimits([](auto& l) { l.maxTotalBytes = 1500000; })},
        {"ArchiveRatio",
         [](auto& a, auto&) {
             std::vector<ZipEntry> entries;
             for (int i = 0; i < 8; ++i)
                 entries.push_back({"L1/" + std::to_string(i) + ".txt", text(1 << 20)});
             makeZip(a, entries);
         },
         "compression ratio above 5:1", withLimits([](auto& l) {
             // The limit per entry is raised so that no single file is refused first and the ratio
             // of the whole archive decides.
             l.maxEntryRatio = 1000;
             l.maxArchiveRatio = 5;
             l.ratioGraceBytes = 1 << 20;
         })},
    };
}

// GoogleTest finds this by argument lookup in the struct's namespace and prints the label instead
// of raw bytes.
void PrintTo(const Refusal& r, std::ostream* out) {
    *out << r.label;
}

class RefusedArchive : public Unzip, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedArchive, FailsAndLeavesEverythingAsItWas) {
    const Refusal& r = GetParam();
    r.make(archive, tmp.path());
    // Taken after the archive is built, so the comparison also shows that unpacking did not alter
    // the archive.
    auto before = test::snapshot(tmp.path());

    auto stats = unpackZip(archive, dest, r.limits);
    ASSERT_FALSE(stats.ok());
    EXPECT_NE(stats.error().find(archive.string()), std::string::npos) << stats.error();
    EXPECT_NE(stats.error().find(r.expected), std::string::npos) << stats.error();
    EXPECT_EQ(test::snapshot(tmp.path()), before);
    EXPECT_TRUE(leftovers().empty());
    // The caller's error and the logged one must carry the same text.
    EXPECT_TRUE(log.contains("unpacking failed: " + stats.error()));
}

INSTANTIATE_TEST_SUITE_P(Unzip, RefusedArchive, ::testing::ValuesIn(refusals()),
                         [](const auto& info) { return info.param.label; });

} // namespace
