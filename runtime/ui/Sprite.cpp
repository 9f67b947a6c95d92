/*
 * Builds sprites from a texture in memory or from a picture file. load() reads the texture, passes
 * it to fromTexture() without borders, and replaces the name with the file's stem, so
 * "art/panel.png" becomes "panel".
 */
#include "runtime/ui/Sprite.h"

#include <filesystem>

namespace rt {

std::shared_ptr<Sprite> Sprite::fromTexture(std::shared_ptr<Texture> texture, float left, float bottom,
                                            float right, float top) {
    auto s = std::make_shared<Sprite>();
    // Size and name are read before the texture is moved away below; without a texture they keep
    // their defaults.
    if (texture) {
        s->frame.pixelSize = {float(texture->width()), float(texture->height())};
        s->name = texture->name();
    }
    s->frame.borderLeft = left;
    s->frame.borderBottom = bottom;
    s->frame.borderRight = right;
    s->frame.borderTop = top;
    s->texture = std::move(texture);
    return s;
}

Result<std::shared_ptr<Sprite>> Sprite::load(const std::string& path) {
    auto texture = Texture::load(path, KeepAlpha::Yes);
    if (!texture) return fail(texture.error());
    auto s = fromTexture(std::move(texture.value()));
    s->name = std::filesystem::path(path).stem().string();
    return s;
}

} // namespace rt
