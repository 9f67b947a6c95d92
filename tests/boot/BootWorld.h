/*
 * Prepares a complete boot before the first frame: the constructor makes the folders, packs the
 * book menu into zips, starts the server and fills the configuration with addresses taken from it.
 * A test then adjusts the configuration or the folders, calls start() to build the root scene, and
 * drives frames with runUntil or runFor. The outcome is read back from the runtime's scenes and
 * popups, the data folder and the server's access log.
 */
#pragma once
// The application's real root scene (built by the executable's own code from a book configuration) on a
// headless runtime with the UI and input, a data folder in a temporary place, and a real nginx serving
// the book's packages. Frames run on the virtual clock; real time passes only while transfers wait.

#include <chrono>
#include <filesystem>
#include <functional>

#include "app/RootScene.h"
#include "core/popups/PopupWindow.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/bundle/BundleWriter.h"
#include "runtime/input/EventSystem.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiSystem.h"
#include "settings/connection/ConnectionHandler.h"
#include "tests/support/Nginx.h"
#include "tests/support/RealTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"

namespace boottest {

namespace fs = std::filesystem;
// Names under .invalid are reserved and never resolve, so an address that still holds the
// placeholder cannot fetch anything.
inline const std::string kPlaceholder = "https://content.invalid/";

/// The bytes of a bundle holding one scene: a canvas with a titled child.
inline std::string bundleBytes(const fs::path& scratch, const std::string& bundle, const std::string& scene) {
    // The title shows the scene's own name. The bundle passes through a file in the scratch folder
    // because callers want its bytes, to put into a zip or a data folder.
    rt::Scene s(scene);
    rt::Node& canvas = s.addRoot("Canvas");
    canvas.add<rt::Canvas>();
    canvas.addChild("Title").add<rt::Text>().setText(scene);
    rt::BundleWriter w(bundle);
    EXPECT_TRUE(w.addScene(s).ok());
    fs::path file = scratch / bundle;
    EXPECT_TRUE(w.write(file).ok());
    return test::readFile(file);
}

class BootWorld {
public:
    // With probeReachable false the probe address points at a loopback port taken as free, so a
    // connection is refused quickly instead of running into a timeout.
    explicit BootWorld(bool probeReachable = true) {
        rt::setLogToStderr(false);
        fs::create_directories(data());
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        rt::platform().kind = "Linux";
        rt::platform().persistentDataPath = data().string();
        rt::platform().packagedContentPath = packaged().string();
        // Kept as a member so that the zip, preinstall and the tests' comparisons all use the same
        // bytes.
        menu = bundleBytes(dir.path(), "bookmenu", "BookMenu");
        test::writeFile(served() / "probe.txt", "ok");
        fs::create_directories(served() / "Android" / "book");
        // Entries sit under the package's own folder, so unpacking gives Assets/bookmenu in the
        // data folder, the same path that preinstall writes.
        test::makeZip(served() / "Android" / "book" / "Assets.zip",
                      {{"Assets/", "", test::ZipEntry::Kind::Folder}, {"Assets/bookmenu", menu}});
        test::makeZip(served() / "Android" / "book" / "Music.zip",
                      {{"Music/", "", test::ZipEntry::Kind::Folder}, {"Music/readme.txt", "la la"}});
        // Has to run before the configuration is filled, which takes the server's addresses.
        nginx = std::make_unique<test::NginxServer>(served());

        config.BOOK_TITLE = "Boot Test Book";
        config.DLC_FOLDER = "book/";
        config.URLConnect = nginx->baseUrl() + "lookup";
        config.probeURL = probeReachable
                              ? nginx->filesUrl() + "probe.txt"
                              : "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/";
        config.serverPlaceholder = kPlaceholder;
        for (const char* name : {"Assets", "Music"}) {
            DLC d;
            d.URL = kPlaceholder + "platform_OS" + name + ".zip";
            d.name = name;
            config.corePackages.push_back(d);
        }
        ui.setScreenSize({1920, 1080});
        registerAllComponents();
    }
    ~BootWorld() {
        // Members are destroyed only after this body, so the runtime shuts down while the server,
        // folders and UI still exist.
        runtime.shutdown();
        // A static that outlives this world; cleared so the next one does not inherit the address
        // of a stopped server.
        ConnectionHandler::probeURL.clear();
    }

    fs::path data() const { return dir / "data"; }
    fs::path served() const { return dir / "served"; }
    fs::path packaged() const { return dir / "packaged"; }

    /// The package as an earlier run left it: unpacked, its record stored as installed.
    void preinstall(const std::string& name) {
        // Meant for "Assets" and "Music" only: any other name would write the Music folder and
        // store the record under that other name.
        if (name == "Assets")
            test::writeFile(data() / "Assets" / "bookmenu", menu);
        else
            test::writeFile(data() / "Music" / "readme.txt", "la la");
        DLC d;
        d.URL = nginx->filesUrl() + "Android/book/" + name + ".zip";
        d.name = name;
        d.isDownloaded = true;
        Storage::Instance().SaveData(name + ".zip", d);
    }

    // Changes to the configuration and calls to preinstall belong before this. An embedded book
    // gets an empty data path.
    void start() { buildRootScene(runtime, config, config.EMBEDDED_ASSETS ? "" : data().string()); }

    bool runUntil(const std::function<bool()>& done, double wallSeconds = 30) {
        return test::runUntilReal(runtime, done, wallSeconds);
    }
    /// Frames for `seconds` of clock time (fades, popups' delays).
    void runFor(double seconds) { runtime.runFor(seconds); }

    // Null when no such node exists and also when the node has no PopupWindow. Ask again after
    // frames have run, since a popup may have closed.
    PopupWindow* popup(const std::string& name) {
        rt::Node* n = runtime.findPath("//" + name);
        return n ? n->get<PopupWindow>() : nullptr;
    }
    static std::string label(rt::Button* b) {
        rt::Text* t = PopupWindow::labelOf(b);
        return t ? t->getText() : "";
    }
    // Matches any part of the address and counts every method, so a HEAD and a GET of one package
    // make two.
    int requestsFor(const std::string& file) const {
        int n = 0;
        for (auto& e : nginx->accessLog())
            if (e.uri.find(file) != std::string::npos) ++n;
        return n;
    }

    // Destruction runs in reverse order: ui and events go before the runtime they refer to, and
    // the server goes before the folder it serves from.
    test::IsolatedHome home;
    test::TempDir dir;
    std::string menu;
    std::unique_ptr<test::NginxServer> nginx;
    BookConfig config;
    rt::Runtime runtime;
    rt::EventSystem events{runtime};
    rt::UiSystem ui{runtime};
};

} // namespace boottest
