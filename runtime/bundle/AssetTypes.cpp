/*
 * Maps a C++ type to a display name and a decoder that builds a shared object from an entry's
 * bytes. The constructor fills the table, and registerAssetType adds to it through the same add.
 * Each typed lambda passes through eraseDecoder, which hides its result behind shared_ptr<void>,
 * so a caller must cast back to the very type it looked up. Bundle::load calls find, then runs the
 * decoder it gets.
 */
#include "runtime/bundle/AssetTypes.h"

#include <filesystem>

#include "runtime/anim/AnimatorController.h"
#include "runtime/audio/AudioClip.h"
#include "runtime/nav/NavMesh.h"
#include "runtime/render/Texture.h"
#include "runtime/text/Font.h"
#include "runtime/ui/Sprite.h"

namespace rt {

// Built on the first call, so a type registered during static initialisation still finds the
// standard ones already in place.
AssetTypes& AssetTypes::instance() {
    static AssetTypes types;
    return types;
}

AssetTypes::AssetTypes() {
    // Pictures keep their alpha, so images that are hit only where they are drawn can use them.
    using Bytes = std::vector<std::uint8_t>;
    add(typeid(Texture), {"texture", detail::eraseDecoder<Texture>([](Bytes bytes, const std::string& path) {
                              return Texture::decode(bytes, KeepAlpha::Yes, path);
                          })});
    // A sprite is the whole picture; borders for sliced drawing are set where the sprite is used.
    add(typeid(Sprite),
        {"sprite", detail::eraseDecoder<Sprite>(
                       [](Bytes bytes, const std::string& path) -> Result<std::shared_ptr<Sprite>> {
                           // Bundle::predecodePictures runs this decoder on several threads at
                           // once, so it must not change shared state without a lock.
                           auto texture = Texture::decode(bytes, KeepAlpha::Yes, path);
                           if (!texture) return fail(texture.error());
                           auto sprite = Sprite::fromTexture(std::move(texture.value()));
                           // The name drops folders and extension: "icons/star.png" gives "star".
                           sprite->name = std::filesystem::path(path).stem().string();
                           return sprite;
                       })});
    add(typeid(FontFace), {"font", detail::eraseDecoder<FontFace>([](Bytes bytes, const std::string& path) {
                               return FontFace::fromBytes(std::move(bytes), path);
                           })});
    add(typeid(AudioClip),
        {"audio clip", detail::eraseDecoder<AudioClip>([](Bytes bytes, const std::string& path) {
             return AudioClip::decode(std::move(bytes), path);
         })});
    add(typeid(AnimatorController),
        {"animator controller",
         detail::eraseDecoder<AnimatorController>([](Bytes bytes, const std::string& path) {
             // The view points into `bytes`, which is gone once the decoder returns, so the
             // controller must not keep it.
             return AnimatorController::parse(
                 std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), path);
         })});
    add(typeid(NavMesh),
        {"navigation mesh", detail::eraseDecoder<NavMesh>(
                                [](Bytes bytes, const std::string&) { return NavMesh::fromBytes(bytes); })});
    add(typeid(std::string), {"text", detail::eraseDecoder<std::string>([](Bytes bytes, const std::string&) {
                                  return Result<std::shared_ptr<std::string>>(
                                      std::make_shared<std::string>(bytes.begin(), bytes.end()));
                              })});
}

void AssetTypes::add(std::type_index type, AssetType entry) {
    m_types.insert_or_assign(type, std::move(entry));
}

// Null for an unregistered type. The pointer survives later additions, but registering the same
// type again overwrites the entry it points to.
const AssetType* AssetTypes::find(std::type_index type) const {
    auto it = m_types.find(type);
    return it == m_types.end() ? nullptr : &it->second;
}

} // namespace rt
