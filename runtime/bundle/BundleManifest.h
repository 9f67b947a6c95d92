#pragma once
// The manifest of a bundle, its entry "manifest.json":
//
//   { "bundle": "bookmenu", "format": 1,
//     "scenes":  { "BookMenu": "scenes/BookMenu.json" },
//     "objects": { "AudioClipsContainer": "objects/AudioClipsContainer.json" },
//     "assets":  [ "images/logo.png", "sounds/fx_click.wav" ] }
//
// Scenes and named objects map a name to the entry holding its document; assets are entries named by
// the paths scene documents use for them.

#include <map>
#include <string>
#include <vector>

#include "runtime/base/JsonFields.h"
#include "runtime/base/Result.h"

namespace rt {

struct BundleManifest {
    static constexpr int kFormat = 1;
    static constexpr const char* kEntry = "manifest.json";

    std::string name;
    int format = kFormat;
    std::map<std::string, std::string> scenes;
    std::map<std::string, std::string> objects;
    std::vector<std::string> assets;

    Json toJson() const;
    /// Fails with what is wrong ("\"scenes\" must map names to entry names"), without any file name.
    static Result<BundleManifest> fromJson(const Json& json);
};

} // namespace rt
