// Address completion and the info file.

#include <gtest/gtest.h>

#include <thread>

#include "content/download/InfoFile.h"
#include "content/download/PackageAddress.h"
#include "content/saveload/SaveLoadManager.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

// The table covers every platform name the test knows. The marker "platform_OS" gives way to the
// platform's folder plus the book folder, so "platform_OSL1.zip" on iOS becomes "iOS/book/L1.zip".
// Linux shares the Android folder, and macOS maps to "Mac".
TEST(PackageAddress, ThePlatformMarkerBecomesThePlatformFolderAndTheBookFolder) {
    const std::string url = "https://content.invalid/platform_OSL1.zip";
    const std::pair<std::string, std::string> cases[] = {
        {"Android", "https://content.invalid/Android/book/L1.zip"},
        {"Linux", "https://content.invalid/Android/book/L1.zip"},
        {"iOS", "https://content.invalid/iOS/book/L1.zip"},
        {"macOS", "https://content.invalid/Mac/book/L1.zip"},
        {"Windows", "https://content.invalid/Windows/book/L1.zip"},
    };
    for (const auto& [kind, expected] : cases)
        EXPECT_EQ(insertPlatformFolder(url, kind, "book/"), expected) << kind;
    // An address without the marker comes back unchanged.
    EXPECT_EQ(insertPlatformFolder("https://h/x.zip", "iOS", "book/"), "https://h/x.zip");
}

TEST(PackageAddress, OnlyALeadingPlaceholderIsReplaced) {
    const std::string p = "https://content.invalid/";
    EXPECT_EQ(replaceServerPlaceholder(p + "platform_OSL1.zip", p, "http://127.0.0.1:8080/files/"),
              "http://127.0.0.1:8080/files/platform_OSL1.zip");
    // The placeholder occurs here too, but after another host, so nothing is replaced.
    EXPECT_EQ(replaceServerPlaceholder("https://other/" + p, p, "http://x/"), "https://other/" + p);
}

// Only the last extension is dropped: "L1.tar.gz" gives "L1.tar". Where the cut would leave an
// empty name, "." or "..", the whole name is kept, since such a result would mean the parent
// folder or one above: "...zip" would otherwise become "..".
TEST(PackageFolderName, IsTheFileNameWithoutItsExtensionAndNeverLeavesTheFolder) {
    const std::pair<std::string, std::string> cases[] = {{"L1.zip", "L1"},   {"L1.tar.gz", "L1.tar"},
                                                         {"intro", "intro"}, {".zip", ".zip"},
                                                         {"..zip", "..zip"}, {"...zip", "...zip"}};
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(packageFolderName(name), folder) << name;
}

TEST(InfoFile, TwoInstallsWriteTwoBlocksAndTheSecondListsTheFirstsInfoFile) {
    test::TempDir dir;
    const fs::path folder = dir / "L1";
    test::writeFile(folder / "a.bundle", "a");
    test::writeFile(folder / "b.xml", "b");
    fs::create_directories(folder / "Assets"); // folders are not listed
    const fs::path info = folder / "L1.log";

    ASSERT_TRUE(appendInfoFileBlock(info, "L1.zip", "\"e1\"", folder));
    std::string first = test::readFile(info);
    ASSERT_TRUE(first.starts_with("L1.zip : \"e1\"\n\na.bundle : ")) << first;
    EXPECT_NE(first.find("\nb.xml : "), std::string::npos);
    EXPECT_FALSE(first.ends_with("\n")) << "no line break after the last file";
    // Three breaks are the one ending the header, the blank line and the one between the two
    // files. A listed "Assets" or "L1.log" would add a fourth.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 3);

    ASSERT_TRUE(appendInfoFileBlock(info, "L1.zip", "\"e2\"", folder));
    std::string both = test::readFile(info);
    ASSERT_TRUE(both.starts_with(first + "\nL1.zip : \"e2\"\n\n")) << both;
    // Searching from the end of the first block makes sure that the match comes from the second.
    EXPECT_NE(both.find("\nL1.log : ", first.size()), std::string::npos)
        << "the first block's file is listed";
}

TEST(InfoFile, NamesWithLineBreaksOrControlCharactersStayOnTheirOwnLine) {
    test::TempDir dir;
    const fs::path folder = dir / "L1";
    // Written raw, this file name would put a line into the info file that reads like the header
    // of another package.
    test::writeFile(folder / "evil\nL9.zip : \"forged\"", "x");
    test::writeFile(folder / "tab\there\\", "y");
    const fs::path info = folder / "L1.log";

    ASSERT_TRUE(appendInfoFileBlock(info, "L1.zip", "\"e\r\nforged\"", folder));
    const std::string text = test::readFile(info);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    EXPECT_TRUE(text.starts_with("L1.zip : \"e\\r\\nforged\"\n\n")) << text;
    EXPECT_NE(text.find("\nevil\\nL9.zip : \"forged\" : "), std::string::npos) << text;
    // A tab becomes \x09, and a backslash is doubled so that it can't be mistaken for the start of
    // an escape.
    EXPECT_NE(text.find("\ntab\\x09here\\\\ : "), std::string::npos) << text;
}
