// Bundles written with BundleWriter, opened on a later frame, scenes and named objects loaded from them,
// shared assets, release while a scene is still shown, and broken bundles of every kind.

#include "runtime/bundle/Bundle.h"
#include "runtime/scene/Fields.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "runtime/audio/AudioSource.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/BundleOpen.h"
#include "runtime/bundle/BundleWriter.h"
#include "runtime/render/Renderer.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"
#include "tests/audio/SoundFiles.h"
#include "tests/bundle/BundleFixtures.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"

namespace {

using test::Picture;
using test::SoundList;
using test::TallyUser;

// RGBA bytes of the test picture. The drawing test compares rendered pixels with these same
// values.
const std::array<std::uint8_t, 4> kRed{220, 20, 30, 255};

/// The book menu of a small book: a scene built in code with a picture, a click sound and a tally;
/// a second scene as a JSON document sharing the picture and the tally; a sound collection object.
void writeBookMenu(const std::filesystem::path& file) {
    // The documents below refer to component types by name, so the test types are registered
    // before any scene is written or loaded.
    test::registerBundleTestTypes();
    rt::BundleWriter w("bookmenu");

    // This scene is never shown. The assets in it carry just a path with no loaded value, and
    // their bytes are added separately further down under the same paths.
    rt::Scene menu("BookMenu");
    rt::Node& canvas = menu.addRoot("Canvas");
    auto& picture = canvas.add<Picture>();
    picture.image.path = "images/red.png";
    // A plain string, not an asset: the name of the object added below, which a test later passes
    // to loadObject.
    picture.sounds = "AudioClipsContainer";
    canvas.add<TallyUser>().tally.path = "data/one.tally";
    canvas.addChild("Click").add<rt::AudioSource>().setClip(
        rt::Asset<rt::AudioClip>{"sounds/fx_click.wav", {}});
    ASSERT_TRUE(w.addScene(menu));

    // Names the same picture and tally paths as the first scene, which is what lets the tests
    // check that both scenes share one decoded asset.
    ASSERT_TRUE(w.addScene("Second", rt::Json::parse(R"({"roots": [{"name": "Panel", "components": [
        {"type": "TestPicture", "fields": {"image": "images/red.png"}},
        {"type": "TestTallyUser", "fields": {"tally": "data/one.tally"}}]}]})")));

    rt::Node sounds("AudioClipsContainer");
    auto& list = sounds.add<SoundList>();
    // The click is also used by the scene's AudioSource, while the theme appears in this object
    // alone. The live asset counts in the tests depend on that split.
    list.clips = {{"sounds/fx_click.wav", {}}, {"sounds/theme.wav", {}}};
    ASSERT_TRUE(w.addObject("AudioClipsContainer", sounds));

    // The 4 by 2 size and the 0.25 s and 1.0 s lengths below are checked again after loading.
    ASSERT_TRUE(w.addAsset("images/red.png", test::makePng(4, 2, kRed)));
    ASSERT_TRUE(w.addAsset("sounds/fx_click.wav", test::makeWav(0.25, 8000)));
    ASSERT_TRUE(w.addAsset("sounds/theme.wav", test::makeWav(1.0, 8000)));
    ASSERT_TRUE(w.addAsset("data/one.tally", test::bytesOf("one")));
    auto written = w.write(file);
    // A failed ASSERT returns from this helper only, but since it runs inside SetUp, GoogleTest
    // then skips the test body.
    ASSERT_TRUE(written) << written.error();
}

/// Opens the bundle from a routine, as the screen switch does.
class Opener : public rt::Component {
public:
    // Must be set before the component starts, because the routine reads it as soon as it runs.
    std::filesystem::path file;
    rt::BundlePtr bundle;
    std::string error;
    // Frame numbers taken just before and just after the wait, to prove that opening did not
    // complete within one frame.
    uint64_t startFrame = 0, doneFrame = 0;
    // Set last, once bundle or error holds the outcome, so a caller that sees it true can read
    // either one.
    bool finished = false;

protected:
    void onStart() override { startRoutine(run()); }

private:
    rt::Routine run() {
        // The opening operation is owned by the routine, so it stays alive across the suspension
        // until its result has been read.
        auto open = std::make_unique<rt::BundleOpen>(file);
        startFrame = runtime().clock().frameCount();
        // Suspends the routine while frames go on; it resumes once the opening has a result,
        // whether good or bad.
        co_await rt::waitFor(*open);
        doneFrame = runtime().clock().frameCount();
        if (open->result())
            bundle = open->result().value();
        else
            error = open->result().error();
        finished = true;
    }
};

// Gives each test a freshly written book menu bundle and a running scene harness.
class BundleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Written anew for each test in that test's own folder, so one test cannot see files
        // another has changed.
        writeBookMenu(file);
        // Many of these tests provoke errors on purpose; TearDown turns the output on again for
        // whatever runs next.
        rt::setLogToStderr(false);
    }
    void TearDown() override { rt::setLogToStderr(true); }

    // Opens a bundle over frames and returns the component holding the outcome. Each call adds
    // another root, so the returned reference stays separate from those of earlier calls.
    Opener& openAsync(const std::filesystem::path& path) {
        auto& opener = h.root().addRoot("Opener").add<Opener>();
        // The path is set after the component is added but before any frame is pumped, and so
        // before onStart reads it.
        opener.file = path;
        EXPECT_TRUE(test::pumpUntil(h.runtime, [&] { return opener.finished; }));
        return opener;
    }
    rt::BundlePtr openNow() {
        auto b = rt::Bundle::open(file);
        // The message is evaluated only when the expectation fails, which is when there is an
        // error to read.
        EXPECT_TRUE(b) << b.error();
        return b ? b.value() : nullptr;
    }

    // The order of these members matters: file is built from dir, and on destruction the harness
    // goes first, while the folder still exists.
    test::TempDir dir;
    std::filesystem::path file = dir / "Assets/bookmenu";
    test::SceneHarness h;
};

// Follows the whole path a screen takes: open over frames, load a scene, hand it to the runtime,
// then load the object that one of its components names.
TEST_F(BundleTest, OpensOnALaterFrameThenLoadsItsSceneAndNamedObject) {
    auto& opener = openAsync(file);
    ASSERT_TRUE(opener.bundle) << opener.error;
    EXPECT_GT(opener.doneFrame, opener.startFrame);
    rt::Bundle& bundle = *opener.bundle;
    EXPECT_EQ(bundle.name(), "bookmenu");
    EXPECT_EQ(bundle.sceneNames(), (std::vector<std::string>{"BookMenu", "Second"}));
    EXPECT_EQ(bundle.objectNames(), (std::vector<std::string>{"AudioClipsContainer"}));

    auto scene = bundle.loadScene("BookMenu");
    ASSERT_TRUE(scene) << scene.error();
    // Loading only builds the scene. It becomes live when it is handed to the runtime, as happens
    // next.
    EXPECT_FALSE((*scene)->isLive());
    h.runtime.loadScene(std::move(*scene), rt::LoadMode::Add);
    // One frame lets the runtime take in the added scene before it is searched.
    h.runtime.runFrames(1);
    ASSERT_NE(h.runtime.findScene("BookMenu"), nullptr);

    auto* picture = h.runtime.findComponent<Picture>();
    ASSERT_NE(picture, nullptr);
    // The written scene held nothing but a path, so a set image shows that the loader resolved it
    // to the decoded picture.
    ASSERT_TRUE(picture->image);
    EXPECT_EQ(picture->image->width(), 4);
    EXPECT_EQ(picture->image->height(), 2);
    auto* click = h.runtime.findComponent<rt::AudioSource>();
    ASSERT_NE(click, nullptr);
    // The clip name is the file name without folder or extension: sounds/fx_click.wav gives
    // fx_click.
    EXPECT_EQ(click->clipName(), "fx_click");
    EXPECT_NEAR(click->clip()->length(), 0.25, 1e-9);

    // The component names an object of the bundle; that object comes as a detached tree.
    auto object = bundle.loadObject(picture->sounds);
    ASSERT_TRUE(object) << object.error();
    EXPECT_EQ((*object)->name(), "AudioClipsContainer");
    EXPECT_FALSE((*object)->isLive());
    auto* list = (*object)->get<SoundList>();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->clips.size(), 2u);
    EXPECT_EQ(list->clips[0]->name(), "fx_click");
    EXPECT_EQ(list->clips[1]->name(), "theme");
    EXPECT_NEAR(list->clips[1]->length(), 1.0, 1e-9);
    // Compares the pointers, not the contents: the object was loaded later, yet it got the clip
    // the scene already held.
    EXPECT_EQ(list->clips[0].value, click->clip().value) << "one clip for the scene and the object";
}

// Releasing stops further loading but must not take assets away from a scene that is already
// shown.
TEST_F(BundleTest, ReleasingTheBundleLeavesTheShownSceneWhole) {
    auto bundle = openNow();
    auto scene = bundle->loadScene("BookMenu");
    ASSERT_TRUE(scene);
    h.runtime.loadScene(std::move(*scene), rt::LoadMode::Add);
    h.runtime.runFrames(1);

    bundle->release();
    EXPECT_TRUE(bundle->isReleased());
    // "Second" exists in the bundle, so the failure can only come from the release. The error
    // names both the file and that reason.
    auto again = bundle->loadScene("Second");
    ASSERT_FALSE(again);
    EXPECT_NE(again.error().find(file.string()), std::string::npos) << again.error();
    EXPECT_NE(again.error().find("released"), std::string::npos) << again.error();
    // Drops the test's own reference as well, so what follows relies on what the scene itself
    // holds.
    bundle.reset();

    // The shown scene still draws its picture, and its sound still plays.
    auto* picture = h.runtime.findComponent<Picture>();
    ASSERT_TRUE(picture && picture->image);
    // Selects SDL's dummy video driver so that the test needs no display. It has to be set before
    // the renderer is created.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    auto renderer = rt::Renderer::createOffscreen(8, 4);
    ASSERT_TRUE(renderer) << renderer.error();
    (*renderer)->beginFrame(rt::Color::clear());
    (*renderer)->drawQuad(rt::Mat4::identity(), {0, 0, 4, 2}, rt::Color::white(), picture->image.get());
    (*renderer)->endFrame();
    // The target is 8 by 4 and the picture covers its upper left 4 by 2. Pixel (1, 1) therefore
    // lies inside and has the picture's colour, while (6, 1) lies outside and keeps the
    // transparent clear colour.
    auto pixels = (*renderer)->readPixels();
    EXPECT_EQ(pixels.at(1, 1), (rt::PixelImage::Pixel{kRed[0], kRed[1], kRed[2], 255}));
    EXPECT_EQ(pixels.at(6, 1)[3], 0);

    auto* click = h.runtime.findComponent<rt::AudioSource>();
    click->play();
    // Six frames have to add up to 0.1 s of playback, that is 1/60 s each. This is well inside the
    // 0.25 s clip, so it cannot have reached its end.
    h.runtime.runFrames(6);
    EXPECT_NEAR(click->time(), 0.1, 1e-9);
}

// Counts decodes and compares pointers to show that two scenes and a direct request share one
// copy, and that the copy goes when its last holder does.
TEST_F(BundleTest, AnAssetDecodesOnceWhileAnythingHoldsIt) {
    auto bundle = openNow();
    // The counter is global and other tests load tallies too, so it starts from zero here.
    test::g_tallyDecodes = 0;
    auto first = bundle->loadScene("BookMenu");
    auto second = bundle->loadScene("Second");
    ASSERT_TRUE(first && second);
    // These helpers look into scenes that were not handed to the runtime, so inactive components
    // are included in the search.
    auto tallyOf = [](rt::Scene& s) {
        return s.findComponent<TallyUser>(rt::Inactive::Include)->tally.value;
    };
    auto imageOf = [](rt::Scene& s) { return s.findComponent<Picture>(rt::Inactive::Include)->image.value; };
    // Both scenes are loaded and both name data/one.tally, yet it was decoded once.
    EXPECT_EQ(test::g_tallyDecodes, 1);
    EXPECT_EQ(tallyOf(**first), tallyOf(**second));
    EXPECT_EQ(tallyOf(**first)->text, "one");
    EXPECT_EQ(imageOf(**first), imageOf(**second));
    auto direct = bundle->loadAsset<rt::Texture>("images/red.png");
    ASSERT_TRUE(direct);
    EXPECT_EQ(*direct, imageOf(**first));
    // Gives up the direct reference, so that from here on the two scenes are the only holders of
    // the picture.
    direct.value().reset();
    // The theme sound is not among them, because it belongs to the sound object, which this test
    // does not load.
    EXPECT_EQ(bundle->liveAssetCount(), 3); // picture, tally, click

    // Once nothing holds it, the bundle lets it go; the next load decodes it again.
    first.value().reset();
    second.value().reset();
    // A count of zero shows that the bundle does not keep assets alive by itself.
    EXPECT_EQ(bundle->liveAssetCount(), 0);
    auto third = bundle->loadScene("Second");
    ASSERT_TRUE(third);
    // One decode for the first two scenes and one for the third.
    EXPECT_EQ(test::g_tallyDecodes, 2);
}

// An asset fault is milder than a document fault: the field stays empty, the problem is logged,
// and the scene is still returned.
TEST_F(BundleTest, MissingOrUndecodableAssetIsLoggedAndTheSceneStillLoads) {
    rt::BundleWriter w("odd");
    // The writer accepts a document that names a picture it was not given; the gap shows up when
    // the scene is loaded.
    ASSERT_TRUE(w.addScene("Odd", rt::Json::parse(R"({"roots": [
        {"name": "Missing", "components": [{"type": "TestPicture", "fields": {"image": "images/none.png"}}]},
        {"name": "Garbled", "components": [{"type": "TestPicture", "fields": {"image": "images/text.png"}}]}]})")));
    // The entry exists under a .png name but holds plain text, so it is found and then fails to
    // decode, unlike the missing one.
    ASSERT_TRUE(w.addAsset("images/text.png", test::bytesOf("not a picture")));
    ASSERT_TRUE(w.write(dir / "odd"));
    auto bundle = rt::Bundle::open(dir / "odd");
    ASSERT_TRUE(bundle);
    // Capturing begins after the bundle has been written and opened, so the messages checked below
    // come from loading the scene.
    rt::LogCapture log;
    auto scene = (*bundle)->loadScene("Odd");
    ASSERT_TRUE(scene) << scene.error();
    EXPECT_FALSE((*scene)->root("Missing")->get<Picture>()->image);
    EXPECT_FALSE((*scene)->root("Garbled")->get<Picture>()->image);
    EXPECT_TRUE(log.contains("images/none.png")) << log.text();
    EXPECT_TRUE(log.contains("cannot decode as texture")) << log.text();
}

TEST_F(BundleTest, AScreensPicturesAreReadySharedAndStillReportedWhenBroken) {
    // Pictures are decoded side by side before the document is read; what images get must be the same
    // as one at a time: each picture once, shared, and a broken one logged with the scene still loading.
    rt::registerUiComponents();
    rt::BundleWriter w("menu");
    // Makes five roots in a fixed order. Index 0 and index 3 use the same picture, and index 4
    // uses the broken one; the checks below go by these indexes.
    rt::Json roots = rt::Json::array();
    for (const char* name : {"a", "b", "c", "a", "bad"})
        roots.push_back(
            {{"name", std::string("Image-") + name},
             {"components",
              {{{"type", "Image"}, {"fields", {{"sprite", std::string("pictures/") + name + ".png"}}}}}}});
    ASSERT_TRUE(w.addScene("Menu", rt::Json{{"roots", roots}}));
    for (const char* name : {"a", "b", "c"})
        ASSERT_TRUE(w.addAsset(std::string("pictures/") + name + ".png", test::makePng(8, 4, kRed)));
    ASSERT_TRUE(w.addAsset("pictures/bad.png", test::bytesOf("not a picture")));
    ASSERT_TRUE(w.write(dir / "menu"));
    auto bundle = rt::Bundle::open(dir / "menu");
    ASSERT_TRUE(bundle);
    rt::LogCapture log;
    // Succeeds despite the broken picture.
    auto scene = (*bundle)->loadScene("Menu");
    ASSERT_TRUE(scene) << scene.error();
    auto sprite = [&](int i) { return (*scene)->root(i)->get<rt::Image>()->sprite.value; };
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sprite(i)) << i;
        // The pictures were written 8 wide, so a sprite without its real texture would be caught
        // here.
        EXPECT_EQ(sprite(i)->texture->width(), 8);
    }
    EXPECT_EQ(sprite(0), sprite(3)) << "one picture, one sprite";
    // The files a.png and b.png hold identical pictures, so sharing goes by path and not by
    // content.
    EXPECT_NE(sprite(0), sprite(1));
    EXPECT_FALSE(sprite(4));
    EXPECT_TRUE(log.contains("pictures/bad.png")) << log.text();
    // Five images yield three live assets: a, b and c. The second use of a adds none, and neither
    // does the picture that failed.
    EXPECT_EQ((*bundle)->liveAssetCount(), 3);
}

TEST_F(BundleTest, AReopenedBundleReusesItsPicturesUntilItsFileChanges) {
    // Back and forth between two screens of one bundle: its pictures are not decoded again, but a
    // package installed again (another file at the same path) brings its own.
    rt::registerUiComponents();
    // Writes a whole bundle to the same path each time, replacing the one before. Colour and width
    // both vary, so a reused old picture would show.
    auto write = [&](std::array<std::uint8_t, 4> colour, int width) {
        rt::BundleWriter w("lesson");
        ASSERT_TRUE(w.addScene("Act1", rt::Json::parse(R"({"roots": [{"name": "Tile", "components": [
            {"type": "Image", "fields": {"sprite": "pictures/tile.png"}}]}]})")));
        ASSERT_TRUE(w.addAsset("pictures/tile.png", test::makePng(width, 4, colour)));
        ASSERT_TRUE(w.write(dir / "lesson"));
    };
    // Opens, loads and releases like one visit to a screen. Bundle and scene are gone when it
    // returns, so the sprite it hands back is what keeps the picture in memory.
    auto spriteOf = [&] {
        auto bundle = rt::Bundle::open(dir / "lesson");
        EXPECT_TRUE(bundle);
        auto scene = (*bundle)->loadScene("Act1");
        EXPECT_TRUE(scene);
        (*bundle)->release();
        return (*scene)->root(0)->get<rt::Image>()->sprite.value;
    };
    write(kRed, 8);
    // Stays held for the rest of the test. An equal pointer later therefore means the same sprite,
    // and not a new one that happens to sit at a freed address.
    auto first = spriteOf();
    EXPECT_EQ(spriteOf(), first) << "the same file: the same picture";
    // Same path and entry name, new content: reuse may not go by the path alone.
    write({10, 200, 30, 255}, 12);
    auto again = spriteOf();
    ASSERT_TRUE(again);
    EXPECT_NE(again, first);
    // The width is 12 and not 8, so the new sprite also has the new file's texture.
    EXPECT_EQ(again->texture->width(), 12);
}

// ---- broken bundles ----

struct BrokenCase {
    // Also becomes part of the bad bundle's file name, so each case has its own path.
    const char* label;
    // Creates the broken bundle at the first path; the second is a complete bundle to damage a
    // copy of. Doing nothing stands for a file that does not exist.
    std::function<void(const std::filesystem::path&, const std::filesystem::path& good)> make;
    // Text that must occur somewhere in the error, not the whole message.
    const char* reason;
};

// Builds a valid manifest plus extra members. The argument has to be empty or start with a comma:
// an empty one gives {"bundle": "b", "format": 1}.
std::string manifestWith(const std::string& members) {
    return R"({"bundle": "b", "format": 1)" + members + "}";
}

// Each case is opened twice, at once and over frames, and both ways must report the same error.
TEST_F(BundleTest, BrokenBundlesFailToOpenWithThePathAndTheReason) {
    using P = const std::filesystem::path&;
    // The cases go from the file itself, through the zip container, to the manifest and what it
    // refers to, and end with entry names and checksums.
    const BrokenCase cases[] = {
        {"missing file", [](P, P) {}, "no such file"},
        {"folder", [](P f, P) { std::filesystem::create_directories(f); }, "a folder"},
        {"empty file", [](P f, P) { test::writeFile(f, ""); }, "not a zip archive"},
        {"not a zip", [](P f, P) { test::writeFile(f, "<html>Service unavailable</html>"); },
         "not a zip archive"},
        {"cut short",
         [](P f, P good) {
             // A zip keeps its directory at the end of the file, so keeping the first two thirds
             // loses it and the rest is no longer recognised as an archive.
             std::string all = test::readFile(good);
             test::writeFile(f, all.substr(0, all.size() * 2 / 3));
         },
         "not a zip archive"},
        {"no manifest",
         [](P f, P) {
             test::writeZip(f, {{"scenes/a.json", "{}"}});
         },
         "no manifest.json"},
        {"manifest not JSON",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", "{\"bundle\": "}});
         },
         "manifest.json: "},
        {"manifest without a name",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", R"({"format": 1})"}});
         },
         "no \"bundle\" name"},
        {"scenes not a map",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", manifestWith(R"(, "scenes": ["a"])")}});
         },
         "\"scenes\" must map"},
        {"newer format",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", R"({"bundle": "b", "format": 7})"}});
         },
         "format 7"},
        {"missing scene document",
         [](P f, P) {
             // The manifest promises a scene whose document was not packed. This is found when the
             // bundle is opened, not when the scene is asked for.
             test::writeZip(f,
                            {{"manifest.json", manifestWith(R"(, "scenes": {"Menu": "scenes/Menu.json"})")}});
         },
         "scene \"Menu\": its document \"scenes/Menu.json\" is not in the bundle"},
        {"missing asset",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", manifestWith(R"(, "assets": ["a.png"])")}});
         },
         "asset \"a.png\" is not in the bundle"},
        {"manifest nested a hundred thousand levels deep",
         [](P f, P) {
             // The brackets are balanced, so the text is well-formed JSON and depth is the reason
             // for refusing it. A recursive parser without a limit could exhaust the stack here.
             test::writeZip(f, {{"manifest.json", std::string(100000, '[') + std::string(100000, ']')}});
         },
         "manifest.json: nested deeper than"},
        // The unpacker's rule for names holds for bundles too: one entry a name, no NUL inside one.
        {"a name twice",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", manifestWith("")}, {"a.png", "1"}, {"b.png", "2"}});
             // An entry's name is stored twice, in its local header and in the central directory,
             // hence two replacements. Both names have the same length, so the offsets in the
             // archive stay valid.
             ASSERT_EQ(test::patchFile(f, "b.png", "a.png"), 2);
         },
         "appears twice"},
        {"a NUL byte in a name",
         [](P f, P) {
             test::writeZip(f, {{"manifest.json", manifestWith("")}, {"a.pngX.txt", "1"}});
             // The length 6 is given explicitly because a string built from the literal alone
             // would stop at the NUL. Six bytes replace six, which again leaves the offsets as
             // they were.
             ASSERT_EQ(test::patchFile(f, "a.pngX", std::string("a.png\0", 6)), 2);
         },
         "NUL byte in name"},
        {"damaged manifest",
         [](P f, P) {
             // Stored without compression so that the manifest's text can be found and changed
             // directly in the file.
             test::writeZip(f, {{"manifest.json", manifestWith("")}}, /*stored=*/true);
             std::string all = test::readFile(f);
             // The search includes both quotes, so it skips "bundle" and finds the value; one
             // further on is the letter itself. The changed manifest is still valid JSON, which
             // leaves the checksum as the only sign of damage.
             all[all.find("\"b\"") + 1] = 'c'; // the checksum no longer matches
             test::writeFile(f, all);
         },
         "damaged"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto bad = dir / (std::string("bad-") + c.label);
        c.make(bad, file);
        rt::LogCapture log;
        // The capture above is made anew for each case, so a message from an earlier case cannot
        // satisfy the check below.
        auto now = rt::Bundle::open(bad);
        ASSERT_FALSE(now);
        EXPECT_NE(now.error().find(bad.string()), std::string::npos) << now.error();
        EXPECT_NE(now.error().find(c.reason), std::string::npos) << now.error();
        EXPECT_TRUE(log.contains(bad.string())) << "logged: " << log.text();

        // This opens the same path through the routine. The harness is shared by all cases, and
        // each call adds its own opener.
        auto& later = openAsync(bad);
        EXPECT_FALSE(later.bundle);
        EXPECT_EQ(later.error, now.error());
    }
}

// Here the manifest is sound and the bundle opens; the fault lies in single documents or entries
// and appears when that one is loaded.
TEST_F(BundleTest, BrokenDocumentsFailToLoadWithTheirEntry) {
    auto bad = dir / "docs";
    // Eight MiB of zeros deflate to a tiny fraction of that size, which gives an entry with an
    // extreme ratio between unpacked and packed size.
    const std::string zeros(std::size_t(8) << 20, '\0');
    // The deep nesting is placed under a member called "x", so the outer document still looks like
    // an ordinary scene or node.
    const std::string brackets = std::string(100000, '[') + std::string(100000, ']');
    test::writeZip(
        bad, {{"manifest.json", manifestWith(R"(, "scenes": {"Json": "scenes/json.json",
                              "Unknown": "scenes/unknown.json", "List": "scenes/list.json",
                              "Deep": "scenes/deep.json"},
                              "objects": {"List": "objects/list.json", "Dangling": "objects/dangling.json",
                                          "Deep": "objects/deep.json"},
                              "assets": ["zeros.txt"])")},
              {"scenes/json.json", "{\"roots\": ["},
              {"scenes/unknown.json", R"({"roots": [{"name": "A", "components": [{"type": "Nope"}]}]})"},
              {"scenes/list.json", "[]"},
              {"scenes/deep.json", "{\"roots\": [{\"name\": \"a.png\", \"x\": " + brackets + "}]}"},
              {"objects/deep.json", "{\"name\": \"A\", \"x\": " + brackets + "}"},
              {"objects/list.json", "[{}]"},
              {"objects/dangling.json",
               R"({"name": "A", "components": [{"type": "TestPicture", "fields": {"image": 3}}]})"},
              {"zeros.txt", zeros}});
    // Opening checks that the listed entries exist but does not parse the scene and object
    // documents, so this succeeds.
    auto opened = rt::Bundle::open(bad);
    ASSERT_TRUE(opened) << opened.error();
    rt::Bundle& bundle = **opened;
    struct Case {
        const char* label;
        // Runs the load and returns its error. It takes for granted that the load fails, since it
        // reads the error without looking at the result first.
        std::function<std::string()> load;
        const char* reason;
    } cases[] = {
        {"malformed JSON", [&] { return bundle.loadScene("Json").error(); }, "scenes/json.json: "},
        {"unknown component", [&] { return bundle.loadScene("Unknown").error(); },
         "unknown component type \"Nope\""},
        {"scene not an object", [&] { return bundle.loadScene("List").error(); }, "must be a JSON object"},
        {"scene nested too deep", [&] { return bundle.loadScene("Deep").error(); },
         "scenes/deep.json: nested deeper than"},
        {"object nested too deep", [&] { return bundle.loadObject("Deep").error(); },
         "objects/deep.json: nested deeper than"},
        {"no such scene", [&] { return bundle.loadScene("Act9").error(); }, "no scene named \"Act9\""},
        {"object not a node", [&] { return bundle.loadObject("List").error(); }, "must be one node"},
        {"object field of the wrong type", [&] { return bundle.loadObject("Dangling").error(); }, "image"},
        {"no such object", [&] { return bundle.loadObject("Sounds").error(); }, "no object named"},
        {"entry that unpacks far beyond its size",
         [&] { return bundle.loadAsset<std::string>("zeros.txt").error(); }, "unpacks to far more"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.label);
        rt::LogCapture log;
        std::string error = c.load();
        // The error names the bundle file as well as the reason, so a log line is enough to tell
        // which bundle was at fault.
        EXPECT_NE(error.find(bad.string()), std::string::npos) << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_TRUE(log.contains(bad.string())) << "logged: " << log.text();
    }
}

} // namespace
