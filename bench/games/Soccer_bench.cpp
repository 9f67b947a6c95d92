// The soccer quiz of the sample book, its packed scene read from the lesson's bundle and drawn at
// 1920 x 1080 offscreen: a frame while a goal animation plays (animator, tweens, layout and drawing with
// the real renderer) beside the same scene at rest. Both redraw every frame, so the ratio is what the
// kick adds to a frame that draws the pitch anyway.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/RootScene.h"
#include "games/quiz/QuizGame.h"
#include "games/quiz/Soccer.h"
#include "lessons/setup/SceneData.h"
#include "runtime/anim/Animator.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Scene.h"
#include "runtime/ui/UiSystem.h"

using namespace rt;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Pitch {
    Runtime runtime{ClockMode::Virtual};
    EventSystem events{runtime};
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    SoccerAnimManagerScript* kick = nullptr;
    bool ok = false;

    Pitch()
        : renderer(std::move(Renderer::createOffscreen(kWidth, kHeight).value())),
          ui(runtime, renderer.get()) {
        setLogToStderr(false);
        registerAllComponents(); // the whole entry screen: title bar, next button, the game
        auto bundle = Bundle::open(std::string(TETRADIO_BOOK_OUT) + "/embedded/L1/lesson1");
        if (!bundle) {
            logError("bench: ", bundle.error());
            return;
        }
        auto scene = bundle.value()->loadScene("Act5");
        if (!scene) {
            logError("bench: ", scene.error());
            return;
        }
        if (SceneData* sd = scene.value()->root("Context")->get<SceneData>()) {
            sd->templateName.clear();
            sd->enableSave = false;
        }
        runtime.loadScene(std::move(scene.value()), LoadMode::Add);
        for (int i = 0; i < 3; ++i)
            runtime.frame();
        QuizGame* game = QuizGame::MyGamevars;
        if (!game) {
            logError("bench: no game in the scene");
            return;
        }
        game->SetGameState(); // past the start part, onto the pitch
        for (int i = 0; i < 90; ++i)
            runtime.frame(); // the first question's panels have slid in
        kick = SoccerAnimManagerScript::AnimValues;
        ok = kick && kick->get<Animator>();
    }
    ~Pitch() { runtime.shutdown(); }
    void frame() {
        ui.requestRedraw();
        runtime.frame();
    }
};

// A goal plays from its start; each one lasts 1.8 s, so a new kick begins before the last one ends.
void SoccerGoalFrame(benchmark::State& state) {
    Pitch p;
    if (!p.ok) return state.SkipWithError("the packed soccer scene did not load");
    int n = 0;
    for (auto _ : state) {
        if (n++ % 100 == 0) p.kick->Win_();
        p.frame();
    }
    state.counters["quads"] = double(p.renderer->frameStats().quads);
}
BENCHMARK(SoccerGoalFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same scene at rest, redrawn.
void SoccerRestFrame(benchmark::State& state) {
    Pitch p;
    if (!p.ok) return state.SkipWithError("the packed soccer scene did not load");
    p.kick->resetPoses();
    for (auto _ : state)
        p.frame();
    state.counters["quads"] = double(p.renderer->frameStats().quads);
}
BENCHMARK(SoccerRestFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
