#pragma once
// Renderer: draws textured quads and meshes through their world matrices, to a window or to an
// offscreen software surface (headless runs, screenshots, tests). Both backends take one path:
// everything becomes SDL_RenderGeometry calls, and consecutive draws with the same texture and clip
// are merged into one call.
//
// World units are output pixels with the origin at the lower left, y up; the renderer flips them to
// SDL's rows. Blending is straight (non-premultiplied) alpha everywhere.
//
// Sections: creation, frame, drawing, clipping, reading back, statistics.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "runtime/base/Math.h"
#include "runtime/base/Rect.h"
#include "runtime/base/Result.h"
#include "runtime/render/Geometry.h"
#include "runtime/render/PixelImage.h"

namespace rt {

class Texture;

struct WindowFlags {
    bool resizable = false;
    bool fullscreen = false;
    bool highDpi = false;
    bool vsync = true;
};

struct OutputSize {
    int width = 0, height = 0;
    bool operator==(const OutputSize&) const = default;
};

/// Counts of one frame (since beginFrame); geometryCalls is the number of SDL_RenderGeometry calls.
struct RenderStats {
    int geometryCalls = 0;
    int quads = 0;
    int vertices = 0;
    int indices = 0;
};

class Renderer {
    struct Token {};

public:
    // --- creation ---
    /// A window with an accelerated renderer where one exists, the software renderer otherwise.
    static Result<std::unique_ptr<Renderer>> createWindow(const std::string& title, int width, int height,
                                                          WindowFlags flags = {});
    /// A software renderer on a surface of its own; needs no display.
    static Result<std::unique_ptr<Renderer>> createOffscreen(int width, int height);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    bool isOffscreen() const;
    bool isAccelerated() const;
    /// Drawable size in pixels (the world extent of a screen canvas). Follows window resizes.
    OutputSize outputSize() const;
    /// The window's size in screen coordinates, which pointer events use; differs from outputSize on
    /// high-density displays. The output size for the offscreen backend.
    OutputSize windowSize() const;
    /// SDL's id of the window, to match window events; 0 offscreen.
    std::uint32_t windowId() const;
    /// Resizes the window (or the offscreen surface, which loses its contents).
    void setSize(int width, int height);
    /// Drops the SDL renderer and makes a new one (after a lost device); textures upload again.
    Result<void> recreate();

    // --- frame ---
    void beginFrame(Color clear);
    /// Draws what is queued; the frame can then be read back or presented.
    void endFrame();
    /// Shows the frame in the window; nothing for the offscreen backend.
    void present();

    // --- drawing ---
    /// The rectangle `local` of a node's local space through its world matrix, textured with `uv` of
    /// `texture` (y up) or plain when texture is null, coloured by `tint`.
    void drawQuad(const Mat4& world, RectF local, Color tint, const Texture* texture,
                  RectF uv = {0, 0, 1, 1});
    /// Triangles with vertices already in world units.
    void drawGeometry(const Texture* texture, std::span<const Vertex> vertices, std::span<const int> indices);
    /// A local-space mesh through a world matrix.
    void drawMesh(const Mat4& world, const Mesh& mesh, const Texture* texture);

    // --- clipping (world units; each push intersects with the clip before it) ---
    void pushClip(RectF world);
    void popClip();
    int clipDepth() const;

    // --- reading back ---
    /// The current frame (call after endFrame).
    PixelImage readPixels();
    Result<void> writePng(const std::string& path);

    // --- statistics ---
    const RenderStats& frameStats() const;
    /// SDL_RenderGeometry calls since creation.
    std::uint64_t totalGeometryCalls() const;

    struct Impl;
    Renderer(Token, std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> m_impl;
};

} // namespace rt
