// Path queries on three holes of a golf course, beside the nearest-point look-ups alone for the same
// ends (the peer: what every query does before it searches); and a frame of a world scene drawn by two
// cameras side by side, beside the same scene drawn once by one camera. compare.sh turns the pairs into
// ratios.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/input/EventSystem.h"
#include "runtime/nav/NavMesh.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Camera.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"
#include "tools/bookpack/NavMeshBuild.h"

using namespace rt;

namespace {

// --- path queries ---

using Poly = std::vector<Vec2>;
Poly box(float x0, float y0, float x1, float y1) {
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct Hole {
    bookpack::WalkableArea area;
    std::vector<std::pair<Vec2, Vec2>> shots; // tee to hole, and a few strays
};

// A straight fairway with one block; a dog-leg (an L-shaped outline) with two; a wide green with three.
std::vector<Hole> holes() {
    std::vector<Hole> out(3);
    out[0].area.outline = box(0, 0, 1600, 500);
    out[0].area.obstacles = {box(700, 120, 860, 380)};
    out[0].shots = {{{100, 250}, {1500, 250}}, {{100, 100}, {1500, 420}}, {{400, 400}, {1200, 80}}};
    out[1].area.outline = {{0, 0}, {1400, 0}, {1400, 1200}, {1000, 1200}, {1000, 400}, {0, 400}};
    out[1].area.obstacles = {box(500, 100, 620, 300), {{1100, 600}, {1300, 650}, {1200, 800}}};
    out[1].shots = {{{80, 200}, {1200, 1120}}, {{300, 350}, {1150, 900}}, {{1350, 50}, {60, 60}}};
    out[2].area.outline = box(0, 0, 1920, 1080);
    out[2].area.obstacles = {box(400, 300, 560, 800),
                             box(900, 0 + 200, 1000, 1000),
                             {{1300, 400}, {1500, 300}, {1600, 600}, {1400, 700}}};
    out[2].shots = {{{100, 540}, {1800, 540}}, {{100, 100}, {1800, 1000}}, {{1800, 100}, {700, 900}}};
    return out;
}

struct Course {
    std::vector<std::shared_ptr<NavMesh>> meshes;
    std::vector<std::vector<std::pair<Vec2, Vec2>>> shots;
    Course() {
        for (Hole& h : holes()) {
            auto bytes = bookpack::buildNavMesh(h.area);
            if (!bytes) std::abort();
            auto mesh = NavMesh::fromBytes(*bytes);
            if (!mesh) std::abort();
            meshes.push_back(*mesh);
            shots.push_back(h.shots);
        }
    }
};

void PathQuery_FindPath(benchmark::State& state) {
    Course c;
    size_t corners = 0, queries = 0;
    for (auto _ : state)
        for (size_t i = 0; i < c.meshes.size(); ++i)
            for (auto [from, to] : c.shots[i]) {
                auto path = c.meshes[i]->findPath(from, to);
                corners += path ? path->size() : 0;
                ++queries;
                benchmark::DoNotOptimize(path);
            }
    state.SetItemsProcessed(int64_t(queries));
    state.counters["corners"] = double(corners) / double(queries);
}
BENCHMARK(PathQuery_FindPath)->Unit(benchmark::kMicrosecond);

// The peer: both ends looked up on the mesh, no search.
void PathQuery_NearestPolyAlone(benchmark::State& state) {
    Course c;
    size_t queries = 0;
    for (auto _ : state)
        for (size_t i = 0; i < c.meshes.size(); ++i)
            for (auto [from, to] : c.shots[i]) {
                auto a = c.meshes[i]->nearestPoint(from);
                auto b = c.meshes[i]->nearestPoint(to);
                ++queries;
                benchmark::DoNotOptimize(a);
                benchmark::DoNotOptimize(b);
            }
    state.SetItemsProcessed(int64_t(queries));
}
BENCHMARK(PathQuery_NearestPolyAlone)->Unit(benchmark::kMicrosecond);

// --- cameras ---

constexpr int kWidth = 1280, kHeight = 720;

// A course at rest: 300 tiles of scenery over a 2560 x 1440 world, and a score strip on the overlay.
struct WorldScreen {
    Runtime runtime{ClockMode::Virtual};
    EventSystem events{runtime};
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    explicit WorldScreen(int cameras)
        : renderer(std::move(Renderer::createOffscreen(kWidth, kHeight).value())),
          ui(runtime, renderer.get()) {
        registerUiComponents();
        auto scene = std::make_unique<Scene>("Bench");
        Node& world = scene->addRoot("World");
        world.add<Canvas>().renderMode = Canvas::RenderMode::WorldSpace;
        for (int i = 0; i < 300; ++i) {
            Node& n = world.addChild("Tile");
            n.setSizeDelta({120, 90});
            n.setAnchoredPosition({float(i % 20) * 128 - 1280, float(i / 20) * 96 - 720});
            n.add<Image>().color = Color::bytes(40 + i % 7 * 30, 160, 60 + i % 5 * 40);
        }
        for (int c = 0; c < cameras; ++c) {
            Node& n = scene->addRoot("Camera");
            n.setPosition({float(c) * 640, 0, 0});
            auto& cam = n.add<Camera>();
            cam.orthographicSize = 720;
            cam.viewport = cameras == 1 ? RectF{0, 0, 1, 1} : RectF{float(c) * 0.5f, 0, 0.5f, 1};
        }
        Node& overlay = scene->addRoot("Overlay");
        overlay.add<Canvas>();
        Node& strip = overlay.addChild("Score");
        strip.setSizeDelta({400, 60});
        strip.add<Image>().color = Color::bytes(250, 250, 250, 200);
        runtime.loadScene(std::move(scene), LoadMode::Add);
        runtime.runFrames(2);
    }
};

// Two cameras side by side, each showing half the screen, against the peer: the same scene through one
// camera over the whole screen.
void Frame(benchmark::State& state, int cameras) {
    WorldScreen s(cameras);
    for (auto _ : state) {
        s.ui.requestRedraw();
        s.runtime.frame();
    }
    state.counters["quads"] = double(s.renderer->frameStats().quads);
}
BENCHMARK_CAPTURE(Frame, TwoCameras, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, OneCamera, 1)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
