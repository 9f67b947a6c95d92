#pragma once
// Asset<T>: a field holding a shared asset (texture, clip, font) and the path inside its bundle that names
// it. Component headers include this, not Fields.h, so they stay free of the JSON library.

#include <memory>
#include <string>
#include <typeindex>

namespace rt {

/// A shared asset and the path it was loaded from. Copies share the asset.
template <class T>
struct Asset {
    std::string path;
    std::shared_ptr<T> value;

    T* get() const { return value.get(); }
    T* operator->() const { return value.get(); }
    explicit operator bool() const { return value != nullptr; }
    bool operator==(const Asset& o) const { return value == o.value && path == o.path; }
};

/// Where the assets of a document come from (a bundle, a folder).
class AssetSource {
public:
    virtual ~AssetSource() = default;
    /// The asset at `path` as type `type`, or nullptr with `error` set.
    virtual std::shared_ptr<void> load(std::type_index type, const std::string& path, std::string& error) = 0;
};

} // namespace rt
