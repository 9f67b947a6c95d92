// The scene runtime's hot paths: a frame full of tweens, and copying a large template.

#include <benchmark/benchmark.h>

#include "runtime/scene/Fields.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"

namespace {

// Two benchmarks drive a Runtime with no renderer attached: one steps it while thousands of tweens
// run, the other instantiates a large node tree over and over. Tile is the component that tree
// carries, and its fields() hands each member to a visitor under a name. Its cover refers to a
// node inside the same template. Trees and tweens are set up before the timed loops.
struct Tile : rt::Component {
    int id = 0;
    std::string label = "word";
    rt::Color tint;
    rt::Ref<rt::Node> cover;
    template <class V>
    void fields(V& v) {
        v("id", id);
        v("label", label);
        v("tint", tint);
        v("cover", cover);
    }
};

void TweenFrame(benchmark::State& state) {
    rt::Runtime runtime;
    const int count = int(state.range(0));
    std::vector<rt::Node*> nodes;
    rt::Node& parent = runtime.rootScene().addRoot("Canvas");
    for (int i = 0; i < count; ++i)
        nodes.push_back(&parent.addChild("N"));
    auto& tw = runtime.tweens();
    for (int i = 0; i < count; ++i) {
        // The mix the exercises use: moves, scales, turns and value tweens, endless so the count stays put.
        rt::Node& n = *nodes[size_t(i)];
        switch (i % 4) {
        case 0:
            tw.move(n, {float(i), 100, 0}, 1.0f).pingPong();
            break;
        case 1:
            tw.scale(n, {1.2f, 1.2f, 1}, 0.5f).pingPong();
            break;
        case 2:
            tw.rotate(n, {0, 90, 0}, 0.3f).pingPong().ease(rt::Ease::Spring);
            break;
        default:
            // n is itself a reference, so the capture binds to the node and stays good after this
            // loop step ends; the node must outlive the tween.
            tw.value(&n, 0.0f, 1.0f, 0.7f, [&n](float v) { n.setLocalZ(v); }).pingPong();
            break;
        }
    }
    // One untimed frame keeps the tweens' first step out of the measurement.
    runtime.frame();
    for (auto _ : state)
        runtime.frame();
    state.counters["tweens"] = double(tw.count());
}
BENCHMARK(TweenFrame)->Arg(10000)->Unit(benchmark::kMicrosecond);

void TemplateCopy(benchmark::State& state) {
    rt::registerComponent<Tile>("BenchTile");
    rt::Runtime runtime;
    const int count = int(state.range(0));
    // A grid of rows of tiles, each tile with a cover child it references: 2,000 nodes in all.
    auto tmpl = std::make_unique<rt::Node>("Grid");
    int made = 1;
    while (made < count) {
        rt::Node& row = tmpl->addChild("Row");
        ++made;
        // A full row adds 1 + 9 * 2 = 19 nodes. For 2000, the root and 105 full rows make 1996, a
        // row with one tile makes 1999, and an empty row makes exactly 2000.
        for (int i = 0; i < 9 && made + 2 <= count; ++i, made += 2) {
            rt::Node& tile = row.addChild("Tile");
            auto& t = tile.add<Tile>();
            t.id = made;
            t.cover = &tile.addChild("Cover");
        }
    }
    rt::Node& t = runtime.rootScene().addTemplate(std::move(tmpl));
    rt::Node& parent = runtime.rootScene().addRoot("Canvas");
    for (auto _ : state) {
        rt::Node& copy = rt::instantiate(t, &parent);
        // Removing the copy is not timed, and doing it each time keeps the parent from filling up
        // with copies.
        state.PauseTiming();
        copy.destroyImmediate();
        state.ResumeTiming();
    }
    state.counters["nodes"] = double(made);
}
BENCHMARK(TemplateCopy)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
