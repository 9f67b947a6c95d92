// The UI's frame beside a bare SDL loop drawing the same quads, and the CPU an idle window costs.
// compare.sh turns the pair into a ratio and runs the idle figure under a virtual X server.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "runtime/input/EventSystem.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/shell/Shell.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/ScrollView.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"

using namespace rt;

namespace {

// One 500-widget screen is measured in several ways: redrawn each frame by the UI, left unchanged,
// replayed as bare SDL geometry, and shown in a real window left idle. buildScreen() makes the
// node tree for all of them. For the SDL replay, Gather walks a tree that has already been laid
// out and turns it into batches of vertices, which outlive the screen they came from. The
// idle-window pair compares the process's CPU time with wall time over three seconds.
constexpr int kWidth = 1920, kHeight = 1080;

SpritePtr tileSprite() {
    std::vector<uint8_t> px(64 * 64 * 4);
    for (int i = 0; i < 64 * 64; ++i) {
        px[size_t(i) * 4 + 0] = uint8_t(i * 7);
        px[size_t(i) * 4 + 1] = uint8_t(i / 64 * 4);
        px[size_t(i) * 4 + 2] = 200;
        px[size_t(i) * 4 + 3] = (i % 64 < 4 || i / 64 < 4) ? 128 : 255;
    }
    return Sprite::fromTexture(Texture::fromPixels(64, 64, px));
}

// Labels pick their words with i % 7, so that number has to follow the length of this array.
const char* kWords[] = {"Lesson 12", "Καλημέρα", "good morning", "Λεξιλόγιο",
                        "Check",     "Restart",  "fox • dog"};

// 500 widgets on a 1:1 canvas: 240 coloured tiles, 100 pictures, 110 labels, and a scroll view of 50 rows.
void buildScreen(Node& canvas) {
    // The 100 pictures share one sprite, so neighbours can go into one batch.
    SpritePtr sprite = tileSprite();
    // Counts widgets, not nodes: 240 tiles + 110 labels + 100 pictures + 49 rows + 1 for the list
    // itself = 500. The list's content node is not counted.
    int made = 0;
    for (int i = 0; i < 240; ++i, ++made) {
        Node& n = canvas.addChild("Tile" + std::to_string(i));
        // With anchors and pivot at the lower left, the anchored position is the distance between
        // the two lower-left corners.
        n.setAnchors({0, 0}, {0, 0});
        n.setPivot({0, 0});
        n.setSizeDelta({110, 56});
        // Twelve columns and twenty rows. Tiles are 56 high but rows are 52 apart, so neighbours
        // overlap by 4 pixels. Tile 239 is at (1340, 1008) and ends at 1064, inside the 1080
        // canvas.
        n.setAnchoredPosition({float(i % 12) * 120 + 20, float(i / 12) * 52 + 20});
        n.add<Image>().color = Color::bytes(60 + i % 5 * 40, 120, 200 - i % 7 * 20);
        if (i < 110) {
            Node& l = n.addChild("Label");
            l.setAnchors({0, 0}, {1, 1});
            auto& t = l.add<Text>();
            t.text = kWords[i % 7];
            t.fontSize = 20;
            t.alignment = TextAnchor::MiddleCenter;
            t.color = Color::white();
            ++made;
        }
    }
    for (int i = 0; i < 100; ++i, ++made) {
        Node& n = canvas.addChild("Picture" + std::to_string(i));
        n.setAnchors({0, 0}, {0, 0});
        n.setPivot({0, 0});
        n.setSizeDelta({64, 64});
        // Five rows of twenty from y = 720 upwards. They lie over the upper tiles and, being added
        // later, are drawn on top of them.
        n.setAnchoredPosition({float(i % 20) * 70 + 20, float(i / 20) * 70 + 720});
        n.add<Image>().setSprite(sprite);
    }
    Node& view = canvas.addChild("List");
    view.setAnchors({1, 0}, {1, 1});
    view.setPivot({1, 0.5f});
    // The anchors span the full height, so -40 is relative to it: on a canvas 1080 high the list
    // is 1040 high, with 20 free above and below. With the offset of -20 it covers x from 1540 to
    // 1900.
    view.setSizeDelta({360, -40});
    view.setAnchoredPosition({-20, 0});
    view.add<Image>().color = Color::bytes(240, 240, 245);
    view.add<RectMask>();
    Node& content = view.addChild("Content");
    // Anchored and pivoted at the top edge, so the content grows downwards when the fitter sets
    // its height.
    content.setAnchors({0, 1}, {1, 1});
    content.setPivot({0.5f, 1});
    auto& column = content.add<VerticalLayoutGroup>();
    // The column sizes its children from their preferred height of 40, and without forced
    // expansion it doesn't stretch them. 49 rows and 48 gaps of 4 make 2152, about twice the
    // height of the list, so the mask has rows to cut off.
    column.childControlWidth = column.childControlHeight = true;
    column.childForceExpandHeight = false;
    column.spacing = 4;
    content.add<ContentSizeFitter>().verticalFit = ContentSizeFitter::Fit::PreferredSize;
    for (int i = 0; i < 49; ++i, ++made) {
        Node& r = content.addChild("Row" + std::to_string(i));
        r.add<LayoutElement>().preferredHeight = 40;
        r.add<Image>().color = Color::bytes(200, 210 + i % 3 * 10, 230);
    }
    view.add<ScrollView>().content = &content;
    ++made;
    (void)made; // 500
}

// Member order matters. The runtime exists before the event and UI systems that take it, and the
// renderer before the UI that receives its plain pointer; destruction runs the other way round.
struct Screen {
    Runtime runtime{ClockMode::Virtual};
    EventSystem events{runtime};
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    Node* canvas = nullptr;
    Screen()
        : renderer(std::move(Renderer::createOffscreen(kWidth, kHeight).value())),
          ui(runtime, renderer.get()) {
        registerUiComponents();
        auto scene = std::make_unique<Scene>("Bench");
        canvas = &scene->addRoot("Canvas");
        canvas->add<Canvas>();
        buildScreen(*canvas);
        runtime.loadScene(std::move(scene), LoadMode::Add);
        runtime.runFrames(2); // layout settled, every glyph in the atlas
    }
};

// The UI's whole frame: updates, layout, the draw list and drawing, redrawn every time.
void Screen500_UiFrame(benchmark::State& state) {
    Screen s;
    for (auto _ : state) {
        // Without this request the frame would find nothing changed and skip drawing.
        s.ui.requestRedraw();
        s.runtime.frame();
    }
    state.counters["calls"] = double(s.renderer->frameStats().geometryCalls);
    // A quad is two triangles, six indices.
    state.counters["quads"] = double(s.renderer->frameStats().indices / 6);
}
BENCHMARK(Screen500_UiFrame)->Unit(benchmark::kMicrosecond);

// A frame in which nothing changed: what an idle screen costs each frame (nothing is drawn).
void Screen500_IdleFrame(benchmark::State& state) {
    Screen s;
    // Taken after the setup frames, so the counter shows only what was drawn during the loop.
    uint64_t drawn = s.ui.drawnFrames();
    for (auto _ : state)
        s.runtime.frame();
    state.counters["drawn"] = double(s.ui.drawnFrames() - drawn);
}
BENCHMARK(Screen500_IdleFrame)->Unit(benchmark::kMicrosecond);

// --- the peer: the same quads, gathered once from the screen, drawn with SDL alone ---

struct Batch {
    const Texture* texture = nullptr;
    bool clipped = false;
    SDL_Rect clip{};
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
};

SDL_Color sdlColor(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

class Gather {
public:
    std::vector<Batch> batches;
    // Visits a node before its children and the children in order, so later quads cover earlier
    // ones. The clip is passed by value, so a mask affects its own subtree and not its siblings.
    // An inactive node drops its whole subtree.
    void walk(Node& n, const Mat4& parent, bool clipped, SDL_Rect clip) {
        if (!n.activeInHierarchy()) return;
        Mat4 world = parent * n.localMatrix();
        if (auto* img = n.get<Image>()) {
            Sprite* sp = img->currentSprite();
            quad(world, n.rect(), img->color * img->tint, sp ? sp->texture.get() : nullptr,
                 sp ? sp->frame.uv : RectF{0, 0, 1, 1}, clipped, clip);
        }
        if (auto* t = n.get<Text>()) {
            const TextLayout& l = t->layout();
            for (const LaidChar& c : l.chars) {
                const Glyph& g = c.font->rasterised(c.cp);
                // A glyph with a negative page has no atlas texture to draw from, so it adds no
                // quad.
                if (g.page < 0) continue;
                RectF q{c.origin.x + float(g.offsetX), c.origin.y + float(g.offsetY), float(g.width),
                        float(g.height)};
                // Moves the glyph to whole pixels. With q.x = 10.3 and a world offset of 20.4, wx
                // is 30.7 and rounds to 31, so q.x becomes 10.6. Only the matrix's translation is
                // used, which is enough on this unscaled 1:1 canvas.
                float wx = q.x + world.m[3][0], wy = q.y + world.m[3][1];
                q.x += std::round(wx) - wx;
                q.y += std::round(wy) - wy;
                quad(world, q, c.color * t->tint, c.font->page(g.page), g.uv, clipped, clip);
            }
        }
        // Checked after the node's own image and text, so the mask cuts its children but not its
        // own background.
        if (n.get<RectMask>()) {
            RectF b = worldBounds(n, world);
            clipped = true;
            // SDL measures from the top: the list, with b.y = 20 and height 1040, gets 1080 - 1060
            // = 20. The rectangle replaces the incoming clip without intersecting it;
            // buildScreen() makes a single mask, so there is no outer one to combine.
            clip = {int(std::lround(b.x)), kHeight - int(std::lround(b.y + b.h)), int(std::lround(b.w)),
                    int(std::lround(b.h))};
        }
        for (int i = 0; i < n.childCount(); ++i)
            walk(*n.child(i), world, clipped, clip);
    }

private:
    void quad(const Mat4& world, RectF r, Color color, const Texture* tex, RectF uv, bool clipped,
              SDL_Rect clip) {
        // Only the last batch is considered for joining. Adding to an earlier one would save calls
        // but change which quad covers which.
        bool same = !batches.empty() && batches.back().texture == tex && batches.back().clipped == clipped &&
                    (!clipped || SDL_RectEquals(&batches.back().clip, &clip));
        if (!same) batches.push_back({tex, clipped, clip, {}, {}});
        Batch& b = batches.back();
        SDL_Color c = sdlColor(color);
        Vec2 p[4] = {projectPoint(world, {r.x, r.y}), projectPoint(world, {r.x + r.w, r.y}),
                     projectPoint(world, {r.x + r.w, r.y + r.h}), projectPoint(world, {r.x, r.y + r.h})};
        // uv has its origin at the bottom and SDL's at the top, so v is mirrored: the full
        // rectangle {0, 0, 1, 1} gives vb = 1 and vt = 0.
        float u0 = uv.x, u1 = uv.x + uv.w, vb = 1 - uv.y, vt = 1 - (uv.y + uv.h);
        Vec2 t[4] = {{u0, vb}, {u1, vb}, {u1, vt}, {u0, vt}};
        // Indices count from the start of the batch, so a batch's second quad has base 4 and uses
        // 4, 5, 7, 5, 6, 7.
        int base = int(b.vertices.size());
        for (int k = 0; k < 4; ++k)
            b.vertices.push_back({{p[k].x, float(kHeight) - p[k].y}, c, {t[k].x, t[k].y}});
        for (int i : {0, 1, 3, 1, 2, 3})
            b.indices.push_back(base + i);
    }
};

void Screen500_BareSdl(benchmark::State& state) {
    struct Pixels {
        int width, height;
        std::vector<uint8_t> rgba;
    };
    std::vector<Batch> batches;
    std::map<const Texture*, Pixels> pixels; // the textures die with the screen; their pixels stay
    {
        Screen s; // built and drawn once by the UI, then only its quads are kept
        Gather g;
        g.walk(*s.canvas, Mat4::identity(), false, {});
        batches = std::move(g.batches);
        // Copies each texture once, however many batches use it. This has to happen inside the
        // block, while the screen still keeps the textures alive.
        for (Batch& b : batches)
            if (b.texture && !pixels.count(b.texture))
                pixels[b.texture] = {b.texture->width(),
                                     b.texture->height(),
                                     {b.texture->pixels().begin(), b.texture->pixels().end()}};
    }
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    // Applies to the batches without a texture; textured geometry uses the blend mode of its
    // texture.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    // Maps the pointer stored in a batch to the SDL copy of that texture.
    std::map<const Texture*, SDL_Texture*> textures;
    for (auto& [t, px] : pixels) {
        SDL_Texture* tex =
            SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, px.width, px.height);
        SDL_UpdateTexture(tex, nullptr, px.rgba.data(), px.width * 4);
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
        textures[t] = tex;
    }
    size_t quads = 0;
    for (Batch& b : batches)
        quads += b.indices.size() / 6;
    for (auto _ : state) {
        SDL_RenderSetClipRect(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 16, 16, 20, 255);
        SDL_RenderClear(sdl);
        // Null at the start of each pass, so the first batch sets its clip whatever the previous
        // pass left behind.
        const Batch* last = nullptr;
        for (const Batch& b : batches) {
            // The clip is set only where it changes, as the renderer does.
            if (!last || last->clipped != b.clipped || (b.clipped && !SDL_RectEquals(&last->clip, &b.clip)))
                SDL_RenderSetClipRect(sdl, b.clipped ? &b.clip : nullptr);
            last = &b;
            SDL_RenderGeometry(sdl, b.texture ? textures[b.texture] : nullptr, b.vertices.data(),
                               int(b.vertices.size()), b.indices.data(), int(b.indices.size()));
        }
        SDL_RenderFlush(sdl);
    }
    state.counters["calls"] = double(batches.size());
    state.counters["quads"] = double(quads);
    for (auto& [t, tex] : textures)
        SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(Screen500_BareSdl)->Unit(benchmark::kMicrosecond);

// A window left open for three seconds on the same screen (argument 500) or an empty one (0): the
// process's CPU time over wall time.
void IdleWindow_Cpu(benchmark::State& state) {
    for (auto _ : state) {
        ShellOptions o;
        o.mode = ShellOptions::Mode::Window;
        o.width = 1280;
        o.height = 720;
        auto made = Shell::create(o);
        // A headless shell has no window to idle in, so it is skipped like a failed creation.
        if (!made || made.value()->isHeadless()) {
            state.SkipWithError("no display for a window");
            return;
        }
        Shell& shell = *made.value();
        registerUiComponents();
        auto scene = std::make_unique<Scene>("Idle");
        Node& canvas = scene->addRoot("Canvas");
        canvas.add<Canvas>();
        auto& scaler = canvas.add<CanvasScaler>();
        // The screen is laid out for 1920 x 1080 and the window is 1280 x 720; both sides have the
        // same ratio, 2/3.
        scaler.referenceResolution = {kWidth, kHeight};
        if (state.range(0) > 0) buildScreen(canvas);
        shell.runtime().loadScene(std::move(scene), LoadMode::Add);
        shell.run(2.5); // settle: the first frames draw, then the screen has been left alone a while
        // Baselines taken after settling, so the counters cover just the three measured seconds.
        uint64_t drawnBefore = shell.ui().drawnFrames(), framesBefore = shell.framesRun();
        rusage a{}, b{};
        getrusage(RUSAGE_SELF, &a);
        auto t0 = std::chrono::steady_clock::now();
        shell.run(3.0);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        getrusage(RUSAGE_SELF, &b);
        auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        // User plus system time for the whole process, all threads included. For example, 0.03 s
        // of CPU over 3 s of wall time is reported as 1 percent.
        double cpu = secs(b.ru_utime) - secs(a.ru_utime) + secs(b.ru_stime) - secs(a.ru_stime);
        // Hands over the measured three seconds, leaving window creation and settling out of the
        // reported time.
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["frames"] = double(shell.framesRun() - framesBefore);
        state.counters["drawn"] = double(shell.ui().drawnFrames() - drawnBefore);
    }
}
// One iteration is enough, since its length is fixed by the run times and not by how fast the code
// is.
BENCHMARK(IdleWindow_Cpu)->Arg(0)->Arg(500)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The peer: a bare SDL window that sleeps until the next frame or an event, drawing nothing, for as long.
void IdleWindow_BareSdl(benchmark::State& state) {
    for (auto _ : state) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            state.SkipWithError("no display for a window");
            return;
        }
        SDL_Window* w = SDL_CreateWindow("idle", 0, 0, 1280, 720, SDL_WINDOW_SHOWN);
        SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
        if (!r) {
            state.SkipWithError("no window");
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
            return;
        }
        SDL_RenderClear(r);
        SDL_RenderPresent(r);
        using clock = std::chrono::steady_clock;
        auto start = clock::now();
        auto seconds = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
        rusage a{}, b{};
        getrusage(RUSAGE_SELF, &a);
        double next = 0;
        int frames = 0;
        while (seconds() < 3) {
            SDL_Event e;
            // Empties the queue and ignores the events; a waiting event would otherwise end the
            // sleep below at once.
            while (SDL_PollEvent(&e)) {
            }
            ++frames;
            // Deadlines are counted from the start, not from the last wake-up, so a late frame
            // doesn't push back those after it.
            next += 1.0 / 60;
            // An event can end the wait early, so the time left is worked out again until the
            // deadline has passed. The cast rounds down and the + 1 makes up for it: 16.6 ms waits
            // 17, and 0.4 ms waits 1 instead of spinning with a timeout of 0.
            for (double left = next - seconds(); left > 0; left = next - seconds())
                SDL_WaitEventTimeout(&e, int(left * 1000) + 1);
        }
        double wall = seconds();
        getrusage(RUSAGE_SELF, &b);
        auto secs = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
        double cpu = secs(b.ru_utime) - secs(a.ru_utime) + secs(b.ru_stime) - secs(a.ru_stime);
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["frames"] = frames;
        state.counters["drawn"] = 0;
        SDL_DestroyRenderer(r);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}
BENCHMARK(IdleWindow_BareSdl)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
