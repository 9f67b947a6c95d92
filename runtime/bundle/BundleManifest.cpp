/*
 * Turns a manifest into JSON and back. Reading stops at the first fault and returns its message,
 * so a caller gets a whole manifest or none. The bundle name and format are required, while
 * scenes, objects and assets may be absent and then stay empty. Whether the named entries exist is
 * not checked here; Bundle::open does that next.
 */
#include "runtime/bundle/BundleManifest.h"

namespace rt {

namespace {
// A missing key counts as success, but a null value is refused because it is not an object. On
// false, `out` may already hold earlier pairs, which is harmless because fromJson then drops the
// whole manifest.
bool readNameMap(const Json& json, const char* key, std::map<std::string, std::string>& out) {
    auto it = json.find(key);
    if (it == json.end()) return true;
    if (!it->is_object()) return false;
    for (auto& [name, entry] : it->items()) {
        if (name.empty() || !entry.is_string() || entry.get<std::string>().empty()) return false;
        out.emplace(name, entry.get<std::string>());
    }
    return true;
}
} // namespace

Json BundleManifest::toJson() const {
    Json j = Json::object();
    j["bundle"] = name;
    j["format"] = format;
    // Starting from an empty object writes a manifest without scenes as {}, which readNameMap
    // accepts.
    j["scenes"] = Json::object();
    for (auto& [k, v] : scenes)
        j["scenes"][k] = v;
    j["objects"] = Json::object();
    for (auto& [k, v] : objects)
        j["objects"][k] = v;
    j["assets"] = assets;
    return j;
}

Result<BundleManifest> BundleManifest::fromJson(const Json& json) {
    if (!json.is_object()) return fail("the manifest must be a JSON object");
    BundleManifest m;
    auto name = json.find("bundle");
    if (name == json.end() || !name->is_string() || name->get<std::string>().empty())
        return fail("the manifest has no \"bundle\" name");
    m.name = name->get<std::string>();
    auto format = json.find("format");
    if (format == json.end() || !format->is_number_integer())
        return fail("the manifest has no \"format\" number");
    m.format = format->get<int>();
    if (m.format < 1) return fail("the manifest's format " + std::to_string(m.format) + " is not valid");
    // A format equal to kFormat or lower, down to 1, is read; a newer one gets its own message.
    if (m.format > kFormat)
        return fail("the bundle has format " + std::to_string(m.format) + "; this build reads up to " +
                    std::to_string(kFormat));
    if (!readNameMap(json, "scenes", m.scenes)) return fail("\"scenes\" must map names to entry names");
    if (!readNameMap(json, "objects", m.objects)) return fail("\"objects\" must map names to entry names");
    if (auto it = json.find("assets"); it != json.end()) {
        if (!it->is_array()) return fail("\"assets\" must be a list of entry names");
        for (auto& a : *it) {
            if (!a.is_string() || a.get<std::string>().empty())
                return fail("\"assets\" must be a list of entry names");
            // Order and repeats are kept as listed.
            m.assets.push_back(a.get<std::string>());
        }
    }
    return m;
}

} // namespace rt
