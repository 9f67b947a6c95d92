// A drag-and-drop board of 12 words and 12 slots at 1920 x 1080 offscreen: the whole frame (input, the
// dragged word following the pointer, layout and drawing with the real renderer) while one word is
// dragged across the slots, one step a frame, beside the same screen's frame with the board at rest.
// Both are redrawn every frame, so the ratio is what a drag adds to a frame that draws the board anyway.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "activities/dragdrop/DragDrop.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/input/EventSystem.h"
#include "runtime/input/PointerDriver.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"

using namespace rt;

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kItems = 12;

Asset<Sprite> flatSprite(const std::string& name, uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> px(32 * 32 * 4);
    for (int i = 0; i < 32 * 32; ++i) {
        bool edge = i % 32 < 2 || i % 32 > 29 || i / 32 < 2 || i / 32 > 29;
        px[size_t(i) * 4 + 0] = r, px[size_t(i) * 4 + 1] = g, px[size_t(i) * 4 + 2] = b;
        px[size_t(i) * 4 + 3] = edge ? 0 : 255;
    }
    auto s = Sprite::fromTexture(Texture::fromPixels(32, 32, px));
    s->name = name;
    return {name, s};
}

const char* kWords[kItems] = {"apple",  "bread", "milk",  "cheese", "egg", "water",
                              "orange", "tea",   "plane", "boat",   "bus", "train"};

struct Board {
    Runtime runtime{ClockMode::Virtual};
    EventSystem events{runtime};
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    std::vector<Node*> slots, words;
    DragDrop* engine = nullptr;

    Board()
        : renderer(std::move(Renderer::createOffscreen(kWidth, kHeight).value())),
          ui(runtime, renderer.get()) {
        setLogToStderr(false);
        registerUiComponents();
        registerInputComponents();
        registerDragDropComponents();
        Asset<Sprite> card = flatSprite("card", 250, 250, 250), slot = flatSprite("slot", 220, 225, 235);
        auto scene = std::make_unique<Scene>("Act1");
        scene->addRoot("EventSystem").add<InputDispatcher>();
        Node& canvas = scene->addRoot("Canvas");
        canvas.setSizeDelta({kWidth, kHeight});
        canvas.add<Canvas>();
        SceneData& sd = canvas.addChild("Context").add<SceneData>();
        sd.templateName.clear();
        sd.enableSave = false;
        Node& board = canvas.addChild("Board");
        board.setSizeDelta({1800, 900});
        DragDrop& engine = board.add<DragDrop>();
        this->engine = &engine;
        // Two rows of six slots, each under a card with its sentence; the pool of words below them.
        for (int i = 0; i < kItems; ++i) {
            float x = -750 + float(i % 6) * 300, y = i < 6 ? 300 : 20;
            Node& c = board.addChild("Card" + std::to_string(i + 1));
            c.setSizeDelta({260, 120});
            c.setAnchoredPosition({x, y + 110});
            Image& ci = c.add<Image>();
            ci.sprite = card;
            ci.raycastTarget = false;
            Text& prompt = c.addChild("Prompt").add<Text>();
            prompt.text = std::string("I like the ___ ") + std::to_string(i + 1) + ".";
            prompt.fontSize = 30;
            prompt.raycastTarget = false;
            Node& s = board.addChild("Slot" + std::to_string(i + 1));
            s.setSizeDelta({260, 90});
            s.setAnchoredPosition({x, y});
            s.add<Image>().sprite = slot;
            s.add<CanvasGroup>();
            s.add<DropPanel>().PairId = i + 1;
            engine.dropsList.emplace_back(&s);
            slots.push_back(&s);
        }
        Node& pool = board.addChild("Pool");
        pool.setSizeDelta({1760, 200});
        pool.setAnchoredPosition({0, -330});
        pool.add<Image>().color = Color::bytes(255, 255, 255, 120);
        auto& grid = pool.add<GridLayoutGroup>();
        grid.cellSize = {240, 80};
        grid.spacing = {20, 16};
        grid.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        grid.constraintCount = 6;
        for (int i = 0; i < kItems; ++i) {
            Node& w = pool.addChild(std::string("Word") + std::to_string(i + 1));
            w.setSizeDelta({240, 80});
            w.add<Image>().sprite = card;
            w.add<CanvasGroup>();
            w.add<Drag>().PairId = i + 1;
            Node& label = w.addChild("Text");
            label.setAnchors({0, 0}, {1, 1});
            Text& t = label.add<Text>();
            t.text = kWords[i];
            t.fontSize = 40;
            t.bold = true;
            t.alignment = TextAnchor::MiddleCenter;
            t.raycastTarget = false;
            engine.dragsList.emplace_back(&w);
            words.push_back(&w);
        }
        runtime.loadScene(std::move(scene), LoadMode::Add);
        sd.activityData = std::make_shared<ActivityData>();
        sd.activityData->totalScore = kItems;
        runtime.runFor(1.0); // layout settled, the shuffle's grow done, every glyph in the atlas
    }
};

// The drag: the first word pressed and carried over the slots, one slot further each frame, back and
// forth along both rows, never released.
void DragDrop12_DragFrame(benchmark::State& state) {
    Board b;
    Node& word = *b.words.front();
    b.events.input().movePointer(screenCenterOf(word));
    b.events.input().pressPointer(screenCenterOf(word));
    b.runtime.frame();
    b.events.input().movePointer(screenCenterOf(*b.slots.front()));
    b.runtime.frame();
    int at = 0, step = 1;
    for (auto _ : state) {
        if (at + step < 0 || at + step >= kItems) step = -step;
        at += step;
        b.events.input().movePointer(screenCenterOf(*b.slots[size_t(at)]));
        b.ui.requestRedraw();
        b.runtime.frame();
    }
    // A drag that never began would measure a board at rest: say so instead of a figure.
    if (!word.get<Drag>()->dragging()) state.SkipWithError("the word is not being dragged");
    if (b.renderer->frameStats().quads == 0) state.SkipWithError("the frame drew nothing");
    state.counters["quads"] = double(b.renderer->frameStats().quads);
}
BENCHMARK(DragDrop12_DragFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same screen and the same redraw, nobody touching the board.
void DragDrop12_RestFrame(benchmark::State& state) {
    Board b;
    for (auto _ : state) {
        b.ui.requestRedraw();
        b.runtime.frame();
    }
    state.counters["quads"] = double(b.renderer->frameStats().quads);
}
BENCHMARK(DragDrop12_RestFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
