#pragma once
// Bundle: one content file (no extension, e.g. "Assets/bookmenu"): a zip archive of a manifest, scene
// documents, object documents (one node tree each, such as a collection of sound clips) and assets.
//
// Opening reads the central directory and the manifest and checks that every entry the manifest names
// is there; BundleOpen does that on a worker thread. Scenes and objects are read on the main thread
// when asked for, and the assets they name decode on demand. Decoded assets are shared: the bundle
// keeps a weak reference to each, so an asset decodes once while anything still uses it. Releasing the
// bundle closes its file and drops its cache but never touches an asset: a scene on screen keeps its
// pictures and sounds for as long as it holds them.
//
// Every failure (a file that is not a zip or is cut short, no manifest, a malformed manifest, a missing
// or broken document) is a Result error naming the bundle's path and the reason, and is also logged as
// one line.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "runtime/base/Result.h"
#include "runtime/bundle/BundleManifest.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/Scene.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

class Bundle final : public AssetSource {
    struct Token {};

public:
    /// Entries larger than this are refused (a lying or hostile archive must not exhaust memory).
    static constexpr std::uint64_t kMaxEntryBytes = std::uint64_t(512) << 20;

    /// Opens the bundle file at once (tools, tests; BundleOpen for the frame loop). Any thread.
    static Result<std::shared_ptr<Bundle>> open(const std::filesystem::path& file);

    struct Archive;
    Bundle(Token, std::string path, BundleManifest manifest, std::unique_ptr<Archive> archive);
    ~Bundle() override;
    Bundle(const Bundle&) = delete;
    Bundle& operator=(const Bundle&) = delete;

    /// The manifest's bundle name ("bookmenu").
    const std::string& name() const { return m_manifest.name; }
    /// The file it was opened from, as given.
    const std::string& path() const { return m_path; }
    const BundleManifest& manifest() const { return m_manifest; }
    std::vector<std::string> sceneNames() const;
    std::vector<std::string> objectNames() const;
    bool hasScene(std::string_view name) const;
    bool hasObject(std::string_view name) const;

    /// The scene, built but not live (hand it to Runtime::loadScene); its assets come from this bundle.
    Result<std::unique_ptr<Scene>> loadScene(std::string_view name);
    /// The named object: a detached node tree with its assets; nothing in it has run any moment.
    Result<std::unique_ptr<Node>> loadObject(std::string_view name);
    /// One asset, shared with every scene of this bundle that uses it.
    template <class T>
    Result<std::shared_ptr<T>> loadAsset(const std::string& path) {
        std::string error;
        auto any = load(typeid(T), path, error);
        if (!any) return failed(path + ": " + error);
        return std::static_pointer_cast<T>(std::move(any));
    }
    /// The bytes of any entry.
    Result<std::vector<std::uint8_t>> readEntry(std::string_view entry);
    bool hasEntry(std::string_view entry) const;

    /// Closes the file and drops the cache. Assets already handed out stay valid; later loads fail.
    void release();
    bool isReleased() const { return m_archive == nullptr; }

    /// Assets decoded by this bundle that something still holds.
    int liveAssetCount() const;

    // AssetSource
    std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) override;

private:
    Result<std::string> readDocument(std::string_view entry);
    std::vector<std::shared_ptr<void>> predecodePictures(const Json& document);
    /// A sprite this file gave before and that is still decoded; it joins the cache.
    std::shared_ptr<void> recentSprite(const std::string& path);
    /// A sprite just decoded: cached, and kept for later openings of the same file.
    void keepSprite(const std::string& path, const std::shared_ptr<void>& sprite);
    Error failed(const std::string& why) const;

    std::string m_path;
    std::string m_identity; // path, size and time of the file, for pictures kept after it closed
    BundleManifest m_manifest;
    std::unique_ptr<Archive> m_archive;
    std::map<std::pair<std::type_index, std::string>, std::weak_ptr<void>> m_cache;
};

using BundlePtr = std::shared_ptr<Bundle>;

} // namespace rt
