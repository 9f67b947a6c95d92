// Drawing and text benchmarks, each beside the bare SDL (or SDL_ttf) loop doing the same job.
// compare.sh turns the pairs into ratios.

#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_ttf.h>

#include <vector>

#include "runtime/render/Renderer.h"
#include "runtime/render/Texture.h"
#include "runtime/text/TextLayout.h"

using namespace rt;

namespace {

// Each job is timed twice, once through Renderer or layoutText and once through SDL or SDL_ttf
// calls. The quad pairs take their widgets and texels from screen() and tilePixels(), so both
// sides draw the same content. Surfaces, textures and fonts are made before the timed loops and
// released after them. Renderer's y axis points up while SDL's points down, so the quad peers flip
// y themselves.
constexpr int kWidth = 1280, kHeight = 720, kWidgets = 500;

struct Widget {
    float x, y, w, h;
    Color tint;
};

// A screen of 500 widgets: a grid of 25 x 20 tiles of 48 x 32 pixels, tinted in turn.
std::vector<Widget> screen() {
    std::vector<Widget> out;
    // Widget 26 is in column 1, row 1, at (51, 36); the steps of 51 and 36 leave gaps of 3 and 4
    // pixels. The last one, 499, ends at (1272, 716), just inside the 1280 x 720 target. A larger
    // kWidgets would add rows beyond its edge.
    for (int i = 0; i < kWidgets; ++i) {
        Color tint = i % 3 == 0   ? Color::white()
                     : i % 3 == 1 ? Color{1, 0.8f, 0.6f, 1}
                                  : Color{0.6f, 0.8f, 1, 0.9f};
        out.push_back({float(i % 25) * 51.0f, float(i / 25) * 36.0f, 48, 32, tint});
    }
    return out;
}

std::vector<std::uint8_t> tilePixels() {
    std::vector<std::uint8_t> px(64 * 64 * 4);
    for (int i = 0; i < 64 * 64; ++i) {
        // The cast keeps the low eight bits, so the ramp wraps: texel 37 gives 259, stored as 3.
        px[i * 4 + 0] = std::uint8_t(i * 7);
        px[i * 4 + 1] = std::uint8_t(i / 64 * 4);
        px[i * 4 + 2] = 200;
        // Alpha 128 falls on the first four columns and the first four rows, 496 of the 4096
        // texels.
        px[i * 4 + 3] = (i % 64 < 4 || i / 64 < 4) ? 128 : 255; // a translucent frame, so blending runs
    }
    return px;
}

void ScreenOfQuads_Renderer(benchmark::State& state) {
    auto r = Renderer::createOffscreen(kWidth, kHeight);
    auto widgets = screen();
    auto px = tilePixels();
    TexturePtr tex = Texture::fromPixels(64, 64, px);
    for (auto _ : state) {
        r.value()->beginFrame(Color::bytes(240, 240, 240));
        for (const Widget& w : widgets)
            r.value()->drawQuad(Mat4::translation({w.x, w.y, 0}), {0, 0, w.w, w.h}, w.tint, tex.get());
        r.value()->endFrame();
    }
    state.counters["calls"] = double(r.value()->frameStats().geometryCalls);
}
BENCHMARK(ScreenOfQuads_Renderer)->Unit(benchmark::kMicrosecond);

// The peer: the loop an SDL program would write by hand, one SDL_RenderCopyF a widget.
void ScreenOfQuads_BareSdl(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    // The software renderer draws into the surface's own pixels, so the surface has to outlive it
    // and is freed last.
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    auto widgets = screen();
    auto px = tilePixels();
    SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(tex, nullptr, px.data(), 64 * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 240, 240, 240, 255);
        SDL_RenderClear(sdl);
        for (const Widget& w : widgets) {
            // Colour and alpha modulation are state of the texture, not arguments of the copy, so
            // they are set again before each widget.
            SDL_SetTextureColorMod(tex, toByte(w.tint.r), toByte(w.tint.g), toByte(w.tint.b));
            SDL_SetTextureAlphaMod(tex, toByte(w.tint.a));
            // SDL places a rectangle by its top edge: a widget at y = 0 with height 32 starts at
            // 720 - 0 - 32 = 688.
            SDL_FRect dst{w.x, float(kHeight) - w.y - w.h, w.w, w.h};
            SDL_RenderCopyF(sdl, tex, nullptr, &dst);
        }
        // SDL may queue render commands; the flush makes this iteration pay for its own drawing.
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(ScreenOfQuads_BareSdl)->Unit(benchmark::kMicrosecond);

// The same screen turned 20 degrees: no quad is a rectangle, so every one is rasterised as triangles.
void TurnedQuads_Renderer(benchmark::State& state) {
    auto r = Renderer::createOffscreen(kWidth, kHeight);
    auto widgets = screen();
    auto px = tilePixels();
    TexturePtr tex = Texture::fromPixels(64, 64, px);
    // Built once, as all the widgets share it. In translation * turn the quad turns about its own
    // origin corner and then moves into place, which is what the peer computes by hand.
    Mat4 turn = Mat4::rotationEuler({0, 0, 20});
    for (auto _ : state) {
        r.value()->beginFrame(Color::bytes(240, 240, 240));
        for (const Widget& w : widgets)
            r.value()->drawQuad(Mat4::translation({w.x, w.y, 0}) * turn, {0, 0, w.w, w.h}, w.tint, tex.get());
        r.value()->endFrame();
    }
}
BENCHMARK(TurnedQuads_Renderer)->Unit(benchmark::kMicrosecond);

// The peer: the same triangles, one SDL_RenderGeometry a quad, vertices made by hand.
void TurnedQuads_BareSdl(benchmark::State& state) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    auto widgets = screen();
    auto px = tilePixels();
    SDL_Texture* tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, 64, 64);
    SDL_UpdateTexture(tex, nullptr, px.data(), 64 * 4);
    SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
    float c = std::cos(20 * kDegToRad), s = std::sin(20 * kDegToRad);
    // Two triangles, 0-1-3 and 1-2-3, share the diagonal from corner 1 to corner 3.
    const int idx[6] = {0, 1, 3, 1, 2, 3};
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 240, 240, 240, 255);
        SDL_RenderClear(sdl);
        for (const Widget& w : widgets) {
            SDL_Color col{toByte(w.tint.r), toByte(w.tint.g), toByte(w.tint.b), toByte(w.tint.a)};
            // Corners run from the local origin along the width, then up. v starts at 1 because
            // the first texel row belongs to the quad's top edge, while corner 0 is at its bottom.
            float lx[4] = {0, w.w, w.w, 0}, ly[4] = {0, 0, w.h, w.h}, u[4] = {0, 1, 1, 0},
                  v[4] = {1, 1, 0, 0};
            // With c about 0.940 and s about 0.342, corner 1 of the first widget, (48, 0), turns
            // to about (45.1, 16.4) and reaches SDL as (45.1, 703.6).
            SDL_Vertex vs[4];
            for (int k = 0; k < 4; ++k)
                vs[k] = {{w.x + c * lx[k] - s * ly[k], float(kHeight) - (w.y + s * lx[k] + c * ly[k])},
                         col,
                         {u[k], v[k]}};
            SDL_RenderGeometry(sdl, tex, vs, 4, idx, 6);
        }
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyTexture(tex);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
}
BENCHMARK(TurnedQuads_BareSdl)->Unit(benchmark::kMicrosecond);

// Greek and Latin letters in UTF-8, so both text paths have to decode multi-byte characters.
const char* kLabel = "Καλημέρα, good morning";

// Laying out a short label: lines, every character's place, the preferred size.
void ShortLabel_Layout(benchmark::State& state) {
    TextStyle style;
    style.size = 24;
    (void)layoutText(kLabel, style, {0, 0, 400, 50}); // glyph metrics cached, as in a running app
    for (auto _ : state)
        benchmark::DoNotOptimize(layoutText(kLabel, style, {0, 0, 400, 50}));
}
BENCHMARK(ShortLabel_Layout);

// The peer: SDL_ttf measuring the same label (its width and height only).
void ShortLabel_TtfSize(benchmark::State& state) {
    TTF_Init();
    // The font has to be installed at this path, since TTF_OpenFont returns null when it can't
    // open the file. The size matches the style's 24 in the layout benchmark.
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 24);
    int w = 0, h = 0;
    for (auto _ : state) {
        TTF_SizeUTF8(font, kLabel, &w, &h);
        benchmark::DoNotOptimize(w);
    }
    TTF_CloseFont(font);
}
BENCHMARK(ShortLabel_TtfSize);

// Drawing 100 laid-out labels per frame from the glyph atlas.
void Labels_Draw(benchmark::State& state) {
    auto r = Renderer::createOffscreen(kWidth, kHeight);
    TextStyle style;
    style.size = 20;
    // Laid out once, before the loop, so the frames time drawing alone.
    TextLayout l = layoutText(kLabel, style, {0, 0, 300, 30});
    for (auto _ : state) {
        r.value()->beginFrame(Color::white());
        // Four columns 320 apart and 25 rows 28 apart: label 99 goes to (960, 672).
        for (int i = 0; i < 100; ++i)
            drawText(*r.value(), l, Mat4::translation({float(i % 4) * 320, float(i / 4) * 28, 0}), l.rect,
                     Color::white());
        r.value()->endFrame();
    }
    state.counters["calls"] = double(r.value()->frameStats().geometryCalls);
}
BENCHMARK(Labels_Draw)->Unit(benchmark::kMicrosecond);

// The peer: the usual SDL_ttf way, a texture rendered once per label and copied each frame.
void Labels_TtfTextures(benchmark::State& state) {
    TTF_Init();
    TTF_Font* font = TTF_OpenFont("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 20);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(surface);
    // The surface is kept until after the loop, which reads its width and height for each
    // destination rectangle.
    SDL_Surface* text = TTF_RenderUTF8_Blended(font, kLabel, SDL_Color{0, 0, 0, 255});
    SDL_Texture* tex = SDL_CreateTextureFromSurface(sdl, text);
    for (auto _ : state) {
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        // The same 4 x 25 grid with no flip: rows run down from the top here, which changes their
        // order on screen but not the number of copies.
        for (int i = 0; i < 100; ++i) {
            SDL_FRect dst{float(i % 4) * 320, float(i / 4) * 28, float(text->w), float(text->h)};
            SDL_RenderCopyF(sdl, tex, nullptr, &dst);
        }
        SDL_RenderFlush(sdl);
    }
    SDL_DestroyTexture(tex);
    SDL_FreeSurface(text);
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(surface);
    TTF_CloseFont(font);
}
BENCHMARK(Labels_TtfTextures)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
