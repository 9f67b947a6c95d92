#pragma once
// BundleWriter: makes a bundle file for the packer. Scenes go to "scenes/<name>.json", named objects to
// "objects/<name>.json", assets to the path scene documents name them by.
//
// The output is reproducible: entries are written in name order with a fixed time stamp and fixed
// attributes, so the same input gives the same bytes. Pictures and compressed sound (PNG, JPEG, OGG
// and the like) are stored as they are; JSON, WAV and text are deflated.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include "runtime/base/JsonFields.h"
#include "runtime/base/Result.h"
#include "runtime/bundle/BundleManifest.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Scene.h"

namespace rt {

class BundleWriter {
public:
    /// `name` is the manifest's bundle name ("bookmenu").
    explicit BundleWriter(std::string name);

    /// A scene document (SceneDocument.h's format); its "name" becomes `name`.
    Result<void> addScene(const std::string& name, Json document);
    /// The document of a scene built in code, under the scene's name.
    Result<void> addScene(const Scene& scene);
    /// A named object: one node in the scene-document node format.
    Result<void> addObject(const std::string& name, Json node);
    Result<void> addObject(const std::string& name, const Node& node);
    /// An asset under `path`, from bytes or from a file read when the bundle is written.
    Result<void> addAsset(const std::string& path, std::vector<std::uint8_t> bytes);
    Result<void> addAssetFile(const std::string& path, const std::filesystem::path& file);

    /// Writes the bundle: to a temporary file beside `file`, renamed over it once complete, so a reader
    /// never sees half a bundle. Missing parent folders are made.
    Result<void> write(const std::filesystem::path& file) const;

    /// The manifest as write() will store it.
    BundleManifest manifest() const;

private:
    using Source = std::variant<std::string, std::filesystem::path>; // bytes, or a file to read
    Result<void> addEntry(const std::string& entry, Source source);

    std::string m_name;
    std::map<std::string, std::string> m_scenes, m_objects;
    std::vector<std::string> m_assets;
    std::map<std::string, Source> m_entries; // every entry but the manifest, by name
};

} // namespace rt
