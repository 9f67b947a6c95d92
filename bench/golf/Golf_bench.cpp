// The crazy golf course of the sample book, its packed scene read from the lesson's bundle and drawn at
// 1920 x 1080 offscreen: a frame while a holed shot rolls (the agent on its mesh, the ball's trail, the
// wide and the close-up camera drawing the course under the quiz panels) beside the same hole at rest.
// Both redraw every frame, so the ratio is what the rolling shot adds to a frame that draws the course.

#include <benchmark/benchmark.h>

#include "games/quiz/Golf.h"
#include "runtime/anim/MotionTrail.h"
#include "runtime/ui/Camera.h"
#include "tests/support/PackedScene.h"

using namespace rt;

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

struct Course : test::PackedScene {
    CrazyGolfGameSceneScript* game = nullptr;
    CrazyGolfRemoveMyAnimator* ball = nullptr;
    MotionTrail* trail = nullptr;

    Course() : PackedScene("L3/lesson3", "Act6", kWidth, kHeight) {
        game = dynamic_cast<CrazyGolfGameSceneScript*>(enterQuiz()); // onto the course
        ok = false;
        if (!game) return;
        ball = CrazyGolfRemoveMyAnimator::RemoveAnimVars;
        trail = game->GolfBall ? game->GolfBall->findInChildren<MotionTrail>(Inactive::Include) : nullptr;
        ok = ball && trail && game->QuestionLevels.size() > 1;
    }
    /// The shot's moving parts without its judging: on the hole with the wall the ball goes back to the
    /// tee, then the agent rolls it round the wall to the cup with the trail on.
    void roll() {
        game->Indexing = 1;
        ball->EnableMyAnimator();
        ball->play("Ball_Idle_1");
        runtime.frame();
        ball->MyAnimator->setEnabled(false); // the agent moves the ball, as in a holed shot
        if (CrazyGolfmanager* m = CrazyGolfmanager::Instance) m->EnableNaviGation();
        trail->SetEmitting(true);
    }
    void showHole(int q, bool closeUpToo) {
        for (size_t i = 0; i < game->QuestionLevels.size(); ++i)
            game->QuestionLevels[i]->setActive(int(i) == q);
        if (Node* close = game->QuestionLevels[size_t(q)]->child("CloseCamera")) close->setActive(closeUpToo);
    }
};

// The ball rolling on the second hole from its tee, under the wide and the close-up camera both; a roll
// lasts under two seconds, then it starts again.
void GolfRollFrame(benchmark::State& state) {
    Course c;
    if (!c.ok) return state.SkipWithError("the packed golf scene did not load");
    c.showHole(1, true);
    int n = 0;
    for (auto _ : state) {
        if (n++ % 120 == 0) c.roll();
        c.frame();
    }
    state.counters["quads"] = double(c.renderer->frameStats().quads);
    state.counters["cameras"] = double(Camera::all().size());
}
BENCHMARK(GolfRollFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same hole at rest under its wide camera, redrawn.
void GolfRestFrame(benchmark::State& state) {
    Course c;
    if (!c.ok) return state.SkipWithError("the packed golf scene did not load");
    c.showHole(1, false);
    c.ball->play("Ball_Idle_1");
    for (auto _ : state)
        c.frame();
    state.counters["quads"] = double(c.renderer->frameStats().quads);
    state.counters["cameras"] = double(Camera::all().size());
}
BENCHMARK(GolfRestFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
