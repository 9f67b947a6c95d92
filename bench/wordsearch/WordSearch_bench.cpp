// A 12 x 12 word search at 1920 x 1080 offscreen: the whole frame (input, the engine's line finding,
// tweens, layout and drawing with the real renderer) while the pointer drags along a row, one tile a
// frame, beside the same screen's frame with the board idle. Both are redrawn every frame, so the ratio
// is what a drag adds to a frame that draws the board anyway.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "activities/wordsearch/WordSearch.h"
#include "lessons/setup/SceneData.h"
#include "runtime/base/Log.h"
#include "runtime/input/EventSystem.h"
#include "runtime/input/PointerDriver.h"
#include "runtime/render/Renderer.h"
#include "runtime/scene/Runtime.h"
#include "runtime/scene/Tween.h"
#include "runtime/ui/Canvas.h"
#include "runtime/ui/CanvasGroup.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/Layout.h"
#include "runtime/ui/Text.h"
#include "runtime/ui/UiComponents.h"
#include "runtime/ui/UiSystem.h"

using namespace rt;

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kSide = 12;
constexpr float kCell = 70;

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

const char* kWords[] = {"PENCIL", "RULER", "BOOK", "DESK", "RUBBER", "TEACHER", "SCHOOL", "BAG"};

struct Board {
    Runtime runtime{ClockMode::Virtual};
    EventSystem events{runtime};
    std::unique_ptr<Renderer> renderer;
    UiSystem ui;
    PointerDriver pointer{runtime, events.input()};
    std::vector<Node*> tiles;
    WordSearch* engine = nullptr;

    Board()
        : renderer(std::move(Renderer::createOffscreen(kWidth, kHeight).value())),
          ui(runtime, renderer.get()) {
        setLogToStderr(false);
        registerUiComponents();
        registerInputComponents();
        registerWordSearchComponents();
        Asset<Sprite> normal = flatSprite("normal", 90, 150, 220),
                      selected = flatSprite("selected", 250, 200, 60),
                      grey = flatSprite("grey", 150, 150, 160), color = flatSprite("color", 60, 190, 120);
        auto scene = std::make_unique<Scene>("Act1");
        scene->addRoot("EventSystem").add<InputDispatcher>();
        Node& canvas = scene->addRoot("Canvas");
        canvas.setSizeDelta({kWidth, kHeight});
        canvas.add<Canvas>();
        SceneData& sd = canvas.addChild("Context").add<SceneData>();
        sd.templateName.clear();
        sd.enableSave = false;
        WordSearch& engine = canvas.add<WordSearch>();
        this->engine = &engine;

        Node& grid = canvas.addChild("Grid");
        grid.setSizeDelta({kCell * kSide, kCell * kSide});
        grid.setAnchoredPosition({-300, 0});
        grid.add<LetterGrid>().gridSize = {kSide, kSide};
        auto& layout = grid.add<GridLayoutGroup>();
        layout.cellSize = {kCell, kCell};
        layout.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
        layout.constraintCount = kSide;
        for (int i = 0; i < kSide * kSide; ++i) {
            Node& tile = grid.addChild("Tile" + std::to_string(i));
            tile.add<Image>().sprite = normal;
            LetterPress& lp = tile.add<LetterPress>();
            lp.normal = normal;
            lp.selected = selected;
            Node& gem = tile.addChild("Gem");
            gem.setAnchors({0, 0}, {1, 1});
            gem.setSizeDelta({-12, -12});
            Gem& g = gem.add<Gem>();
            g.greyGem = grey;
            g.colorGem = color;
            Image& gi = gem.add<Image>();
            gi.sprite = grey;
            gi.raycastTarget = false;
            Node& letter = gem.addChild("Letter");
            letter.setAnchors({0, 0}, {1, 1});
            Text& t = letter.add<Text>();
            t.fontSize = 40;
            t.bold = true;
            t.alignment = TextAnchor::MiddleCenter;
            t.raycastTarget = false;
            tiles.push_back(&tile);
        }
        Node& overlay = canvas.addChild("Overlay");
        overlay.setSizeDelta({kCell * kSide, kCell * kSide});
        overlay.setAnchoredPosition({-300, 0});
        overlay.add<Image>().color = Color::clear();
        overlay.add<CanvasGroup>();
        overlay.add<BlockGrid>();

        Node& labels = canvas.addChild("Labels");
        labels.setAnchoredPosition({600, 0});
        for (int i = 0; i < 8; ++i) {
            Node& label = labels.addChild(std::string("Label") + kWords[i]);
            label.setSizeDelta({420, 90});
            label.setAnchoredPosition({0, 350 - float(i) * 100});
            label.add<Image>();
            label.add<WordText>().correct = kWords[i];
            Text& hint = label.addChild("Hint").add<Text>();
            hint.text = kWords[i];
            hint.fontSize = 26;
            Node& lettersNode = label.addChild("Letters");
            lettersNode.setAnchors({0, 0}, {1, 1});
            Text& letters = lettersNode.add<Text>();
            letters.fontSize = 40;
            letters.alignment = TextAnchor::MiddleCenter;
            engine.ActivityObjects.emplace_back(&label);
        }
        runtime.loadScene(std::move(scene), LoadMode::Add);
        sd.activityData = std::make_shared<ActivityData>();
        sd.activityData->totalScore = 8;
        runtime.runFor(1.0); // layout settled, the label's grow done, every glyph in the atlas
    }
    Vec2 tileCentre(int row, int col) const { return screenCenterOf(*tiles[size_t(row * kSide + col)]); }
};

// The drag: pressed on the row's first tile, then one tile further each frame, back and forth between
// the second tile and the last.
void WordSearch12_DragFrame(benchmark::State& state) {
    Board b;
    const int row = 5;
    b.events.input().movePointer(b.tileCentre(row, 0));
    b.events.input().pressPointer(b.tileCentre(row, 0));
    b.runtime.frame();
    b.runtime.frame(); // the overlay lets hits through: the still pointer enters the first tile
    int col = 0, step = 1;
    for (auto _ : state) {
        if (col + step < 1 || col + step >= kSide) step = -step; // never back onto the start: a line of 2+
        col += step;
        b.events.input().movePointer(b.tileCentre(row, col));
        b.ui.requestRedraw();
        b.runtime.frame();
    }
    // A drag that selected nothing would measure an idle board: say so instead of a figure.
    if (b.engine->line().size() < 2) state.SkipWithError("the drag selected no line");
    if (b.renderer->frameStats().quads == 0) state.SkipWithError("the frame drew nothing");
    state.counters["quads"] = double(b.renderer->frameStats().quads);
    state.counters["line"] = double(b.engine->line().size());
}
BENCHMARK(WordSearch12_DragFrame)->Unit(benchmark::kMicrosecond);

// The peer: the same screen and the same redraw, nobody touching the board.
void WordSearch12_IdleFrame(benchmark::State& state) {
    Board b;
    for (auto _ : state) {
        b.ui.requestRedraw();
        b.runtime.frame();
    }
    // The same counters as the drag: the CSV reporter wants them in every row.
    state.counters["line"] = double(b.engine->line().size());
    state.counters["quads"] = double(b.renderer->frameStats().quads);
}
BENCHMARK(WordSearch12_IdleFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
