#pragma once
// Private to rt_render: what textures need to know about the renderers alive in this process.

#include <cstdint>

namespace rt {
class Texture;
}

namespace rt::backend {

/// True while the renderer incarnation with this id exists (its SDL textures are valid).
bool rendererAlive(std::uint64_t id);
/// Every renderer draws what it has queued with this texture before the texture goes away.
void flushUsesOf(const Texture* texture);

} // namespace rt::backend
