/*
 * Runs the packer and checks what it leaves on disk and in its log. One set of tests reads the
 * shared packed sample book: its packages, the embedded copy, the server folder, the configuration
 * and the verbs. The other set writes the small book into a temporary folder, changes it, packs it
 * and looks at the status, the log and the files, which covers repeated runs and a table of broken
 * sources. The second set never touches the shared book, so the tests can run in any order.
 */
#include <algorithm>
#include <set>
#include <sstream>

#include <gtest/gtest.h>

#include "runtime/archive/ZipDirectory.h"
#include "settings/config/BookConfig.h"
#include "tests/bookpack/BookFixture.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Two core packages and one per lesson, ten in all. The sample book's tests compare whole sets and
// counts with this list, so a lesson added to the sample book must be added here too.
const std::vector<std::string> kPackages = {"Assets", "Music", "L0", "L1", "L2",
                                            "L3",     "L4",    "L5", "L6", "L7"};

// A final newline adds no empty entry, since getline finds nothing after it: "1.0\na\n" gives two
// lines. The line count of the update information relies on this.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);)
        out.push_back(l);
    return out;
}

} // namespace

TEST(Packer, SampleBookGivesEveryPackageUnderItsTopFolder) {
    const fs::path& out = test::packedSampleBook();
    for (auto& name : kPackages) {
        fs::path zip = out / "packages" / (name + ".zip");
        auto entries = rt::archive::readRawEntryNames(zip);
        ASSERT_TRUE(entries) << zip << ": " << entries.error();
        // An archive without entries would pass the loop below without checking anything.
        ASSERT_FALSE(entries->empty());
        // The slash is part of the prefix, so a folder such as L10 would not pass for L1.
        for (auto& e : *entries)
            EXPECT_TRUE(e.starts_with(name + "/")) << zip << " holds " << e;
        // The server offers the same bytes under the platform folder and the download folder.
        EXPECT_EQ(test::readFile(zip), test::readFile(out / "server/Android/sample" / (name + ".zip")))
            << name;
    }
    auto core = rt::archive::readRawEntryNames(out / "packages/Assets.zip");
    ASSERT_TRUE(core);
    std::set<std::string> names(core->begin(), core->end());
    for (const char* b : {"Assets/bookmenu", "Assets/templates", "Assets/assets"})
        EXPECT_TRUE(names.count(b)) << b;
}

TEST(Packer, EmbeddedContentIsEveryPackageUnpacked) {
    const fs::path& out = test::packedSampleBook();
    for (const char* bundle : {"Assets/bookmenu", "Assets/templates", "Assets/assets", "Music/music",
                               "L0/lesson0", "L1/lesson1", "L6/lesson6", "L7/lesson7"})
        EXPECT_TRUE(fs::is_regular_file(out / "embedded" / bundle)) << bundle;
    // Nothing but the packages' top folders: this is what the boot tests as "installed".
    std::set<std::string> top;
    // Not recursive: a stray file beside the package folders lands in the set as well and makes
    // the comparison fail.
    for (auto& e : fs::directory_iterator(out / "embedded"))
        top.insert(e.path().filename().string());
    // Equality of the sets works both ways, catching a package that was not unpacked as well as a
    // folder that belongs to none.
    EXPECT_EQ(top, std::set<std::string>(kPackages.begin(), kPackages.end()));
}

TEST(Packer, ConfigurationIsForTheEmbeddedBookAndSendsNothing) {
    const fs::path& out = test::packedSampleBook();
    auto config = loadBookConfig(out / "book.json");
    ASSERT_TRUE(config) << config.error();
    EXPECT_EQ(config->BOOK_TITLE, "Tetradio Sample Book");
    EXPECT_EQ(config->DLC_FOLDER, "sample/");
    EXPECT_TRUE(config->EMBEDDED_ASSETS);
    EXPECT_TRUE(config->URLConnect.empty() && config->probeURL.empty() && config->updateInfoURL.empty());
    ASSERT_EQ(config->corePackages.size(), 2u);
    // The core packages have a fixed order, Assets before Music, and their addresses are the
    // placeholder followed by "platform_OS" and the file name, with no slash between the last two.
    EXPECT_EQ(config->corePackages[0].URL, config->serverPlaceholder + "platform_OSAssets.zip");
    EXPECT_EQ(config->corePackages[1].URL, config->serverPlaceholder + "platform_OSMusic.zip");
    for (auto& dlc : config->corePackages)
        EXPECT_FALSE(dlc.isDownloaded);
}

TEST(Packer, UpdateInformationListsEveryPackageTheServerHolds) {
    const fs::path& out = test::packedSampleBook();
    auto info = lines(test::readFile(out / "server/Android/sample/update-info.txt"));
    // One line for the version and one for each package, so eleven for the sample book. A fatal
    // check, because the next line indexes into the list.
    ASSERT_EQ(info.size(), kPackages.size() + 1);
    EXPECT_EQ(info[0], "1.0");
    for (size_t i = 1; i < info.size(); ++i) {
        EXPECT_TRUE(info[i].starts_with("https://content.invalid/Android/sample/")) << info[i];
        // What follows the last slash of the address is the file name, which must exist in the
        // server folder the list was read from.
        std::string file = info[i].substr(info[i].rfind('/') + 1);
        EXPECT_TRUE(fs::is_regular_file(out / "server/Android/sample" / file)) << file;
    }
}

// The two runs write to different folders, so the test also fails if the output path finds its way
// into a file.
TEST(Packer, SameSourcesGiveTheSameBytes) {
    test::TempDir dir;
    test::writeBook(dir / "book", test::miniBookFiles());
    auto first = test::runPacker(dir / "book", dir / "a");
    auto second = test::runPacker(dir / "book", dir / "b");
    ASSERT_EQ(first.status, 0) << first.log;
    ASSERT_EQ(second.status, 0) << second.log;
    auto a = test::readTree(dir / "a"), b = test::readTree(dir / "b");
    EXPECT_FALSE(a.empty());
    // Equal counts, together with every file of a being found in b, mean that neither tree has a
    // file the other lacks.
    EXPECT_EQ(a.size(), b.size());
    for (auto& [path, bytes] : a)
        EXPECT_TRUE(b.count(path) && b[path] == bytes) << path << " differs";
    EXPECT_FALSE(fs::exists(dir / "a/.work")) << "the staging folder is left behind";
}

TEST(Packer, RepackingRemovesWhatTheSourcesNoLongerHave) {
    test::TempDir dir;
    auto files = test::miniBookFiles();
    test::writeBook(dir / "book", files);
    ASSERT_EQ(test::runPacker(dir / "book", dir / "out").status, 0);
    ASSERT_TRUE(fs::exists(dir / "out/packages/L1.zip"));
    // Lesson 1 becomes lesson 3: the old package must not linger in any output.
    fs::remove(dir / "book/lessons/L1.txt");
    // A copy of the lesson's text with the id changed, so group 1 still has a lesson and the book
    // stays valid. The ids then run L0, L2, L3: a gap between them is allowed.
    std::string l3 = files["lessons/L1.txt"];
    l3.replace(l3.find("id: L1"), 6, "id: L3");
    test::writeFile(dir / "book/lessons/L3.txt", l3);
    // A file of someone else's in the output folder, put there between the two runs to see that
    // clearing spares it.
    test::writeFile(dir / "out/unrelated.txt", "kept");
    auto run = test::runPacker(dir / "book", dir / "out");
    ASSERT_EQ(run.status, 0) << run.log;
    EXPECT_FALSE(fs::exists(dir / "out/packages/L1.zip"));
    EXPECT_FALSE(fs::exists(dir / "out/embedded/L1"));
    EXPECT_FALSE(fs::exists(dir / "out/server/Android/mini/L1.zip"));
    EXPECT_TRUE(fs::exists(dir / "out/embedded/L3/lesson3"));
    EXPECT_EQ(test::readFile(dir / "out/unrelated.txt"), "kept")
        << "only the packer's own folders are cleared";
}

TEST(Packer, RefusesAnOutputFolderInsideTheSources) {
    test::TempDir dir;
    test::writeBook(dir / "book", test::miniBookFiles());
    // Status 2 tells a refused output folder from faults in the sources, which give status 1.
    auto run = test::runPacker(dir / "book", dir / "book/out");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.log.find("outside the book's sources"), std::string::npos) << run.log;
}

// ---- broken sources: each gives FILE:LINE: message, a non-zero status, and no output ----

struct Broken {
    // Becomes the test's name once other characters are turned into underscores, so it must stay
    // unique after that change too: "no key" and "no-key" would clash.
    const char* what;
    const char* file;    // the file to change
    // The first match in the file is the one replaced, so the text must be long enough to pick out
    // the intended line.
    const char* find;    // text replaced ("" appends)
    const char* replace; // by this
    // Matched as a part of the log, so a row may stop before the end of the message.
    const char* expect;  // "FILE:LINE: message" part, FILE relative to the book
};

const Broken kBroken[] = {
    {"unknown key", "lessons/L1.txt", "picture:", "colour:", "lessons/L1.txt:4: unknown key \"colour\""},
    {"no translation", "lessons/L1.txt", "word: book | βιβλίο", "word: book", "lessons/L1.txt:6: a word is"},
    {"columns swapped", "lessons/L1.txt", "word: book | βιβλίο", "word: βιβλίο | book",
     "lessons/L1.txt:6: the first field must be the English text"},
    {"English for Greek", "lessons/L1.txt", "word: book | βιβλίο", "word: book | book",
     "lessons/L1.txt:6: the second field must be the Greek translation"},
    {"symbol the font lacks", "lessons/L1.txt", "| βιβλίο", "| βιβλίο | \xF0\x9F\x8D\x8E",
     "lessons/L1.txt:6: DejaVu Sans cannot draw"},
    {"two characters as a symbol", "lessons/L1.txt", "| μολύβι | ✎", "| μολύβι | ab",
     "lessons/L1.txt:5: a picture symbol must be one character"},
    {"bad colour", "lessons/L1.txt", "#3974C9", "blue", "lessons/L1.txt:4: a colour is written #RRGGBB"},
    {"word twice", "lessons/L1.txt", "phrase: Sit down.", "word: book | βιβλίο\nphrase: Sit down.",
     "lessons/L1.txt:7: \"book\" is listed twice"},
    {"key twice", "lessons/L1.txt", "group: 1\n", "group: 1\ngroup: 1\n",
     "lessons/L1.txt:3: \"group\" is given twice"},
    {"no key", "lessons/L1.txt", "phrase: Sit down. | Κάθισε.", "Sit down",
     "lessons/L1.txt:7: expected \"key: value\""},
    {"broken UTF-8", "lessons/L1.txt", "μολύβι", "\xCE\xBC\xCF", "lessons/L1.txt:5: not valid UTF-8"},
    {"missing title", "lessons/L1.txt", "title: At school | Στο σχολείο\n", "",
     "lessons/L1.txt:6: missing \"title\""},
    {"bad lesson id", "lessons/L1.txt", "id: L1", "id: one", "lessons/L1.txt:1: a lesson id is L followed"},
    {"same id twice", "lessons/L2.txt", "id: L2", "id: L1", "lessons/L2.txt:1: lesson id L1 is also used by"},
    {"unknown group", "lessons/L1.txt", "group: 1", "group: 4",
     "lessons/L1.txt:2: group must be welcome, holiday"},
    {"no holiday lesson", "lessons/L2.txt", "group: holiday", "group: 1",
     "book.txt:1: the book needs exactly one holiday lesson; found 0"},
    {"empty group", "book.txt", "", "group: 2 | More | Περισσότερα\n", "book.txt:8: group 2 has no lessons"},
    {"groups out of order", "book.txt", "group: 1 |", "group: 2 |",
     "book.txt:7: groups are numbered 1, 2, 3"},
    {"folder leaving the server folder", "book.txt", "folder: mini/", "folder: ../mini/",
     "book.txt:5: folder must be plain names"},
    {"placeholder without slash", "book.txt", "https://content.invalid/", "https://content.invalid",
     "book.txt:6: placeholder must be an http or https address ending in /"},
    {"bad version", "book.txt", "version: 2.1", "version: two",
     "book.txt:3: the version must be dotted numbers"},
    {"missing title of the book", "book.txt", "title: Mini Book\n", "", "book.txt:6: missing \"title\""},
    {"too many phrases", "lessons/L1.txt", "phrase: Sit down. | Κάθισε.",
     "phrase: A. | Α.\nphrase: B. | Β.\nphrase: C. | Γ.\nphrase: D. | Δ.\nphrase: E. | Ε.\nphrase: F. | Ζ.",
     "lessons/L1.txt:12: at most 5 phrases a lesson"},
    {"two pictures of a board alike", "lessons/L1.txt", "phrase: Sit down. | Κάθισε.",
     "word: bell | καμπάνα\nword: bottle | μπουκάλι\nphrase: Sit down. | Κάθισε.\n"
     "activity: match | Match | Ταίριαξε\nitem: book\nitem: bell\nitem: bottle",
     "lessons/L1.txt:13: the pictures of \"bell\" and \"bottle\" both show the letter B"},
    {"two symbols of a board alike", "lessons/L1.txt", "phrase: Sit down. | Κάθισε.",
     "word: pen | στυλό | ✎\nphrase: Sit down. | Κάθισε.\nactivity: match | Match | Ταίριαξε\n"
     "item: pencil\nitem: pen",
     "lessons/L1.txt:11: the pictures of \"pencil\" and \"pen\" both show the symbol ✎"},
    {"a picture question whose wrong word is drawn alike", "lessons/L1.txt", "phrase: Sit down. | Κάθισε.",
     "word: zebra | ζέβρα\nphrase: Sit down. | Κάθισε.\nactivity: mchoice | Which? | Ποιο;\n"
     "item: zebra | zoo | book",
     "lessons/L1.txt:10: the picture of \"zebra\" shows the letter Z, as \"zoo\" would"},
    {"a golf course of eleven holes", "lessons/L1.txt", "",
     "activity: golf | Play golf | Παίξε γκολφ\n"
     "item: Hole 1 is _. | right#wrong\n"
     "item: Hole 2 is _. | right#wrong\n"
     "item: Hole 3 is _. | right#wrong\n"
     "item: Hole 4 is _. | right#wrong\n"
     "item: Hole 5 is _. | right#wrong\n"
     "item: Hole 6 is _. | right#wrong\n"
     "item: Hole 7 is _. | right#wrong\n"
     "item: Hole 8 is _. | right#wrong\n"
     "item: Hole 9 is _. | right#wrong\n"
     "item: Hole 10 is _. | right#wrong\n"
     "item: Hole 11 is _. | right#wrong\n",
     "lessons/L1.txt:8: a golf course has at most 10 holes"},
    {"lesson colour too light for its white title", "lessons/L1.txt", "#3974C9", "#F5D76E",
     "lessons/L1.txt:4: L1/lesson1 LessonMenu: \"At school\" in #FFFFFF on #F5D76E: contrast 1.42:1, needs "
     "3:1"},
};

// Has no state of its own; it ties the rows of the table to the test below.
class BrokenSource : public testing::TestWithParam<Broken> {};

// Changes one file of the small book as the row says, packs the result and expects the row's
// message, status 1 and no packages.
TEST_P(BrokenSource, IsReportedWithFileAndLine) {
    const Broken& b = GetParam();
    test::TempDir dir;
    auto files = test::miniBookFiles();
    // A reference into the map, so the edit below is what writeBook writes. A row that names a
    // file the small book lacks makes at() throw.
    std::string& text = files.at(b.file);
    // Handled apart because searching for an empty text succeeds at position 0, which would put
    // the addition at the front and shift every line number.
    if (*b.find == 0) {
        text += b.replace;
    } else {
        size_t at = text.find(b.find);
        ASSERT_NE(at, std::string::npos) << "fixture lacks " << b.find;
        // The length is in bytes, as the position is, so Greek text of two bytes a letter is
        // replaced whole.
        text.replace(at, std::string(b.find).size(), b.replace);
    }
    test::writeBook(dir / "book", files);
    auto run = test::runPacker(dir / "book", dir / "out");
    EXPECT_EQ(run.status, 1) << run.log;
    // The log gives the full path of the file, so the expected text starts with the book's folder;
    // this also ties the message to the right copy of the book.
    std::string expected = ((dir / "book").string() + "/") + b.expect;
    EXPECT_NE(run.log.find(expected), std::string::npos) << "expected: " << expected << "\nlog:\n" << run.log;
    EXPECT_FALSE(fs::exists(dir / "out/packages")) << "nothing is written from broken sources";
}

// GoogleTest accepts ASCII letters, digits and underscores in these names, so "broken UTF-8"
// becomes "broken_UTF_8".
INSTANTIATE_TEST_SUITE_P(Packer, BrokenSource, testing::ValuesIn(kBroken), [](const auto& info) {
    std::string name;
    // The cast matters for bytes above 127: isalnum is undefined for a negative char.
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
});

TEST(Packer, ReportsEveryErrorOfTheSourcesAtOnce) {
    test::TempDir dir;
    auto files = test::miniBookFiles();
    files["lessons/L1.txt"] += "word: cat\nsize: big\n";
    files["book.txt"] += "colour: red\n";
    test::writeBook(dir / "book", files);
    auto run = test::runPacker(dir / "book", dir / "out");
    EXPECT_EQ(run.status, 1);
    std::string book = (dir / "book").string() + "/";
    for (std::string e :
         {"book.txt:8: unknown key", "lessons/L1.txt:8: a word is", "lessons/L1.txt:9: unknown key"})
        EXPECT_NE(run.log.find(book + e), std::string::npos) << e << "\n" << run.log;
    EXPECT_NE(run.log.find("3 errors"), std::string::npos) << run.log;
}

TEST(Packer, MissingBookIsAnErrorNotACrash) {
    test::TempDir dir;
    auto run = test::runPacker(dir / "nothing", dir / "out");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.log.find("book.txt:0: cannot be read"), std::string::npos) << run.log;
}

TEST(Packer, ARepackLeavesUnchangedFilesUntouchedAndMarksTheUpdateInformationOnlyWhenAPackageChanged) {
    test::TempDir dir;
    auto files = test::miniBookFiles();
    test::writeBook(dir / "book", files);
    ASSERT_EQ(test::runPacker(dir / "book", dir / "out").status, 0);
    // Times a second back, so anything written again is seen.
    const auto past = fs::file_time_type::clock::now() - std::chrono::seconds(60);
    // The expected time of each file by its path in the output folder; touched() compares against
    // this.
    std::map<std::string, fs::file_time_type> before;
    for (auto& e : fs::recursive_directory_iterator(dir / "out"))
        if (e.is_regular_file()) {
            fs::last_write_time(e.path(), past);
            before[fs::relative(e.path(), dir / "out").string()] = past;
        }
    // Gives the files that are new or were written since their times were set back. A file that
    // disappeared does not show up here.
    auto touched = [&] {
        std::set<std::string> out;
        for (auto& e : fs::recursive_directory_iterator(dir / "out"))
            if (e.is_regular_file()) {
                auto rel = fs::relative(e.path(), dir / "out").string();
                // The order of the test matters: operator[] is reached just for paths already in
                // the map, so a new file is not added to it by the lookup.
                if (!before.count(rel) || fs::last_write_time(e.path()) != before[rel]) out.insert(rel);
            }
        return out;
    };

    ASSERT_EQ(test::runPacker(dir / "book", dir / "out").status, 0);
    EXPECT_EQ(touched(), std::set<std::string>{}) << "the same sources give the same files, untouched";

    // One lesson's title changes: its package and the book menu's (which lists the title), their unpacked
    // bundles, and the update information; nothing else.
    std::string& lesson = files.at("lessons/L1.txt");
    // The seven characters are "title: ", so the line becomes "title: New At school | ..." and
    // stays valid with its Greek half unchanged.
    lesson.replace(lesson.find("title: "), 7, "title: New ");
    test::writeBook(dir / "book", files);
    ASSERT_EQ(test::runPacker(dir / "book", dir / "out").status, 0);
    // The times are not set back between the runs. The set therefore covers both repacks, but the
    // first was just shown to write nothing.
    std::set<std::string> changed = touched();
    EXPECT_TRUE(changed.count("packages/L1.zip")) << ::testing::PrintToString(changed);
    // Matches by the end of the path, so the check holds whatever platform and book folders lie
    // between.
    auto any = [&](const std::string& end) {
        return std::any_of(changed.begin(), changed.end(), [&](const std::string& p) {
            return p.starts_with("server/") && p.ends_with(end);
        });
    };
    EXPECT_TRUE(any("/L1.zip"));
    EXPECT_TRUE(any("/update-info.txt"));
    // The reverse check: a changed file that belongs neither to lesson 1 nor to the core package,
    // nor is the update information, means too much was rewritten.
    for (auto& path : changed)
        EXPECT_TRUE(path.find("L1") != std::string::npos || path.find("Assets") != std::string::npos ||
                    path.ends_with("update-info.txt"))
            << path;
}

TEST(Packer, TheVerbsFileShipsInTheCorePackageWithARecordingPerForm) {
    const fs::path& out = test::packedSampleBook();
    std::string xml = test::readFile(out / "embedded/Assets/IrregularVerbs.xml");
    // Counts opening tags; each search starts one character after the last hit, otherwise it would
    // find the same tag for ever.
    size_t verbs = 0;
    for (size_t at = xml.find("<IrregularVerb>"); at != std::string::npos;
         at = xml.find("<IrregularVerb>", at + 1))
        ++verbs;
    EXPECT_GE(verbs, 40u);
    EXPECT_NE(xml.find("<infinitive>go</infinitive>\n    <past>went</past>"), std::string::npos);
    auto assets = rt::archive::readRawEntryNames(out / "packages/Assets.zip");
    ASSERT_TRUE(assets);
    EXPECT_TRUE(std::count(assets->begin(), assets->end(), "Assets/IrregularVerbs.xml"));
    // One recording per distinct form; the infinitive read has its own.
    auto bundle = rt::archive::readRawEntryNames(out / "embedded/Assets/assets");
    ASSERT_TRUE(bundle);
    for (const char* clip :
         {"audio/verb_went.wav", "audio/verb_gone.wav", "audio/verb_read_i.wav", "audio/verb_read.wav"})
        EXPECT_TRUE(std::count(bundle->begin(), bundle->end(), clip)) << clip;
}

TEST(Packer, ReportsMalformedVerbLines) {
    test::TempDir dir;
    auto files = test::miniBookFiles();
    // The small book has no verbs.txt and packs without one, so this adds the file. Its first line
    // is valid and must not hide the faults in the next three: too few forms, a capital letter and
    // a key that verbs do not have.
    files["verbs.txt"] = "verb: go | went | gone | πηγαίνω\nverb: go | went\nverb: Be | was | been | είμαι\n"
                         "noun: cat\n";
    test::writeBook(dir / "book", files);
    auto run = test::runPacker(dir / "book", dir / "out");
    EXPECT_EQ(run.status, 1);
    std::string book = (dir / "book").string() + "/";
    for (std::string e : {"verbs.txt:2: a verb is", "verbs.txt:3: \"Be\": a form is small letters",
                          "verbs.txt:4: unknown key"})
        EXPECT_NE(run.log.find(book + e), std::string::npos) << e << "\n" << run.log;
}
