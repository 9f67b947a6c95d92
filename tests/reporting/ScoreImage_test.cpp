// The score pictures through the real application: printed through a recording stand-in for lp (no
// printer exists here), saved to the desktop folder, drawn offscreen at their own sizes.

#include <gtest/gtest.h>

#include "reporting/ScoreCapture.h"
#include "runtime/render/PixelImage.h"
#include "tests/reporting/AppRun.h"

using namespace reporting_test;

namespace {

/// An lp that records its arguments, keeps a copy of each picture and answers with `status`.
void standInPrinter(AppRun& app, int status) {
    const fs::path bin = app.dir / "bin";
    fs::create_directories(bin);
    const fs::path copies = app.dir / "printed";
    fs::create_directories(copies);
    test::writeFile(bin / "lp", "#!/bin/sh\n"
                                "echo \"$@\" >> '" +
                                    (app.dir / "lp.log").string() +
                                    "'\n"
                                    "n=$(ls '" +
                                    copies.string() +
                                    "' | wc -l)\n"
                                    "cp \"$1\" '" +
                                    copies.string() +
                                    "'/job$n.png\n"
                                    "exit " +
                                    std::to_string(status) + "\n");
    fs::permissions(bin / "lp", fs::perms::owner_all);
    app.pathPrefix = bin.string();
}

rt::PixelImage png(const fs::path& path) {
    auto image = rt::loadPng(path.string());
    EXPECT_TRUE(image) << path << ": " << (image ? "" : image.error());
    return image ? *image : rt::PixelImage{};
}

/// Packaged content is read-only: the picture goes to the book's writable data folder.
fs::path printImagePath(const AppRun& app) {
    return app.home() / "data" / "tetradio" / "tetradio-sample-book" / "tempPrint.png";
}

} // namespace

TEST(ScorePictures, PrintingTwiceAndSavingTwiceEachWriteAPictureOfTheScore) {
    AppRun app;
    app.writeBook("http://127.0.0.1:9/report");
    standInPrinter(app, 0);
    ASSERT_EQ(app.run("score_pictures.txt"), 0) << app.output();

    const std::string printImage = printImagePath(app).string();
    EXPECT_EQ(test::readFile(app.dir / "lp.log"), printImage + "\n" + printImage + "\n");
    for (const char* job : {"job0.png", "job1.png"}) {
        rt::PixelImage printed = png(app.dir / "printed" / job);
        EXPECT_EQ(printed.width, 840);
        EXPECT_EQ(printed.height, 590);
    }

    const fs::path desktop = app.home() / "Desktop";
    const rt::PixelImage first = png(desktop / "At school.png");
    const rt::PixelImage second = png(desktop / "At school (2).png");
    EXPECT_EQ(first.width, 1280);
    EXPECT_EQ(first.height, 720);
    // The learner's screen at the same size, taken just before: the picture shows what the screen showed.
    const rt::PixelImage screen = png(app.screens() / "results.png");
    ASSERT_EQ(screen.width, 1280);
    auto diff = rt::compareImages(first, screen, 24);
    EXPECT_LT(diff.pixelsOver, 1280 * 720 / 100) << "differs in " << diff.pixelsOver << " pixels";
    EXPECT_LT(rt::compareImages(first, second, 24).pixelsOver, 1280 * 720 / 100);
    EXPECT_FALSE(fs::exists(desktop / "At school (3).png")) << "a double tap saves once";
}

TEST(ScorePictures, APrintNoPrinterTakesSaysSoAndKeepsThePicture) {
    AppRun app;
    app.writeBook("http://127.0.0.1:9/report");
    standInPrinter(app, 1);
    ASSERT_EQ(app.run("print_no_printer.txt"), 0) << app.output();
    const fs::path printImage = printImagePath(app);
    EXPECT_NE(app.output().find("lp refused " + printImage.string()), std::string::npos) << app.output();
    EXPECT_EQ(png(printImage).width, 840);
}

TEST(ScorePictures, SavingWritesIntoTheDesktopFolderTheUserDirsName) {
    AppRun app;
    app.writeBook("http://127.0.0.1:9/report");
    standInPrinter(app, 0);
    test::writeFile(app.home() / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    ASSERT_EQ(app.run("score_pictures.txt"), 0) << app.output();
    EXPECT_TRUE(fs::exists(app.home() / "Schreibtisch" / "At school.png"));
    EXPECT_FALSE(fs::exists(app.home() / "Desktop"));
}

TEST(ScorePictures, TheFileNameIsTheTitleBeforeItsDashMadeSafe) {
    struct Case {
        const char *title, *name;
    } cases[] = {
        {"At school - Lesson 1", "At school"},
        {"At school", "At school"}, // no " -": the whole title
        {"Units 1-2 - Revision", "Units 1-2"},
        {"../../etc/passwd", "etcpasswd"}, // no way out of the desktop folder
        {"Tab\there\nand: \"quotes\"?", "Tabhereand quotes"},
        {"Στο σχολείο - Μάθημα 1", "Στο σχολείο"},
        {" - nothing before", "Score"},
        {"...", "Score"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(screenshotNameFor(c.title), c.name) << c.title;
    // At most 100 characters, counted as characters (a Greek letter is two bytes) and never cut mid-letter.
    std::string greek;
    for (int i = 0; i < 150; ++i)
        greek += "α";
    EXPECT_EQ(screenshotNameFor(greek).size(), 200u);
    EXPECT_EQ(screenshotNameFor(std::string(150, 'a')).size(), 100u);

    test::TempDir dir;
    EXPECT_EQ(freePngPath(dir.path().string(), "At school"), (dir / "At school.png").string());
    test::writeFile(dir / "At school.png", "taken");
    test::writeFile(dir / "At school (2).png", "taken");
    EXPECT_EQ(freePngPath(dir.path().string(), "At school"), (dir / "At school (3).png").string());
}

TEST(ScorePictures, ASaveThatCannotWriteSaysNotSaved) {
    AppRun app;
    app.writeBook("http://127.0.0.1:9/report");
    // A folder no file can be made in, whoever runs the test.
    test::writeFile(app.home() / "config" / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"/proc/self\"\n");
    ASSERT_EQ(app.run("save_fails.txt"), 0) << app.output();
    EXPECT_NE(app.output().find("screenshot: /proc/self/At school.png"), std::string::npos) << app.output();
}
