#pragma once
// The asset types a bundle can decode, each from an entry's bytes and its path inside the bundle.
// Textures (Texture), sprites (Sprite, the whole picture), fonts (FontFace), sound clips (AudioClip),
// animator controllers, navigation meshes (NavMesh) and plain text (std::string) are there from the
// start; other folders add theirs:
//
//   registerAssetType<Atlas>("atlas", [](std::vector<std::uint8_t> bytes, const std::string& path)
//                                         -> Result<std::shared_ptr<Atlas>> { ... });
//
// Main thread only, like everything that builds scenes.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "runtime/base/Result.h"

namespace rt {

using AnyAssetDecoder =
    std::function<Result<std::shared_ptr<void>>(std::vector<std::uint8_t> bytes, const std::string& path)>;

struct AssetType {
    std::string name; // for messages: "texture", "audio clip"
    AnyAssetDecoder decode;
};

class AssetTypes {
public:
    /// The registry, with the standard types in it.
    static AssetTypes& instance();

    /// A later registration of the same type replaces the earlier one.
    void add(std::type_index type, AssetType entry);
    const AssetType* find(std::type_index type) const;

private:
    AssetTypes();
    std::unordered_map<std::type_index, AssetType> m_types;
};

namespace detail {
template <class T, class Decoder>
AnyAssetDecoder eraseDecoder(Decoder decoder) {
    return [decoder = std::move(decoder)](std::vector<std::uint8_t> bytes,
                                          const std::string& path) -> Result<std::shared_ptr<void>> {
        Result<std::shared_ptr<T>> made = decoder(std::move(bytes), path);
        if (!made) return fail(made.error());
        return std::shared_ptr<void>(std::move(made.value()));
    };
}
} // namespace detail

/// `decoder(std::vector<std::uint8_t> bytes, const std::string& path)` returns Result<std::shared_ptr<T>>.
template <class T, class Decoder>
void registerAssetType(std::string name, Decoder decoder) {
    AssetTypes::instance().add(typeid(T),
                               AssetType{std::move(name), detail::eraseDecoder<T>(std::move(decoder))});
}

} // namespace rt
