/*
 * Checks the guards on paths: which names count as plain file names, which folders are refused as
 * root or home, and which files may be read. The folder test points HOME into a temporary tree and
 * puts the old value back at the end.
 */
#include "runtime/base/Paths.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

TEST(Paths, PlainFileNamesRejectSeparatorsAndDotNames) {
    struct Case {
        const char* name;
        // Only the exact names "." and ".." are refused, so "..zip" is plain. A backslash counts
        // as a separator too.
        bool plain;
    } cases[] = {{"L1.zip", true},       {"", false},      {".", false},   {"..", false}, {"a/b.zip", false},
                 {"/etc/passwd", false}, {"..\\x", false}, {"..zip", true}};
    for (auto& c : cases)
        EXPECT_EQ(rt::paths::isPlainFileName(c.name), c.plain) << c.name;
}

TEST(Paths, TheRootTheHomeAndItsAncestorsAreRefusedHoweverTheyAreSpelt) {
    test::TempDir dir;
    std::filesystem::create_directories(dir / "home" / "me" / "Books");
    std::filesystem::create_symlink(dir / "home" / "me", dir / "link-to-home");
    // Copied into a string because setenv may invalidate the pointer that getenv returned.
    std::string saved = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("HOME", (dir / "home" / "me").c_str(), 1);
    struct Case {
        std::filesystem::path folder;
        bool refused;
    } cases[] = {
        {"/", true},
        {dir / "home" / "me", true},
        {dir / "home" / "me" / "", true},
        {dir / "home", true},
        {dir / "home" / "me" / "Books" / "..", true},
        {dir / "link-to-home", true},
        {dir / "home" / "me" / "Books", false},
        {dir / "home" / "me" / "not-yet-made", false},
        {dir / "elsewhere", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rt::paths::isRootOrHomeFolder(c.folder), c.refused) << c.folder;
    setenv("HOME", saved.c_str(), 1);
}

TEST(Paths, OnlyRegularFilesUpToTheLimitAreRead) {
    test::TempDir dir;
    test::writeFile(dir / "small.txt", "click //Act1\n");
    // One byte over the limit of 2048 used below.
    test::writeFile(dir / "large.txt", std::string(2049, 'x'));
    EXPECT_EQ(rt::paths::readRegularFile(dir / "small.txt", 2048).value(), "click //Act1\n");
    // /dev/zero never ends, so it must be refused for its type before reading. Each error must
    // name both the reason and the file.
    struct Case {
        std::filesystem::path file;
        const char* says;
    } cases[] = {{dir / "large.txt", "too large"},
                 {dir.path(), "is a folder"},
                 {"/dev/zero", "not a regular file"},
                 {dir / "missing.txt", "no such file"}};
    for (const Case& c : cases) {
        auto read = rt::paths::readRegularFile(c.file, 2048);
        ASSERT_FALSE(read) << c.file;
        EXPECT_NE(read.error().find(c.says), std::string::npos) << read.error();
        EXPECT_NE(read.error().find(c.file.string()), std::string::npos) << read.error();
    }
}
