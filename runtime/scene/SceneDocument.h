#pragma once
// Scene documents: JSON trees of nodes with their components and templates.
//
//   { "name": "BookMenu",
//     "roots": [ { "id": 1, "name": "Canvas", "active": true,
//                  "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                  "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [100, 40],
//                  "components": [ { "type": "Image", "id": 2, "enabled": true, "fields": { ... } } ],
//                  "children": [ ... ] } ],
//     "templates": [ ...nodes... ] }
//
// Everything but "name" is optional. A reference field holds the id of a node or component of the same
// document; an asset field holds a path inside the bundle.

#include <memory>
#include <string>
#include <string_view>

#include "runtime/base/JsonFields.h"
#include "runtime/base/Result.h"
#include "runtime/scene/Scene.h"

namespace rt {

class AssetSource;

/// Builds a scene (not yet live) from a document. An unknown component type, a field of the wrong type or
/// a dangling reference fails with the document's name and the node's path. A non-empty `sceneName`
/// names the scene in place of the document's "name".
Result<std::unique_ptr<Scene>> readScene(const Json& document, std::string_view documentName,
                                         AssetSource* assets = nullptr, std::string_view sceneName = {});
Result<std::unique_ptr<Scene>> readSceneText(std::string_view text, std::string_view documentName,
                                             AssetSource* assets = nullptr);

/// The document of a scene; ids are given to every node and component in tree order.
Json writeScene(const Scene& scene);

} // namespace rt
