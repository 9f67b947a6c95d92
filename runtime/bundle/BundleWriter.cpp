/*
 * Collects scene documents, object documents and assets as named entries, then packs them with a
 * generated manifest into one zip archive. The add calls check a name or path, derive the entry
 * name and go through addEntry(), whose map refuses a second entry of the same name; an add that
 * fails leaves the writer as it was. Nothing touches the disk until write(), which merges the
 * manifest with the entries in name order, lets libzip build a partial file and renames that into
 * place. Assets given as files are held only as paths, so those files must stay there until
 * write() returns.
 */
#include "runtime/bundle/BundleWriter.h"

#include <algorithm>
#include <cctype>
#include <system_error>

#include <zip.h>

#include "runtime/scene/Instantiate.h"
#include "runtime/scene/SceneDocument.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

constexpr const char* kScenesFolder = "scenes/";
constexpr const char* kObjectsFolder = "objects/";
// 1980-01-01 00:00:00, the first moment a zip time stamp can hold; written as DOS time directly so the
// bytes do not depend on the machine's time zone.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;
// Unix mode in octal: a regular file its owner can write and everyone can read. write() shifts it
// into the upper 16 bits of the external attributes, so 0x81A4 becomes 0x81A40000.
constexpr zip_uint32_t kFileMode = 0100644;

// Searching backwards from position 0 can match only at the very start, so the rest of the string
// is not scanned.
bool startsWith(const std::string& s, const char* prefix) {
    return s.rfind(prefix, 0) == 0;
}

/// Already compressed: deflating again costs time and saves nothing.
bool storeAsIs(const std::string& entry) {
    std::string ext = fs::path(entry).extension().string();
    // Lowered so that "Logo.PNG" matches ".png"; the unsigned char keeps tolower's argument in
    // range for bytes above 0x7f.
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    static const char* const kStored[] = {".png",  ".jpg", ".jpeg", ".webp", ".gif", ".ogg", ".oga",
                                          ".opus", ".mp3", ".m4a",  ".mp4",  ".zip", ".gz"};
    return std::any_of(std::begin(kStored), std::end(kStored), [&](const char* e) { return ext == e; });
}

/// A name for a scene or object: anything printable without path separators.
Result<void> checkName(const std::string& what, const std::string& name) {
    if (name.empty()) return fail(what + " name is empty");
    // Bytes from 0x80 up pass, so UTF-8 names are accepted.
    for (unsigned char c : name)
        if (c < 0x20 || c == '/' || c == '\\' || c == 0x7f)
            return fail(what + " \"" + name + "\": names cannot hold separators or control characters");
    return {};
}

/// A relative path of plain segments, the same for every zip reader.
Result<void> checkEntryPath(const std::string& path) {
    auto bad = [&](const char* why) { return fail("asset path \"" + path + "\": " + why); };
    if (path.empty()) return fail("asset path is empty");
    // A zip header holds the length of an entry name in 16 bits.
    if (path.size() > 0xffff) return bad("too long");
    for (unsigned char c : path)
        if (c < 0x20 || c == '\\' || c == 0x7f)
            return bad("back-slashes and control characters are not allowed");
    if (path.front() == '/') return bad("must be relative");
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: "images/" has size 7, and the pass
    // starting at 7 finds an empty segment. For "images/logo.png", size 15, start becomes 16 and
    // the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string segment = path.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..")
            return bad("empty, \".\" or \"..\" segment");
        start = end + 1;
    }
    // The manifest is not in m_entries, so addEntry() could not notice an asset taking its name.
    if (path == BundleManifest::kEntry || startsWith(path, kScenesFolder) || startsWith(path, kObjectsFolder))
        return bad("reserved for the bundle's own documents");
    return {};
}

} // namespace

BundleWriter::BundleWriter(std::string name) : m_name(std::move(name)) {}

Result<void> BundleWriter::addEntry(const std::string& entry, Source source) {
    if (!m_entries.emplace(entry, std::move(source)).second) return fail("\"" + entry + "\" was added twice");
    return {};
}

Result<void> BundleWriter::addScene(const std::string& name, Json document) {
    if (auto ok = checkName("scene", name); !ok) return ok;
    if (!document.is_object()) return fail("scene \"" + name + "\": the document must be a JSON object");
    if (m_scenes.count(name)) return fail("scene \"" + name + "\" was added twice");
    document["name"] = name;
    std::string entry = kScenesFolder + name + ".json";
    if (auto ok = addEntry(entry, document.dump()); !ok) return ok;
    // Recorded only once the entry is accepted, so the manifest never lists a scene that has no
    // entry.
    m_scenes.emplace(name, entry);
    return {};
}

Result<void> BundleWriter::addScene(const Scene& scene) {
    return addScene(scene.name(), writeScene(scene));
}

Result<void> BundleWriter::addObject(const std::string& name, Json node) {
    if (auto ok = checkName("object", name); !ok) return ok;
    if (!node.is_object()) return fail("object \"" + name + "\": the document must be one node");
    if (m_objects.count(name)) return fail("object \"" + name + "\" was added twice");
    std::string entry = kObjectsFolder + name + ".json";
    if (auto ok = addEntry(entry, node.dump()); !ok) return ok;
    m_objects.emplace(name, entry);
    return {};
}

Result<void> BundleWriter::addObject(const std::string& name, const Node& node) {
    // The node format is written for scenes; a scene holding a copy of the node gives it.
    Scene holder(name);
    // The holder takes over the root it is given, so it gets a clone and the caller's node stays
    // where it is.
    holder.adoptRoot(cloneTree(node));
    Json document = writeScene(holder);
    return addObject(name, std::move(document["roots"][0]));
}

Result<void> BundleWriter::addAsset(const std::string& path, std::vector<std::uint8_t> bytes) {
    if (auto ok = checkEntryPath(path); !ok) return ok;
    if (auto ok = addEntry(path, std::string(bytes.begin(), bytes.end())); !ok) return ok;
    m_assets.push_back(path);
    return {};
}

// Checks that the file exists now but stores only its path; a relative one is resolved against the
// working directory at the time of write().
Result<void> BundleWriter::addAssetFile(const std::string& path, const fs::path& file) {
    if (auto ok = checkEntryPath(path); !ok) return ok;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec))
        return fail("asset \"" + path + "\": " + file.string() + " is not a file");
    if (auto ok = addEntry(path, file); !ok) return ok;
    m_assets.push_back(path);
    return {};
}

BundleManifest BundleWriter::manifest() const {
    BundleManifest m;
    m.name = m_name;
    m.scenes = m_scenes;
    m.objects = m_objects;
    m.assets = m_assets;
    // The maps are sorted already; sorting the assets too keeps the order of the add calls out of
    // the output.
    std::sort(m.assets.begin(), m.assets.end());
    return m;
}

Result<void> BundleWriter::write(const fs::path& file) const {
    if (auto ok = checkName("bundle", m_name); !ok) return ok;
    std::string target = file.string();
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    if (ec) return fail(target + ": cannot make its folder: " + ec.message());
    // A file may have vanished since addAssetFile(); finding out here fails before any partial
    // file is made.
    for (auto& [entry, source] : m_entries) {
        if (auto* path = std::get_if<fs::path>(&source); path && !fs::is_regular_file(*path, ec))
            return fail(target + ": asset \"" + entry + "\": " + path->string() + " is gone");
    }

    std::string partial = target + ".partial";
    int code = 0;
    // Truncating discards a partial file left behind by an interrupted run.
    zip_t* za = zip_open(partial.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        return fail(target + ": cannot write: " + why);
    }
    // For failures while the archive is still open: drops it without writing and removes the
    // partial file. A failed zip_close() also leaves the archive open, so it ends here too.
    auto broken = [&](const std::string& why) {
        zip_discard(za);
        fs::remove(partial, ec);
        return fail(target + ": " + why);
    };

    // Buffers must live until zip_close, which is when libzip reads them.
    const std::string manifestText = manifest().toJson().dump(2) + "\n";
    // Points at the sources instead of copying them. The manifest falls into its sorted place, for
    // example after "images/logo.png" and before "scenes/BookMenu.json".
    std::map<std::string, const Source*> order;
    Source manifestSource = manifestText;
    order.emplace(BundleManifest::kEntry, &manifestSource);
    for (auto& [entry, source] : m_entries)
        order.emplace(entry, &source);

    for (auto& [entry, source] : order) {
        zip_source_t* src = nullptr;
        if (auto* bytes = std::get_if<std::string>(source))
            src = zip_source_buffer(za, bytes->data(), bytes->size(), 0);
        else
            src = zip_source_file(za, std::get<fs::path>(*source).c_str(), 0, -1);
        if (!src) return broken("\"" + entry + "\": " + zip_strerror(za));
        zip_int64_t index = zip_file_add(za, entry.c_str(), src, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // libzip takes over the source only when the add succeeds; until then it must be freed
            // here.
            zip_source_free(src);
            return broken("\"" + entry + "\": " + zip_strerror(za));
        }
        auto i = zip_uint64_t(index);
        if (zip_set_file_compression(za, i, storeAsIs(entry) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9) != 0 ||
            zip_file_set_dostime(za, i, kDosTime, kDosDate, 0) != 0 ||
            zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, kFileMode << 16) != 0)
            return broken("\"" + entry + "\": " + zip_strerror(za));
    }
    // Reading, compressing and writing all happen in this call, so an unreadable asset or a full
    // disk shows up here.
    if (zip_close(za) != 0) return broken(std::string("cannot write: ") + zip_strerror(za));
    fs::rename(partial, file, ec);
    // The archive handle is gone after a successful close, so broken() must not be used from here
    // on.
    if (ec) {
        fs::remove(partial, ec);
        return fail(target + ": cannot put the bundle in place: " + ec.message());
    }
    return {};
}

} // namespace rt
