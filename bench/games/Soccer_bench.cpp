// The soccer quiz of the sample book, its packed scene read from the lesson's bundle and drawn at
// 1920 x 1080 offscreen: a frame while a goal animation plays (animator, tweens, layout and drawing with
// the real renderer) beside the same scene at rest. Both redraw every frame, so the ratio is what the
// kick adds to a frame that draws the pitch anyway.

#include <benchmark/benchmark.h>

#include "games/quiz/QuizGame.h"
#include "games/quiz/Soccer.h"
#include "runtime/anim/Animator.h"
#include "tests/support/PackedScene.h"

using namespace rt;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Pitch : test::PackedScene {
    SoccerAnimManagerScript* kick = nullptr;

    Pitch() : PackedScene("L1/lesson1", "Act5", kWidth, kHeight) {
        QuizGame* game = enterQuiz(); // onto the pitch
        kick = game ? SoccerAnimManagerScript::AnimValues : nullptr;
        ok = kick && kick->get<Animator>();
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
