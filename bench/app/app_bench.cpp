// Start-up and screen switching on the embedded sample book, offscreen at 1920 x 1080, fades excluded
// (the fade layer's duration is set to 0, so its frames cost nothing).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "app/RootScene.h"
#include "content/fader/FaderCanvas.h"
#include "content/loader/AssetBundleLoader.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/shell/Shell.h"

namespace fs = std::filesystem;

namespace {

struct App {
    std::unique_ptr<rt::Shell> shell;
    BookConfig config;
};

fs::path scratch() {
    static fs::path dir = [] {
        fs::path d = fs::temp_directory_path() / ("tetradio-bench-" + std::to_string(::getpid()));
        fs::create_directories(d);
        return d;
    }();
    return dir;
}

App start() {
    App app;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    rt::setLogToStderr(false);
    Storage::setDatabasePath(scratch() / "preferences.sqlite");
    rt::platform().persistentDataPath = (scratch() / "data").string();
    rt::platform().packagedContentPath = std::string(TETRADIO_APP_DIR) + "/content";
    auto config = loadBookConfig(std::string(TETRADIO_APP_DIR) + "/book.json");
    if (!config) std::abort();
    app.config = *config;
    rt::ShellOptions o;
    o.mode = rt::ShellOptions::Mode::Headless;
    o.width = 1920;
    o.height = 1080;
    auto shell = rt::Shell::create(o);
    if (!shell) std::abort();
    app.shell = std::move(*shell);
    registerAllComponents();
    buildRootScene(app.shell->runtime(), app.config, "");
    for (auto& t : app.shell->runtime().rootScene().templates())
        if (auto* f = t->get<FaderCanvas>()) f->fadeDuration = 0;
    return app;
}

/// Frames until the named scene is live and one frame of it has been drawn; false if it never comes.
bool stepUntilDrawn(rt::Shell& shell, const char* scene) {
    for (int i = 0; i < 2000 && !shell.runtime().findScene(scene); ++i)
        shell.step();
    shell.step();
    return shell.runtime().findScene(scene) != nullptr;
}

void StartToBookMenu(benchmark::State& state) {
    for (auto _ : state) {
        App app = start();
        if (!stepUntilDrawn(*app.shell, "BookMenu")) return state.SkipWithError("the book menu did not open");
        state.PauseTiming();
        app.shell->runtime().shutdown();
        app.shell.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(StartToBookMenu)->Unit(benchmark::kMillisecond)->Iterations(10);

void BookMenuSwitch(benchmark::State& state) {
    App app = start();
    if (!stepUntilDrawn(*app.shell, "BookMenu")) return state.SkipWithError("the book menu did not open");
    for (int i = 0; i < 30; ++i)
        app.shell->step();
    auto& runtime = app.shell->runtime();
    for (auto _ : state) {
        rt::Scene* before = runtime.findScene("BookMenu");
        AssetBundleLoader::Instance()->loadScene("BookMenu", "Assets/bookmenu", true);
        for (int i = 0; i < 10000 && runtime.findScene("BookMenu") == before; ++i)
            app.shell->step();
        app.shell->step();
    }
    runtime.shutdown();
}
BENCHMARK(BookMenuSwitch)->Unit(benchmark::kMillisecond)->Iterations(20);

// The switch's own work without the frames of its fades: open the bundle, read the scene, replace the
// content scenes (destroyed and created moments run), and draw the first frame.
void BookMenuOpenLoadDraw(benchmark::State& state) {
    App app = start();
    if (!stepUntilDrawn(*app.shell, "BookMenu")) return state.SkipWithError("the book menu did not open");
    auto& runtime = app.shell->runtime();
    std::string file = rt::platform().packagedContentPath + "/Assets/bookmenu";
    using Clock = std::chrono::steady_clock;
    double read = 0, live = 0, draw = 0;
    auto ms = [](Clock::time_point a, Clock::time_point b) {
        return std::chrono::duration<double, std::milli>(b - a).count();
    };
    for (auto _ : state) {
        auto t0 = Clock::now();
        auto bundle = rt::Bundle::open(file);
        if (!bundle) return state.SkipWithError(bundle.error().c_str());
        auto scene = (*bundle)->loadScene("BookMenu");
        if (!scene) return state.SkipWithError(scene.error().c_str());
        auto t1 = Clock::now();
        runtime.loadScene(std::move(*scene), rt::LoadMode::Replace);
        auto t2 = Clock::now();
        app.shell->step();
        auto t3 = Clock::now();
        read += ms(t0, t1), live += ms(t1, t2), draw += ms(t2, t3);
    }
    double n = double(state.iterations());
    state.counters["read_ms"] = read / n;
    state.counters["live_ms"] = live / n;
    state.counters["draw_ms"] = draw / n;
    runtime.shutdown();
}
BENCHMARK(BookMenuOpenLoadDraw)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

BENCHMARK_MAIN();
