#pragma once
// The book menu as the application shows it: the sample book's BookMenu document exactly as the packer
// lays it out (two groups of three lessons, the welcome and holiday lessons beside them, the four action
// buttons), in a bundle in the data folder, opened by the screen loader beside a root scene with the
// settings, the bookkeeping, the server lookup, the popups and their templates. Lesson packages are real
// zips made here (a folder with the lesson menu's bundle) served by a real nginx on 127.0.0.1; the
// records live in a real SQLite file. Frames run on the virtual clock and are driven by real clicks.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/download/DownloadFileManager.h"
#include "content/loader/AssetBundleLoader.h"
#include "content/menu/GroupButton.h"
#include "content/menu/LessonDownloader.h"
#include "content/menu/MenuComponents.h"
#include "content/saveload/SaveLoadManager.h"
#include "content/update/UpdateManager.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "lessons/navigation/Navigation.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/bundle/BundleWriter.h"
#include "runtime/input/EventSystem.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/Tween.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/connection/DBConnectionManager.h"
#include "settings/main/MainSettings.h"
#include "tests/popups/PopupHarness.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"
#include "tests/support/RealTime.h"
#include "tests/support/TempDir.h"
#include "tests/support/ZipFixtures.h"
#include "tests/ui/UiHarness.h"
#include "tools/bookpack/BookSource.h"
#include "tools/bookpack/Scenes.h"
#include "video/VideoComponents.h"
#include "vocabulary/VocabularyComponents.h"

namespace menutest {

namespace fs = std::filesystem;

/// The sample book's sources, read once.
inline const bookpack::Book& sampleBook() {
    static bookpack::Book book;
    static bool read = [] {
        const char* source = std::getenv("TETRADIO_SOURCE_DIR");
        std::vector<bookpack::SourceError> errors;
        bool ok = source && bookpack::readBook(
                                fs::path(source) / "book", [](char32_t) { return true; }, book, errors);
        for (auto& e : errors)
            ADD_FAILURE() << e.text();
        return ok;
    }();
    EXPECT_TRUE(read) << "the sample book could not be read (TETRADIO_SOURCE_DIR)";
    return book;
}

struct MenuOptions {
    bool embedded = false;      // EMBEDDED_ASSETS: the data folder is the packaged-content folder
    bool proxy = false;         // packages through the fault proxy
    bool probeReachable = true; // false: the connection probe finds nobody
};

class MenuWorld {
public:
    explicit MenuWorld(MenuOptions options = {}) {
        rt::setLogToStderr(false);
        const bookpack::Book& book = sampleBook();
        fs::create_directories(data());
        fs::create_directories(served());
        Storage::setDatabasePath(dir / "config" / "preferences.sqlite");
        rt::platform().kind = "Linux";
        rt::platform().persistentDataPath = data().string();
        rt::platform().packagedContentPath = data().string();
        downloadSettings() = DownloadSettings{};
        downloadSettings().serverPlaceholder = book.placeholder;
        downloadSettings().retryDelaySeconds = 0.05; // real seconds: short, so retries do not slow the tests
        GroupButton::activeGroup = 1;                // a new run of the application
        test::writeFile(served() / "probe.txt", "ok");
        nginx = std::make_unique<test::NginxServer>(served());
        if (options.proxy) proxy = std::make_unique<test::FaultProxy>(nginx->port());
        ConnectionHandler::probeURL =
            options.probeReachable ? nginx->filesUrl() + "probe.txt"
                                   : "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/";
        ConnectionHandler::timeoutSeconds = 3.0;

        rt::registerInputComponents();
        registerMenuComponents();
        registerUpdateComponents();     // the book menu carries the update check and its button
        registerNavigationComponents(); // the book menu's glossary button
        registerVocabularyComponents();
        registerVideoScreenComponents(); // the book menu's library buttons
        writeBookMenu();

        auto managers = std::make_unique<rt::Node>("Managers");
        settings = &managers->add<MainSettings>();
        settings->BOOK_TITLE = book.title;
        settings->DLC_FOLDER = book.folder;
        settings->EMBEDDED_ASSETS = options.embedded;
        saves = &managers->add<SaveLoadManager>();
        managers->add<DBConnectionManager>().URLConnect =
            (proxy ? proxy->baseUrl() : nginx->baseUrl()) + "lookup";
        loader = &managers->add<AssetBundleLoader>(); // no fade layer: screens switch at once
        h.root().adoptRoot(std::move(managers));
        popups = &test::addPopupManager(h.root());
        EventManager::Instance().AddListener(this, &MenuWorld::onSound);
        h.runtime.frame();
    }

    ~MenuWorld() {
        EventManager::Instance().RemoveListener(this, &MenuWorld::onSound);
        h.runtime.shutdown();
        ConnectionHandler::probeURL.clear();
    }

    fs::path data() const { return dir / "data"; }
    fs::path served() const { return dir / "served"; }
    /// Where nginx serves a package of the sample book on Linux ("platform_OS" -> "Android/sample/").
    fs::path servedPackage(const std::string& id) const {
        return served() / "Android" / sampleBook().folder / (id + ".zip");
    }

    const bookpack::Lesson& lesson(const std::string& id) const {
        for (auto& l : sampleBook().lessons)
            if (l.id == id) return l;
        ADD_FAILURE() << "no lesson " << id;
        return sampleBook().lessons.front();
    }

    /// A lesson package as the packer makes it: the folder <id>/ with the lesson menu's bundle, whose one
    /// root is named "Lesson <id>". `padding` adds incompressible bytes, for a transfer long enough to show
    /// progress; `scene` names the lesson menu's scene otherwise.
    void serveLesson(const std::string& id, size_t padding = 0, const std::string& scene = "LessonMenu") {
        const bookpack::Lesson& l = lesson(id);
        rt::Scene menu(scene);
        menu.addRoot("Lesson " + id);
        rt::BundleWriter writer("lesson" + std::to_string(l.number));
        ASSERT_TRUE(writer.addScene(menu));
        const fs::path bundle = dir / "bundles" / l.bundlePath();
        ASSERT_TRUE(writer.write(bundle));
        std::vector<test::ZipEntry> entries = {{id + "/", "", test::ZipEntry::Kind::Folder},
                                               {l.bundlePath(), test::readFile(bundle)}};
        if (padding) entries.push_back({id + "/padding.bin", test::randomBytes(padding, 9), {}, true});
        fs::create_directories(servedPackage(id).parent_path());
        test::makeZip(servedPackage(id), entries);
    }
    void serveAllLessons() {
        for (auto& l : sampleBook().lessons)
            serveLesson(l.id);
    }

    /// Opens the book menu as the boot sequence and the back buttons do, and waits until it is shown.
    void openBookMenu() {
        const double before = menu() ? menu()->loadTime() : -1;
        loader->loadScene("BookMenu", "Assets/bookmenu", true);
        ASSERT_TRUE(runUntil(
            [&] { return menu() && menu()->loadTime() > before && h.runtime.activeScene() == menu(); }, 10));
        // The lesson buttons grow in one after another: a learner clicks once they are there.
        ASSERT_TRUE(runUntil([&] { return h.runtime.tweens().count() == 0; }, 5));
    }
    rt::Scene* menu() const { return h.runtime.findScene("BookMenu"); }

    /// A node of the book menu: "Canvas/LessonPanel/L1", "Canvas/Actions/DeleteGroup".
    rt::Node& node(const std::string& path) {
        rt::Node* n = menu() ? menu()->findPath(path) : nullptr;
        if (!n) throw std::runtime_error("the book menu has no node " + path);
        return *n;
    }
    /// A lesson card, wherever the packer put it (in the panel, or beside it for welcome and holiday).
    rt::Node& card(const std::string& id) {
        rt::Node* n = menu() ? menu()->findPath("Canvas/LessonPanel/" + id) : nullptr;
        return n ? *n : node("Canvas/" + id);
    }
    /// Shown and not looking disabled.
    bool clickable(const std::string& id) {
        return card(id).activeInHierarchy() && card(id).get<rt::Button>()->interactable;
    }
    std::string clickableLessons() {
        std::string out;
        for (auto& l : sampleBook().lessons)
            if (clickable(l.id)) out += (out.empty() ? "" : " ") + l.id;
        return out;
    }

    void click(rt::Node& n) { h.pointer.click(n); }

    /// The popups showing now, made from the template `name`.
    std::vector<PopupWindow*> popupsNamed(const std::string& name) {
        std::vector<PopupWindow*> out;
        for (auto* w : h.runtime.findAllComponents<PopupWindow>())
            if (w->name() == name && !w->node().isDestroying()) out.push_back(w);
        return out;
    }
    PopupWindow* popup(const std::string& name) {
        auto all = popupsNamed(name);
        return all.size() == 1 ? all.front() : nullptr;
    }
    int popupCount() {
        int n = 0;
        for (auto* w : h.runtime.findAllComponents<PopupWindow>())
            n += !w->node().isDestroying();
        return n;
    }
    static std::string label(const rt::Ref<rt::Button>& button) {
        rt::Text* t = PopupWindow::labelOf(button.get());
        return t ? t->text : "(none)";
    }
    /// Clicks "Yes" of the one question showing.
    void answerYes() {
        PopupWindow* q = popup("ActionPopup");
        ASSERT_TRUE(q) << "no question is showing";
        click(q->yes->node());
    }

    /// Frames until `done` holds, letting real time pass while transfers wait; false after `wallSeconds`.
    bool runUntil(const std::function<bool()>& done, double wallSeconds = 30) {
        return test::runUntilReal(h.runtime, done, wallSeconds, onFrame);
    }

    /// Installs packages as an earlier run would have left them: folder, info file and stored record.
    void preinstall(const std::vector<std::string>& ids) {
        for (auto& id : ids) {
            fs::create_directories(data() / id);
            test::writeFile(data() / id / (id + ".log"), id + ".zip : \"e\"\n");
            DLC d;
            d.URL = bookpack::packageUrl(sampleBook(), id);
            d.name = id;
            d.id = id;
            d.isDownloaded = true;
            saves->SaveDLC(id + ".zip", d);
        }
    }
    DLC storedRecord(const std::string& id) {
        DLC d;
        Storage::Instance().LoadData(id + ".zip", d);
        return d;
    }
    /// GET requests nginx served for packages, in order ("L1", "L2", ...).
    std::vector<std::string> packageGets(size_t expected = 0) const { return nginx->packageGets(expected); }

    test::IsolatedHome home;
    test::TempDir dir;
    std::unique_ptr<test::NginxServer> nginx;
    std::unique_ptr<test::FaultProxy> proxy;
    test::UiHarness h;
    MainSettings* settings = nullptr;
    SaveLoadManager* saves = nullptr;
    AssetBundleLoader* loader = nullptr;
    PopupManager* popups = nullptr;
    std::function<void()> onFrame;
    int sounds = 0; // click sounds asked for (SoundClipEvent without a clip)

private:
    void onSound(SoundClipEvent& e) { sounds += e.audioClip == nullptr; }

    void writeBookMenu() {
        bookpack::BundlePlan plan = bookpack::bookMenuBundle(sampleBook());
        rt::BundleWriter writer("bookmenu");
        ASSERT_TRUE(writer.addScene("BookMenu", plan.scenes.at("BookMenu")));
        ASSERT_TRUE(writer.write(data() / "Assets" / "bookmenu"));
    }
};

} // namespace menutest
