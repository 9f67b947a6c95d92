#pragma once
// Sprite: a picture for images: a texture, the part of it used, and nine-patch borders.

#include <memory>
#include <string>

#include "runtime/base/Result.h"
#include "runtime/render/ImageGeometry.h"
#include "runtime/render/Texture.h"

namespace rt {

struct Sprite {
    std::shared_ptr<Texture> texture;
    SpriteFrame frame;
    std::string name;

    /// The whole texture, borders in pixels (left, bottom, right, top) for sliced drawing.
    static std::shared_ptr<Sprite> fromTexture(std::shared_ptr<Texture> texture, float left = 0,
                                               float bottom = 0, float right = 0, float top = 0);
    /// A picture file; its alpha is kept so images with an alpha hit threshold can use it.
    static Result<std::shared_ptr<Sprite>> load(const std::string& path);
    bool hasBorder() const {
        return frame.borderLeft > 0 || frame.borderRight > 0 || frame.borderTop > 0 || frame.borderBottom > 0;
    }
};

using SpritePtr = std::shared_ptr<Sprite>;

} // namespace rt
