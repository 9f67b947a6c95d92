// The packer's writer: reproducible bytes, the right compression per entry, and refusal of names that
// would mean different things to different readers.

#include "runtime/bundle/BundleWriter.h"

#include <cstdlib>
#include <ctime>

#include <gtest/gtest.h>
#include <zip.h>

#include "tests/audio/SoundFiles.h"
#include "tests/bundle/BundleFixtures.h"
#include "tests/support/TempDir.h"

namespace {

struct EntryInfo {
    std::string name;
    zip_uint16_t method;
    time_t mtime;
};

// Lists the entries in the archive's own index order, so the caller can check the order in which
// the writer laid them out as well as the names. If the file does not open, the expectation fails
// and the list comes back empty.
std::vector<EntryInfo> entriesOf(const std::filesystem::path& file) {
    std::vector<EntryInfo> out;
    int code = 0;
    zip_t* za = zip_open(file.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(za, nullptr);
    if (!za) return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        out.push_back({st.name, st.comp_method, st.mtime});
    }
    // The archive was opened for reading, so it is closed by discarding and nothing is written
    // back.
    zip_discard(za);
    return out;
}

// The C library picks up a changed TZ for certain only after tzset, so the two calls belong
// together.
void setTimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
}

// Two writers get the same content in opposite orders and write under different time zones; their
// files must match byte for byte.
TEST(BundleWriter, SameInputGivesTheSameBytesInAnyOrderAndTimeZone) {
    test::TempDir dir;
    auto png = test::makePng(3, 3, {0, 128, 255, 255});
    auto wav = test::makeWav(0.1);
    test::writeFile(dir / "theme.wav", std::string(wav.begin(), wav.end()));
    auto scene = rt::Json::parse(R"({"roots": [{"name": "Canvas"}]})");

    rt::BundleWriter a("lesson1");
    ASSERT_TRUE(a.addScene("Act1", scene));
    ASSERT_TRUE(a.addScene("Act2", scene));
    ASSERT_TRUE(a.addAsset("images/b.png", png));
    ASSERT_TRUE(a.addAssetFile("sounds/theme.wav", dir / "theme.wav"));
    ASSERT_TRUE(a.addObject("Sounds", rt::Json::parse(R"({"name": "Sounds"})")));

    rt::BundleWriter b("lesson1");
    ASSERT_TRUE(b.addObject("Sounds", rt::Json::parse(R"({"name": "Sounds"})")));
    ASSERT_TRUE(b.addAssetFile("sounds/theme.wav", dir / "theme.wav"));
    ASSERT_TRUE(b.addAsset("images/b.png", png));
    ASSERT_TRUE(b.addScene("Act2", scene));
    ASSERT_TRUE(b.addScene("Act1", scene));

    const char* tz = std::getenv("TZ");
    // The value is copied because setenv may overwrite the string that getenv pointed to.
    // Afterwards tz itself serves just to tell whether the variable was set at all.
    std::string savedTz = tz ? tz : "";
    setTimeZone("UTC0");
    ASSERT_TRUE(a.write(dir / "out/a"));
    // This zone is twelve or thirteen hours ahead of UTC. Zip entries carry local DOS time, so a
    // writer that let the zone into its timestamps would produce different bytes here.
    setTimeZone("NZST-12NZDT,M9.5.0,M4.1.0/3");
    ASSERT_TRUE(b.write(dir / "out/b"));
    if (tz)
        setTimeZone(savedTz.c_str());
    else
        unsetenv("TZ"), tzset();

    EXPECT_EQ(test::readFile(dir / "out/a"), test::readFile(dir / "out/b"));
    // No temporary file may be left beside the finished bundle.
    EXPECT_FALSE(std::filesystem::exists(dir / "out/a.partial"));

    auto entries = entriesOf(dir / "out/a");
    std::vector<std::string> names;
    for (auto& e : entries)
        names.push_back(e.name);
    // The entries are sorted by full path, not by kind or order of adding: manifest.json falls
    // between images/ and objects/.
    EXPECT_EQ(names, (std::vector<std::string>{"images/b.png", "manifest.json", "objects/Sounds.json",
                                               "scenes/Act1.json", "scenes/Act2.json", "sounds/theme.wav"}));
    for (auto& e : entries) {
        bool picture = e.name == "images/b.png";
        // PNG data is already compressed, so it is stored as it is; the JSON and the WAV are
        // deflated.
        EXPECT_EQ(e.method, picture ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << e.name;
        EXPECT_EQ(e.mtime, entries.front().mtime) << e.name;
    }

    // Another reader agrees the archive is sound.
    if (std::system("command -v unzip >/dev/null") == 0) {
        // With -t, unzip unpacks each entry in memory and checks its checksum. The step is skipped
        // where the tool is not installed.
        std::string command = "unzip -tq '" + (dir / "out/a").string() + "' >/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0);
    }
}

TEST(BundleWriter, RefusesNamesThatWouldMeanDifferentThingsToDifferentReaders) {
    rt::BundleWriter w("b");
    ASSERT_TRUE(w.addAsset("images/a.png", {}));
    ASSERT_TRUE(w.addScene("Menu", rt::Json::object()));
    // Three groups share this list: paths that are malformed or climb out of the bundle, names the
    // writer keeps for its own documents, and one already added. objects/x.json is refused though
    // no object x exists, so it is not just a clash with a taken name. The last path holds a tab
    // character between "tab" and "here.png".
    for (const char* path : {"", "/etc/passwd", "../up.png", "images/../../up.png", "images//a.png",
                             "./a.png", "images\\a.png", "images/a.png/", "manifest.json", "scenes/Menu.json",
                             "objects/x.json", "images/a.png", "tab\there.png"}) {
        auto added = w.addAsset(path, {});
        EXPECT_FALSE(added) << '"' << path << '"';
    }
    EXPECT_FALSE(w.addScene("Menu", rt::Json::object())) << "twice";
    EXPECT_FALSE(w.addScene("a/b", rt::Json::object()));
    EXPECT_FALSE(w.addScene("", rt::Json::object()));
    // A scene or object document must be a JSON object at its top level; an array is refused when
    // it is added, before anything is written.
    EXPECT_FALSE(w.addScene("List", rt::Json::array()));
    EXPECT_FALSE(w.addObject("Node", rt::Json::array()));
    EXPECT_FALSE(w.addAssetFile("sounds/none.wav", "/no/such/file.wav"));
}

} // namespace
