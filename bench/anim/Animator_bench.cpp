// 1,000 animators each playing a clip of four tracks (position, rotation, scale, alpha): one frame of their
// updates, beside a plain loop that eases the same keys and writes the same node fields (the peer).

#include <benchmark/benchmark.h>

#include <vector>

#include "runtime/anim/Animator.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Image.h"

namespace {

// Both benchmarks build the same Scene: a thousand nodes, each with an image and an animator, all
// given one parsed controller. One steps the animators by a sixtieth of a second; the other leaves
// them idle and computes the keyed values from its own running clock. An iteration is one frame
// over all nodes, so the two times compare directly. The numbers in the hand-written loop repeat
// those in the clip text, so a change to one must be made in the other.
constexpr int kAnimators = 1000;

const char* kClip = R"({"states": [{"name": "Bob", "clip": "bob"}], "clips": [{"name": "bob", "loop": true,
  "tracks": [
    {"property": "position", "keys": [{"t": 0, "v": [0, 0], "ease": "InOutSine"}, {"t": 1, "v": [0, 40], "ease": "InOutSine"}, {"t": 2, "v": [0, 0]}]},
    {"property": "rotation", "keys": [{"t": 0, "v": [0, 0, -10], "ease": "OutQuad"}, {"t": 2, "v": [0, 0, 10]}]},
    {"property": "scale", "keys": [{"t": 0, "v": [1, 1, 1], "ease": "OutBack"}, {"t": 1, "v": [1.2, 1.2, 1]}, {"t": 2, "v": [1, 1, 1]}]},
    {"property": "alpha", "keys": [{"t": 0, "v": [1]}, {"t": 1, "v": [0.5]}, {"t": 2, "v": [1]}]}]}]})";

// The vectors hold plain pointers to nodes and components created under the runtime's root scene,
// so they are usable only while this object lives.
struct Scene {
    rt::Runtime runtime{rt::ClockMode::Virtual};
    std::vector<rt::Node*> nodes;
    std::vector<rt::Animator*> animators;
    Scene() {
        auto controller = rt::AnimatorController::parse(kClip, "bob.json").value();
        auto& root = runtime.rootScene().addRoot("Sprites");
        for (int i = 0; i < kAnimators; ++i) {
            rt::Node& n = root.addChild("Sprite");
            n.add<rt::Image>();
            animators.push_back(&n.add<rt::Animator>());
            animators.back()->setController(controller);
            nodes.push_back(&n);
        }
    }
};

void AnimatorsUpdate(benchmark::State& state) {
    Scene s;
    // Parsing and node creation happen before this loop and stay untimed. The clip lasts two
    // seconds, so 120 iterations play it once.
    for (auto _ : state)
        for (rt::Animator* a : s.animators)
            a->advance(1.0f / 60);
    state.counters["animators"] = kAnimators;
}
BENCHMARK(AnimatorsUpdate)->Unit(benchmark::kMicrosecond);

// The same keys eased by hand, written to the same fields: what the animators cost at the least.
void PlainLoopOverTheSameKeys(benchmark::State& state) {
    Scene s;
    float t = 0;
    for (auto _ : state) {
        t += 1.0f / 60;
        // Wraps the clock to the two-second clip: t = 5.5 gives int(2.75) = 2, so u = 1.5 and half
        // = 0.5.
        const float u = t - 2.0f * float(int(t / 2.0f));
        const float half = u < 1 ? u : u - 1;
        for (rt::Node* n : s.nodes) {
            const float y = u < 1 ? rt::lerp(0.0f, 40.0f, rt::applyEase(rt::Ease::InOutSine, half))
                                  : rt::lerp(40.0f, 0.0f, rt::applyEase(rt::Ease::InOutSine, half));
            n->setLocalPosition({0, y, 0});
            // Rotation has a single two-second segment, hence u / 2 and not half: at u = 1,
            // OutQuad(0.5) = 0.75 and the angle is 5.
            n->setLocalEuler({0, 0, rt::lerp(-10.0f, 10.0f, rt::applyEase(rt::Ease::OutQuad, u / 2))});
            const float sc = u < 1 ? rt::lerp(1.0f, 1.2f, rt::applyEase(rt::Ease::OutBack, half))
                                   : rt::lerp(1.2f, 1.0f, half);
            n->setLocalScale({sc, sc, 1});
            n->get<rt::Image>()->setAlpha(u < 1 ? rt::lerp(1.0f, 0.5f, half) : rt::lerp(0.5f, 1.0f, half));
        }
        benchmark::DoNotOptimize(t);
    }
    state.counters["animators"] = kAnimators;
}
BENCHMARK(PlainLoopOverTheSameKeys)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
