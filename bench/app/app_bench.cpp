// Start-up, screen switching and the matching board on the embedded sample book, offscreen at
// 1920 x 1080, fades excluded (the fade layer's duration is set to 0, so its frames cost nothing).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "activities/match/Match.h"
#include "app/RootScene.h"
#include "content/fader/FaderCanvas.h"
#include "content/loader/AssetBundleLoader.h"
#include "core/events/EventManager.h"
#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/base/Platform.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/scene/Tween.h"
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

/// Wall time of consecutive phases of one iteration, summed and reported per iteration as NAME_ms.
class Phases {
public:
    using Clock = std::chrono::steady_clock;
    void start() { m_last = Clock::now(); }
    void mark(const std::string& name) {
        auto now = Clock::now();
        m_ms[name] += std::chrono::duration<double, std::milli>(now - m_last).count();
        m_last = now;
    }
    void report(benchmark::State& state) const {
        for (auto& [name, ms] : m_ms)
            state.counters[name + "_ms"] = ms / double(state.iterations());
    }

private:
    std::map<std::string, double> m_ms;
    Clock::time_point m_last = Clock::now();
};

/// Frames may be far cheaper than the worker that opens a bundle: waits are bounded by time, not count.
bool within(std::chrono::steady_clock::time_point start, double seconds = 20) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds;
}

/// Frames until the named scene is live and one frame of it has been drawn; false if it never comes.
bool stepUntilDrawn(rt::Shell& shell, const char* scene) {
    for (auto t = std::chrono::steady_clock::now(); within(t) && !shell.runtime().findScene(scene);)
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
        for (auto t = std::chrono::steady_clock::now(); within(t) && runtime.findScene("BookMenu") == before;)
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
    Phases phases;
    for (auto _ : state) {
        phases.start();
        auto bundle = rt::Bundle::open(file);
        if (!bundle) return state.SkipWithError(bundle.error().c_str());
        auto scene = (*bundle)->loadScene("BookMenu");
        if (!scene) return state.SkipWithError(scene.error().c_str());
        phases.mark("read");
        runtime.loadScene(std::move(*scene), rt::LoadMode::Replace);
        phases.mark("live");
        app.shell->step();
        phases.mark("draw");
    }
    phases.report(state);
    runtime.shutdown();
}
BENCHMARK(BookMenuOpenLoadDraw)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The lesson with the fullest matching board (16 tiles), opened from its menu.
constexpr const char* kLessonBundle = "L5/lesson5";

bool openLessonMenu(App& app) {
    AssetBundleLoader::Instance()->loadScene("LessonMenu", kLessonBundle, true);
    return stepUntilDrawn(*app.shell, "LessonMenu");
}

/// Frames until the activity and its check strip are both live, then one drawn frame.
bool stepUntilActivity(rt::Shell& shell, int* frames = nullptr) {
    auto& runtime = shell.runtime();
    int n = 0;
    for (auto t = std::chrono::steady_clock::now();
         within(t) && !(runtime.findScene("Act1") && runtime.findScene("Templates")); ++n)
        shell.step();
    shell.step();
    if (frames) *frames += n + 1;
    return runtime.findScene("Act1") && runtime.findScene("Templates");
}

// From the lesson menu to an activity with its template scene, fades excluded: the switch a learner
// waits for most often.
void LessonMenuToActivity(benchmark::State& state) {
    App app = start();
    if (!stepUntilDrawn(*app.shell, "BookMenu") || !openLessonMenu(app))
        return state.SkipWithError("the lesson menu did not open");
    int frames = 0;
    for (auto _ : state) {
        AssetBundleLoader::Instance()->loadScene("Act1", kLessonBundle, true);
        if (!stepUntilActivity(*app.shell, &frames)) return state.SkipWithError("the activity did not open");
        state.PauseTiming();
        if (!openLessonMenu(app)) return state.SkipWithError("the lesson menu did not open again");
        state.ResumeTiming();
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    app.shell->runtime().shutdown();
}
BENCHMARK(LessonMenuToActivity)->Unit(benchmark::kMillisecond)->Iterations(20);

// The same switch split into its own work: open the lesson bundle and read the activity, make it live,
// then the same for the template scene, then draw the first frame of both.
void ActivityOpenLoadDraw(benchmark::State& state) {
    App app = start();
    if (!stepUntilDrawn(*app.shell, "BookMenu") || !openLessonMenu(app))
        return state.SkipWithError("the lesson menu did not open");
    auto& runtime = app.shell->runtime();
    Phases phases;
    for (auto _ : state) {
        phases.start();
        auto lesson = rt::Bundle::open(rt::platform().packagedContentPath + "/" + kLessonBundle);
        auto templates = rt::Bundle::open(rt::platform().packagedContentPath + "/Assets/templates");
        if (!lesson || !templates) return state.SkipWithError("a bundle did not open");
        phases.mark("open");
        auto act = (*lesson)->loadScene("Act1");
        phases.mark("act");
        auto strip = (*templates)->loadScene("Templates");
        phases.mark("strip");
        if (!act || !strip) return state.SkipWithError("a scene did not load");
        runtime.loadScene(std::move(*act), rt::LoadMode::Replace);
        runtime.loadScene(std::move(*strip), rt::LoadMode::Add);
        runtime.frame();
        phases.mark("live");
        app.shell->ui().requestRedraw();
        app.shell->step();
        phases.mark("draw");
        state.PauseTiming();
        if (!openLessonMenu(app)) return state.SkipWithError("the lesson menu did not open again");
        state.ResumeTiming();
    }
    phases.report(state);
    runtime.shutdown();
}
BENCHMARK(ActivityOpenLoadDraw)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The matching board of the lesson, settled: every tile home and nothing moving.
Match* openBoard(App& app) {
    if (!stepUntilDrawn(*app.shell, "BookMenu") || !openLessonMenu(app)) return nullptr;
    AssetBundleLoader::Instance()->loadScene("Act1", kLessonBundle, true);
    if (!stepUntilActivity(*app.shell)) return nullptr;
    auto& runtime = app.shell->runtime();
    for (int i = 0; i < 600 && runtime.tweens().count() > 0; ++i)
        app.shell->step();
    rt::Scene* act = runtime.findScene("Act1");
    rt::Node* board = act ? act->findPath("Canvas/Board") : nullptr;
    if (board)
        if (auto* m = board->get<Match>()) return m;
    return nullptr;
}

// One frame of the 16-tile board while pairs pop up and fly into the strip (and, once all are made,
// fly home again on restart): update, tweens, layout and drawing offscreen at 1920 x 1080. The peer is
// the same board at rest, redrawn every frame.
void MatchFrameWhilePairsFly(benchmark::State& state) {
    App app = start();
    Match* match = openBoard(app);
    if (!match) return state.SkipWithError("the matching board did not open");
    auto& runtime = app.shell->runtime();
    auto tiles = match->ActivityObjects;
    size_t next = 0;
    int moving = 0;
    for (auto _ : state) {
        if (runtime.tweens().count() == 0) {
            if (next * 2 + 1 < tiles.size()) {
                // Tiles are listed primary, secondary, pair by pair.
                for (size_t k : {next * 2, next * 2 + 1}) {
                    MakePairEvent e;
                    e.target = tiles[k];
                    EventManager::Instance().Dispatch(e);
                }
                ++next;
            } else {
                EventManager::Instance().Dispatch(RestartEvent{});
                next = 0;
            }
        }
        moving += runtime.tweens().count() > 0;
        app.shell->step();
    }
    state.counters["moving_frames"] = double(moving) / double(state.iterations());
    runtime.shutdown();
}
BENCHMARK(MatchFrameWhilePairsFly)->Unit(benchmark::kMillisecond)->Iterations(600);

void MatchFrameAtRest(benchmark::State& state) {
    App app = start();
    if (!openBoard(app)) return state.SkipWithError("the matching board did not open");
    for (auto _ : state) {
        app.shell->ui().requestRedraw();
        app.shell->step();
    }
    app.shell->runtime().shutdown();
}
BENCHMARK(MatchFrameAtRest)->Unit(benchmark::kMillisecond)->Iterations(600);

} // namespace

BENCHMARK_MAIN();
