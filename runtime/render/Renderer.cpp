// Renderer: both backends over one SDL_Renderer path.
//
// Sections: registry of live renderers, SDL set-up, creation, frame, drawing, clipping, reading back.

#include "runtime/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "runtime/base/Log.h"
#include "runtime/render/Backend.h"
#include "runtime/render/Texture.h"

namespace rt {

// State behind one Renderer: the SDL renderer, its target (a window or a surface, not both), the
// open batch and the clip stack. Draw calls append to vertices and indices; flush() sends them
// when the texture or clip changes, when a blit cuts in, when the batch's texture is destroyed, or
// at the end of the frame.
struct Renderer::Impl {
    // Backend.
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr; // offscreen target
    SDL_Renderer* sdl = nullptr;
    std::uint64_t id = 0; // changes with every SDL renderer made, so textures know to upload again
    WindowFlags flags;
    bool accelerated = false;
    // Raised by watchEvents, acted on by the next beginFrame and cleared in recreate().
    bool resetPending = false;

    // Frame.
    bool inFrame = false;
    // Used to flip y. It is refreshed only outside an open frame or at its start, so all draws of
    // a frame flip against the same height.
    int outWidth = 0, outHeight = 0;
    RenderStats stats;
    std::uint64_t totalCalls = 0;

    // The open batch: consecutive draws with one texture under one clip.
    const Texture* batchTexture = nullptr;
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    // A clip in SDL pixels, already intersected with the clips below it, so the top entry alone is
    // the one in force. `empty` marks a region without pixels, which the draw calls test so that
    // they can return early.
    struct Clip {
        SDL_Rect pixels{};
        bool empty = false;
    };
    std::vector<Clip> clips;

    ~Impl();
    Result<void> makeSdlRenderer();
    void dropSdlRenderer();
    void flush();
    void copyRect(RectF dst, Color tint, const Texture* texture, RectF uv);
    void applyClip();
    void refreshOutputSize();
};

// --- registry of live renderers ---

namespace {

// A plain array, not a vector: textures held in statics may ask about renderers while the program
// exits, after destructors of other statics have run.
constexpr int kMaxRenderers = 16;
Renderer::Impl* g_live[kMaxRenderers] = {};
int g_liveCount = 0;

std::span<Renderer::Impl*> live() {
    return {g_live, std::size_t(g_liveCount)};
}

bool addLive(Renderer::Impl* r) {
    if (g_liveCount == kMaxRenderers) return false;
    g_live[g_liveCount++] = r;
    return true;
}

// Later entries move down to close the gap. A pointer that is not in the array leaves the count as
// it was, so ~Impl can call this for an Impl that was never registered.
void removeLive(Renderer::Impl* r) {
    auto end = std::remove(g_live, g_live + g_liveCount, r);
    g_liveCount = int(end - g_live);
}

// Ids start at 1 and are not reused: 0 can stand for no renderer, and an upload made for an old
// renderer cannot match a newer one.
std::uint64_t g_nextId = 1;
// Number of windows using SDL's video subsystem; the first starts it and the last one to go shuts
// it down.
int g_videoUsers = 0;

// Only sets a flag, because replacing the renderer has to wait until no frame is open. SDL ignores
// the return value of an event watch.
int SDLCALL watchEvents(void* user, SDL_Event* event) {
    if (event->type == SDL_RENDER_DEVICE_RESET) static_cast<Renderer::Impl*>(user)->resetPending = true;
    return 0;
}

SDL_Color toSdl(Color c) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
}

} // namespace

namespace backend {

// An id is alive only while its Impl still holds an SDL renderer. Dropping that renderer zeroes
// the id, so textures see their uploads to it as gone and do not destroy them a second time.
bool rendererAlive(std::uint64_t id) {
    for (Renderer::Impl* r : live())
        if (r->id == id && r->sdl) return true;
    return false;
}

// Called as a texture is destroyed. The open batch holds only a pointer to it, so the queued quads
// are drawn while it still exists.
void flushUsesOf(const Texture* texture) {
    for (Renderer::Impl* r : live())
        if (r->batchTexture == texture) {
            r->flush();
            r->batchTexture = nullptr; // a new texture may take this address
        }
}

} // namespace backend

// --- SDL set-up ---

Result<void> Renderer::Impl::makeSdlRenderer() {
    if (surface) {
        sdl = SDL_CreateSoftwareRenderer(surface);
    } else {
        // The dummy driver of headless runs has no accelerated renderer; asking would only log noise.
        const char* driver = SDL_GetCurrentVideoDriver();
        bool headless = driver && std::string_view(driver) == "dummy";
        Uint32 accel = SDL_RENDERER_ACCELERATED | (flags.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
        sdl = headless ? nullptr : SDL_CreateRenderer(window, -1, accel);
        if (!sdl && headless) {
            sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        } else if (!sdl) {
            logInfo("renderer: no accelerated renderer (", SDL_GetError(), "); using the software renderer");
            sdl = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!sdl) return fail(std::string("cannot create a renderer: ") + SDL_GetError());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(sdl, &info);
    // Read back from SDL instead of inferred from the branch taken, since drawQuad chooses between
    // blitting and batching by it.
    accelerated = (info.flags & SDL_RENDERER_ACCELERATED) != 0;
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    // Assigned only once a renderer exists. The new value makes Texture::prepare() miss its old
    // uploads and upload again.
    id = g_nextId++;
    refreshOutputSize();
    return {};
}

// Discards queued geometry instead of drawing it. The window, surface and clip stack stay, so
// makeSdlRenderer() can follow directly.
void Renderer::Impl::dropSdlRenderer() {
    vertices.clear();
    indices.clear();
    batchTexture = nullptr;
    if (sdl) SDL_DestroyRenderer(sdl); // frees every texture uploaded to it
    sdl = nullptr;
    id = 0;
}

// The SDL renderer goes before the window or surface it draws to, and the event watch is removed
// because it holds `this`. The null checks let it clean up after a creation that stopped halfway.
Renderer::Impl::~Impl() {
    dropSdlRenderer();
    removeLive(this);
    if (window) {
        SDL_DelEventWatch(watchEvents, this);
        SDL_DestroyWindow(window);
        if (--g_videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    if (surface) SDL_FreeSurface(surface);
}

void Renderer::Impl::refreshOutputSize() {
    if (sdl) SDL_GetRendererOutputSize(sdl, &outWidth, &outHeight);
}

// --- creation ---

Renderer::Renderer(Token, std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
Renderer::~Renderer() = default;

Result<std::unique_ptr<Renderer>> Renderer::createWindow(const std::string& title, int width, int height,
                                                         WindowFlags flags) {
    if (width <= 0 || height <= 0) return fail(concat("window size ", width, "x", height, " is not valid"));
    if (g_videoUsers == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return fail(std::string("cannot start video: ") + SDL_GetError());
    // Counted before the window exists. Once impl->window is set, ~Impl gives the count back;
    // until then the failure branch below has to do it.
    ++g_videoUsers;
    auto impl = std::make_unique<Impl>();
    impl->flags = flags;
    Uint32 wf = SDL_WINDOW_SHOWN;
    if (flags.resizable) wf |= SDL_WINDOW_RESIZABLE;
    if (flags.fullscreen) wf |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (flags.highDpi) wf |= SDL_WINDOW_ALLOW_HIGHDPI;
    impl->window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, wf);
    if (!impl->window) {
        // The message is built first, because the clean-up calls after it may change what
        // SDL_GetError returns.
        Result<std::unique_ptr<Renderer>> failed =
            fail(std::string("cannot open a window: ") + SDL_GetError());
        if (--g_videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        impl.reset();
        return failed;
    }
    // From here on a failure just returns: destroying impl removes the registration and the watch,
    // closes the window and lowers the video count.
    if (!addLive(impl.get())) return fail("too many renderers at once");
    SDL_AddEventWatch(watchEvents, impl.get());
    if (auto made = impl->makeSdlRenderer(); !made) return fail(made.error());
    return std::make_unique<Renderer>(Token{}, std::move(impl));
}

Result<std::unique_ptr<Renderer>> Renderer::createOffscreen(int width, int height) {
    if (width <= 0 || height <= 0)
        return fail(concat("offscreen size ", width, "x", height, " is not valid"));
    auto impl = std::make_unique<Impl>();
    // The software renderer draws straight into this surface; it needs no video driver or display.
    // ARGB8888: the format SDL's software blitters are fastest for (blending is two to three times
    // slower into other byte orders).
    impl->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!impl->surface) return fail(std::string("cannot create an offscreen surface: ") + SDL_GetError());
    if (!addLive(impl.get())) return fail("too many renderers at once");
    if (auto made = impl->makeSdlRenderer(); !made) return fail(made.error());
    return std::make_unique<Renderer>(Token{}, std::move(impl));
}

bool Renderer::isOffscreen() const {
    return m_impl->surface != nullptr;
}
bool Renderer::isAccelerated() const {
    return m_impl->accelerated;
}

OutputSize Renderer::windowSize() const {
    if (!m_impl->window) return outputSize();
    OutputSize s;
    SDL_GetWindowSize(m_impl->window, &s.width, &s.height);
    return s;
}

std::uint32_t Renderer::windowId() const {
    return m_impl->window ? SDL_GetWindowID(m_impl->window) : 0;
}

OutputSize Renderer::outputSize() const {
    OutputSize s;
    // Asks SDL each time instead of using outWidth and outHeight, so a window resize shows up
    // between frames too.
    if (m_impl->sdl) SDL_GetRendererOutputSize(m_impl->sdl, &s.width, &s.height);
    return s;
}

void Renderer::setSize(int width, int height) {
    VERIFY(!m_impl->inFrame);
    if (width <= 0 || height <= 0) {
        logWarning("renderer: ignoring size ", width, "x", height);
        return;
    }
    Impl& r = *m_impl;
    if (r.window) {
        SDL_SetWindowSize(r.window, width, height);
        r.refreshOutputSize();
        return;
    }
    // The new surface is made before the old one is given up, so a failed allocation leaves the
    // renderer working at its old size.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        logError("renderer: cannot resize the offscreen surface: ", SDL_GetError());
        return;
    }
    // The SDL renderer draws into the old surface, so it has to go before that surface is freed.
    // The one made below gets a new id, and textures upload to it again.
    r.dropSdlRenderer();
    SDL_FreeSurface(r.surface);
    r.surface = s;
    if (auto made = r.makeSdlRenderer(); !made) logError("renderer: ", made.error());
}

// On failure sdl stays null; the frame, drawing and clipping methods then skip their SDL calls,
// and readPixels() returns an empty image.
Result<void> Renderer::recreate() {
    VERIFY(!m_impl->inFrame);
    m_impl->dropSdlRenderer();
    m_impl->resetPending = false;
    return m_impl->makeSdlRenderer();
}

// --- frame ---

void Renderer::beginFrame(Color clear) {
    Impl& r = *m_impl;
    VERIFY(!r.inFrame);
    // Handled before inFrame is set, because recreate() verifies that no frame is open.
    if (r.resetPending) {
        logInfo("renderer: the device was reset; making a new renderer");
        if (auto made = recreate(); !made) logError("renderer: ", made.error());
    }
    r.inFrame = true;
    r.stats = {};
    if (!r.sdl) return;
    r.refreshOutputSize();
    SDL_RenderSetClipRect(r.sdl, nullptr);
    SDL_Color c = toSdl(clear);
    SDL_SetRenderDrawColor(r.sdl, c.r, c.g, c.b, c.a);
    SDL_RenderClear(r.sdl);
}

void Renderer::endFrame() {
    Impl& r = *m_impl;
    VERIFY(r.inFrame);
    VERIFY(r.clips.empty()); // every pushClip has its popClip
    r.flush();
    // SDL may hold a command queue of its own, which our flush() only adds to; this makes it run.
    if (r.sdl) SDL_RenderFlush(r.sdl);
    r.inFrame = false;
}

void Renderer::present() {
    VERIFY(!m_impl->inFrame);
    if (m_impl->window && m_impl->sdl) SDL_RenderPresent(m_impl->sdl);
}

// --- drawing ---

void Renderer::Impl::flush() {
    // Sends the batch as one call and empties it. The vectors keep their capacity for the next
    // batch, and batchTexture stays, so further draws with the same texture start a new batch
    // without another flush.
    if (indices.empty()) return;
    SDL_Texture* tex = nullptr;
    if (batchTexture) tex = batchTexture->prepare(sdl, id);
    // A texture that cannot be uploaded has already logged why; its quads are left out.
    if (sdl && (tex || !batchTexture)) {
        SDL_RenderGeometry(sdl, tex, vertices.data(), int(vertices.size()), indices.data(),
                           int(indices.size()));
        ++stats.geometryCalls;
        ++totalCalls;
    }
    vertices.clear();
    indices.clear();
}

// The software renderer rasterises geometry pixel by pixel; an upright rectangle goes through its
// blitters instead (several times faster), and an opaque fill needs no blending at all.
void Renderer::Impl::copyRect(RectF dst, Color tint, const Texture* texture, RectF uv) {
    // This draw bypasses the batch, so anything queued earlier has to be drawn first or it would
    // end up on top.
    flush();
    SDL_Color c = toSdl(tint);
    SDL_FRect d{dst.x, dst.y, dst.w, dst.h};
    if (!texture) {
        SDL_SetRenderDrawBlendMode(sdl, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(sdl, c.r, c.g, c.b, c.a);
        SDL_RenderFillRectF(sdl, &d);
        // Untextured batches in flush() blend by the renderer's draw mode, so the mode set in
        // makeSdlRenderer() is put back.
        SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_BLEND);
    } else if (SDL_Texture* tex = texture->prepare(sdl, id)) {
        float w = float(texture->width()), h = float(texture->height());
        // uv counts upward and source rows count downward, so the top row comes from 1 - (uv.y +
        // uv.h). For a 64x64 texture, uv {0, 0.5, 0.5, 0.5} gives src {0, 0, 32, 32}, the
        // upper-left quarter.
        SDL_Rect src{int(std::lround(uv.x * w)), int(std::lround((1 - (uv.y + uv.h)) * h)),
                     int(std::lround(uv.w * w)), int(std::lround(uv.h * h))};
        if (src.w <= 0 || src.h <= 0) return;
        // Colour and alpha modulation stay on the SDL texture between calls, so both are set for
        // each copy, even for a white tint.
        SDL_SetTextureColorMod(tex, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(tex, c.a);
        SDL_RenderCopyF(sdl, tex, &src, &d);
    }
    // A fill or copy counts as one geometry call and one quad, and adds no vertices or indices.
    ++stats.quads;
    ++stats.geometryCalls;
    ++totalCalls;
}

// Projects one corner and the two edges leaving it, then either blits the rectangle through
// copyRect() or appends four vertices and six indices to the batch.
void Renderer::drawQuad(const Mat4& world, RectF local, Color tint, const Texture* texture, RectF uv) {
    Impl& r = *m_impl;
    VERIFY(r.inFrame);
    if (tint.a <= 0 || local.w == 0 || local.h == 0 || !r.sdl) return;
    if (!r.clips.empty() && r.clips.back().empty) return;
    // Corner and edge vectors in world units; an edge-on quad (area well under a pixel) covers nothing.
    Vec2 p = projectPoint(world, {local.x, local.y});
    Vec2 ex{world.m[0][0] * local.w, world.m[0][1] * local.w};
    Vec2 ey{world.m[1][0] * local.h, world.m[1][1] * local.h};
    if (std::fabs(ex.x * ey.y - ex.y * ey.x) < 1e-3f) return;
    // Only a quad whose edges run along the axes in the positive direction can be blitted;
    // rotated, skewed or mirrored ones need vertices. The top edge is flipped to SDL's rows: in an
    // output 600 high, p.y 100 and height 50 give y 450.
    if (!r.accelerated && ex.y == 0 && ey.x == 0 && ex.x > 0 && ey.y > 0)
        return r.copyRect(RectF{p.x, float(r.outHeight) - (p.y + ey.y), ex.x, ey.y}, tint, texture, uv);
    // A batch has one texture, and null counts as one, so switching between plain and textured
    // quads also closes it.
    if (texture != r.batchTexture) {
        r.flush();
        r.batchTexture = texture;
    }
    SDL_Color c = toSdl(tint);
    float h = float(r.outHeight);
    float u0 = uv.x, u1 = uv.x + uv.w;
    // SDL's v runs down from the top row. The full uv {0, 0, 1, 1} gives v 1 at the bottom corners
    // and v 0 at the top.
    float vBottom = 1 - uv.y, vTop = 1 - (uv.y + uv.h);
    // Indices count from the start of the whole batch. The second quad has base 4, so its indices
    // are 4, 5, 7, 5, 6, 7.
    int base = int(r.vertices.size());
    r.vertices.push_back({{p.x, h - p.y}, c, {u0, vBottom}});
    r.vertices.push_back({{p.x + ex.x, h - (p.y + ex.y)}, c, {u1, vBottom}});
    r.vertices.push_back({{p.x + ex.x + ey.x, h - (p.y + ex.y + ey.y)}, c, {u1, vTop}});
    r.vertices.push_back({{p.x + ey.x, h - (p.y + ey.y)}, c, {u0, vTop}});
    // The upper-left to lower-right diagonal, which the software renderer turns into one copy.
    for (int i : {0, 1, 3, 1, 2, 3})
        r.indices.push_back(base + i);
    ++r.stats.quads;
    r.stats.vertices += 4;
    r.stats.indices += 6;
}

// Joins the same batch as drawQuad, but with a colour per vertex and no blit path. Positions and v
// are flipped to SDL's direction here.
void Renderer::drawGeometry(const Texture* texture, std::span<const Vertex> vertices,
                            std::span<const int> indices) {
    Impl& r = *m_impl;
    VERIFY(r.inFrame);
    VERIFY(indices.size() % 3 == 0);
    if (indices.empty() || !r.sdl) return;
    if (!r.clips.empty() && r.clips.back().empty) return;
    if (texture != r.batchTexture) {
        r.flush();
        r.batchTexture = texture;
    }
    float h = float(r.outHeight);
    int base = int(r.vertices.size());
    for (const Vertex& v : vertices)
        r.vertices.push_back({{v.position.x, h - v.position.y}, toSdl(v.color), {v.uv.x, 1 - v.uv.y}});
    for (int i : indices) {
        // Checked against this call's own vertices before base is added, so an index cannot reach
        // into another draw's part of the batch.
        VERIFY(i >= 0 && std::size_t(i) < vertices.size());
        r.indices.push_back(base + i);
    }
    r.stats.vertices += int(vertices.size());
    r.stats.indices += int(indices.size());
}

void Renderer::drawMesh(const Mat4& world, const Mesh& mesh, const Texture* texture) {
    if (mesh.empty()) return;
    // Projected into a scratch copy kept between calls, so steady drawing allocates nothing.
    static thread_local std::vector<Vertex> scratch;
    // The copy leaves the caller's mesh in local space. drawGeometry() copies the vertices into
    // the batch, so the next call may overwrite scratch.
    scratch.assign(mesh.vertices.begin(), mesh.vertices.end());
    projectToWorld(scratch, world);
    drawGeometry(texture, scratch, mesh.indices);
}

// --- clipping ---

void Renderer::Impl::applyClip() {
    // An empty top clip switches SDL's clipping off; nothing is drawn meanwhile, because drawQuad
    // and drawGeometry return early under it.
    if (!sdl) return;
    if (clips.empty() || clips.back().empty)
        SDL_RenderSetClipRect(sdl, nullptr);
    else
        SDL_RenderSetClipRect(sdl, &clips.back().pixels);
}

void Renderer::pushClip(RectF world) {
    Impl& r = *m_impl;
    VERIFY(r.inFrame);
    // What is queued belongs to the clip in force until now, so it is drawn before the clip
    // changes.
    r.flush();
    // Edges rounded to whole pixels, then flipped to SDL's rows.
    int x0 = int(std::lround(world.x)), x1 = int(std::lround(world.x + world.w));
    // Rounding edges, not sizes, makes neighbours meet: a clip ending at 20.8 and one starting
    // there both use column 21. In an output 100 high, world y 10 with height 20 covers rows 70 up
    // to, not including, 90.
    int y0 = r.outHeight - int(std::lround(world.y + world.h)), y1 = r.outHeight - int(std::lround(world.y));
    if (!r.clips.empty()) {
        const SDL_Rect& p = r.clips.back().pixels;
        x0 = std::max(x0, p.x);
        y0 = std::max(y0, p.y);
        x1 = std::min(x1, p.x + p.w);
        y1 = std::min(y1, p.y + p.h);
    }
    Impl::Clip clip;
    clip.pixels = {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
    // Disjoint clips give x1 <= x0 or y1 <= y0. The size is held at zero above, so a negative one
    // does not reach later intersections.
    clip.empty = x1 <= x0 || y1 <= y0 || (!r.clips.empty() && r.clips.back().empty);
    r.clips.push_back(clip);
    r.applyClip();
}

void Renderer::popClip() {
    Impl& r = *m_impl;
    VERIFY(r.inFrame && !r.clips.empty());
    // Drawn before the pop, so that queued geometry is still cut by the clip it was issued under.
    r.flush();
    r.clips.pop_back();
    r.applyClip();
}

int Renderer::clipDepth() const {
    return int(m_impl->clips.size());
}

// --- reading back ---

PixelImage Renderer::readPixels() {
    Impl& r = *m_impl;
    // An open frame may still have queued geometry, so reading waits for endFrame(). For a window,
    // read before present(), as SDL treats the back buffer as invalid afterwards.
    VERIFY(!r.inFrame);
    PixelImage image;
    if (!r.sdl) return image;
    OutputSize size = outputSize();
    image.width = size.width;
    image.height = size.height;
    image.rgba.resize(std::size_t(size.width) * size.height * 4);
    // SDL converts from the target's own format to packed RGBA rows, top first, as PixelImage
    // stores them. A failed read returns an empty image, which writePng() turns into an error.
    if (SDL_RenderReadPixels(r.sdl, nullptr, SDL_PIXELFORMAT_RGBA32, image.rgba.data(), size.width * 4) !=
        0) {
        logError("renderer: cannot read pixels: ", SDL_GetError());
        return {};
    }
    return image;
}

Result<void> Renderer::writePng(const std::string& path) {
    PixelImage image = readPixels();
    if (image.empty()) return fail("no frame to write to " + path);
    return savePng(image, path);
}

const RenderStats& Renderer::frameStats() const {
    return m_impl->stats;
}
std::uint64_t Renderer::totalGeometryCalls() const {
    return m_impl->totalCalls;
}

} // namespace rt
