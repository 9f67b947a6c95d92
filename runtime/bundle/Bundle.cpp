#include "runtime/bundle/Bundle.h"

#include <zip.h>

#include <atomic>
#include <list>
#include <mutex>
#include <optional>
#include <thread>

#include "runtime/archive/ZipDirectory.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/AssetTypes.h"
#include "runtime/render/PictureDecoding.h"
#include "runtime/scene/Instantiate.h"
#include "runtime/scene/SceneDocument.h"
#include "runtime/ui/Sprite.h"

namespace rt {

namespace fs = std::filesystem;

namespace {

// Past this size an entry must not unpack to more than this many bytes per packed byte: an honest
// picture or sound never does, a zip bomb always does.
constexpr std::uint64_t kRatioGraceBytes = std::uint64_t(4) << 20;
constexpr double kMaxRatio = 200.0;

} // namespace

/// One libzip handle. It is used by one thread at a time: the opening worker, then the main thread.
struct Bundle::Archive {
    zip_t* zip = nullptr;

    ~Archive() {
        if (zip) zip_discard(zip);
    }

    bool has(std::string_view entry) const {
        return zip_name_locate(zip, std::string(entry).c_str(), 0) >= 0;
    }

    /// The entry's size unpacked, or nothing when it is not there.
    std::optional<std::uint64_t> sizeOf(std::string_view entry) const {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(zip, std::string(entry).c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return std::nullopt;
        return st.size;
    }

    /// The entry's bytes, or why not (no file name in the message).
    Result<std::vector<std::uint8_t>> read(std::string_view entry) const {
        std::string name(entry);
        zip_int64_t index = zip_name_locate(zip, name.c_str(), 0);
        if (index < 0) return fail("\"" + name + "\" is not in the bundle");
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(zip, zip_uint64_t(index), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
            return fail("\"" + name + "\": " + zip_strerror(zip));
        if (st.size > kMaxEntryBytes) return fail("\"" + name + "\" is too large");
        if ((st.valid & ZIP_STAT_COMP_SIZE) && st.size > kRatioGraceBytes &&
            double(st.size) > kMaxRatio * double(std::max<zip_uint64_t>(st.comp_size, 1)))
            return fail("\"" + name + "\" unpacks to far more than it packs (refused)");
        zip_file_t* file = zip_fopen_index(zip, zip_uint64_t(index), 0);
        if (!file) return fail("\"" + name + "\": " + zip_strerror(zip));
        std::vector<std::uint8_t> bytes(size_t(st.size));
        zip_int64_t got = st.size ? zip_fread(file, bytes.data(), st.size) : 0;
        // Reading on to the end makes libzip compare the checksum.
        std::uint8_t extra;
        zip_int64_t more = got == zip_int64_t(st.size) ? zip_fread(file, &extra, 1) : -1;
        std::string error = got < 0 || more < 0 ? zip_file_strerror(file) : "";
        bool closed = zip_fclose(file) == 0;
        if (got != zip_int64_t(st.size) || more != 0 || !closed)
            return fail("\"" + name + "\" is damaged" + (error.empty() ? "" : " (" + error + ")"));
        return bytes;
    }
};

Result<std::shared_ptr<Bundle>> Bundle::open(const fs::path& file) {
    std::string path = file.string();
    auto broken = [&](const std::string& why) -> Error {
        logWarning("bundle ", path, ": ", why);
        return fail(path + ": " + why);
    };
    std::error_code ec;
    auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) return broken("no such file");
    if (fs::is_directory(status)) return broken("a folder, not a bundle file");

    // The unpacker's rule: local headers that agree with the directory, no name twice, no NUL in a name.
    auto checked = archive::openCheckedZip(file);
    if (!checked) return broken(checked.error());
    auto archive = std::make_unique<Archive>();
    archive->zip = *checked;
    if (!archive->has(BundleManifest::kEntry)) return broken("no manifest.json");
    auto bytes = archive->read(BundleManifest::kEntry);
    if (!bytes) return broken(bytes.error());
    auto json = parseJson(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!json) return broken(std::string("manifest.json: ") + json.error());
    auto manifest = BundleManifest::fromJson(*json);
    if (!manifest) return broken("manifest.json: " + manifest.error());

    // Whatever the manifest promises must be there now, not discovered missing halfway through a switch.
    for (auto& [name, entry] : manifest->scenes)
        if (!archive->has(entry))
            return broken("scene \"" + name + "\": its document \"" + entry + "\" is not in the bundle");
    for (auto& [name, entry] : manifest->objects)
        if (!archive->has(entry))
            return broken("object \"" + name + "\": its document \"" + entry + "\" is not in the bundle");
    for (auto& entry : manifest->assets)
        if (!archive->has(entry)) return broken("asset \"" + entry + "\" is not in the bundle");

    auto bundle =
        std::make_shared<Bundle>(Token{}, std::move(path), std::move(*manifest), std::move(archive));
    // The same file unchanged: same size and time. A package installed again gets new pictures.
    auto size = fs::file_size(file, ec);
    auto time = fs::last_write_time(file, ec);
    if (!ec)
        bundle->m_identity = bundle->m_path + "|" + std::to_string(size) + "|" +
                             std::to_string(time.time_since_epoch().count()) + "|";
    return bundle;
}

Bundle::Bundle(Token, std::string path, BundleManifest manifest, std::unique_ptr<Archive> archive)
    : m_path(std::move(path)), m_manifest(std::move(manifest)), m_archive(std::move(archive)) {}

Bundle::~Bundle() = default;

Error Bundle::failed(const std::string& why) const {
    logWarning("bundle ", m_path, ": ", why);
    return fail(m_path + ": " + why);
}

std::vector<std::string> Bundle::sceneNames() const {
    std::vector<std::string> names;
    for (auto& [name, entry] : m_manifest.scenes)
        names.push_back(name);
    return names;
}

std::vector<std::string> Bundle::objectNames() const {
    std::vector<std::string> names;
    for (auto& [name, entry] : m_manifest.objects)
        names.push_back(name);
    return names;
}

bool Bundle::hasScene(std::string_view name) const {
    return m_manifest.scenes.count(std::string(name)) != 0;
}

bool Bundle::hasObject(std::string_view name) const {
    return m_manifest.objects.count(std::string(name)) != 0;
}

bool Bundle::hasEntry(std::string_view entry) const {
    return m_archive && m_archive->has(entry);
}

Result<std::vector<std::uint8_t>> Bundle::readEntry(std::string_view entry) {
    if (!m_archive) return failed("the bundle was released");
    auto bytes = m_archive->read(entry);
    if (!bytes) return failed(bytes.error());
    return bytes;
}

Result<std::string> Bundle::readDocument(std::string_view entry) {
    auto bytes = readEntry(entry);
    if (!bytes) return fail(bytes.error());
    return std::string(bytes->begin(), bytes->end());
}

namespace {

// Pictures decoded lately, kept for a while after their screen has closed: going from a lesson menu to
// its activities and back reopens the same bundle again and again. Bounded by the pixels it holds.
class RecentPictures {
public:
    static RecentPictures& instance() {
        static RecentPictures r;
        return r;
    }
    std::shared_ptr<Sprite> find(const std::string& key) {
        std::lock_guard lock(m_mutex);
        for (auto it = m_list.begin(); it != m_list.end(); ++it)
            if (it->key == key) {
                m_list.splice(m_list.begin(), m_list, it); // most recent first
                return it->sprite;
            }
        return nullptr;
    }
    void keep(const std::string& key, std::shared_ptr<Sprite> sprite) {
        if (!sprite || !sprite->texture) return;
        size_t bytes = size_t(sprite->texture->width()) * size_t(sprite->texture->height()) * 5;
        if (bytes > kBudget / 4) return;
        std::lock_guard lock(m_mutex);
        m_list.push_front({key, std::move(sprite), bytes});
        m_bytes += bytes;
        while (m_bytes > kBudget && !m_list.empty()) {
            m_bytes -= m_list.back().bytes;
            m_list.pop_back();
        }
    }

private:
    static constexpr size_t kBudget = size_t(48) << 20;
    struct Entry {
        std::string key;
        std::shared_ptr<Sprite> sprite;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::list<Entry> m_list;
    size_t m_bytes = 0;
};

// Encoded picture bytes that picture workers of every bundle may hold at once.
DecodeBudget& encodedPictureBudget() {
    static DecodeBudget budget(std::size_t(64) << 20);
    return budget;
}

// Every ".png" string of the document, walked with a list of its own rather than the call stack.
void collectPictures(const Json& document, std::vector<std::string>& out) {
    std::vector<const Json*> pending{&document};
    while (!pending.empty()) {
        const Json& j = *pending.back();
        pending.pop_back();
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            if (s.size() > 4 && s.ends_with(".png") && std::find(out.begin(), out.end(), s) == out.end())
                out.push_back(s);
        } else if (j.is_structured()) {
            for (auto it = j.rbegin(); it != j.rend(); ++it) // in document order
                pending.push_back(&*it);
        }
    }
}
} // namespace

// The pictures a document names are most of the time it takes to read a screen: they are decoded side
// by side, as sprites (what images take), before the document is read and finds them in the cache.
std::vector<std::shared_ptr<void>> Bundle::predecodePictures(const Json& document) {
    std::vector<std::string> named, paths;
    collectPictures(document, named);
    std::vector<std::shared_ptr<void>> kept;
    for (auto& p : named) {
        auto it = m_cache.find({typeid(Sprite), p});
        if ((it != m_cache.end() && !it->second.expired()) || !hasEntry(p)) continue;
        if (auto recent = recentSprite(p))
            kept.push_back(std::move(recent));
        else
            paths.push_back(p);
    }
    const AssetType* decoder = AssetTypes::instance().find(typeid(Sprite));
    if (paths.size() < 2 || !decoder) return kept;
    // Each worker reads the picture it takes next (one at a time: the archive has one handle), so the
    // encoded bytes held at once are those being decoded, not the whole screen's. Those bytes come from
    // a budget of their own (an entry may be hundreds of megabytes, and there is a worker per core), the
    // decoded pixels from the decoding budget; a worker takes the first before the second, never the
    // other way round, so neither waits on the other for good.
    std::mutex reading;
    std::vector<std::shared_ptr<void>> made(paths.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next++) < paths.size();) {
            std::optional<std::uint64_t> size;
            {
                std::lock_guard lock(reading);
                size = m_archive->sizeOf(paths[i]);
            }
            if (!size || *size > kMaxEntryBytes) continue; // left to the normal read, which says why
            auto held = encodedPictureBudget().acquire(size_t(*size));
            std::vector<std::uint8_t> bytes;
            {
                std::lock_guard lock(reading);
                if (auto b = m_archive->read(paths[i])) bytes = std::move(*b);
            }
            if (!bytes.empty())
                if (auto r = decoder->decode(std::move(bytes), paths[i])) made[i] = std::move(*r);
        }
    };
    const size_t workers = std::min<size_t>(paths.size(), std::max(1u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (size_t w = 1; w < workers; ++w)
        pool.emplace_back([&] {
            work();
            endDecoderThread();
        });
    work();
    for (auto& t : pool)
        t.join();
    // A picture that failed is left to the normal read, which reports it.
    for (size_t i = 0; i < paths.size(); ++i)
        if (made[i]) {
            keepSprite(paths[i], made[i]);
            kept.push_back(std::move(made[i]));
        }
    return kept;
}

std::shared_ptr<void> Bundle::recentSprite(const std::string& path) {
    if (m_identity.empty()) return nullptr;
    std::shared_ptr<void> recent = RecentPictures::instance().find(m_identity + path);
    if (recent) m_cache[{typeid(Sprite), path}] = recent;
    return recent;
}

void Bundle::keepSprite(const std::string& path, const std::shared_ptr<void>& sprite) {
    m_cache[{typeid(Sprite), path}] = sprite;
    if (!m_identity.empty())
        RecentPictures::instance().keep(m_identity + path, std::static_pointer_cast<Sprite>(sprite));
}

Result<std::unique_ptr<Scene>> Bundle::loadScene(std::string_view name) {
    if (!m_archive) return failed("the bundle was released");
    auto it = m_manifest.scenes.find(std::string(name));
    if (it == m_manifest.scenes.end()) return failed("no scene named \"" + std::string(name) + "\"");
    auto text = readDocument(it->second);
    if (!text) return fail(text.error());
    std::string label = m_path + ":" + it->second;
    auto json = parseJson(*text);
    if (!json) return failed(it->second + ": " + json.error());
    if (!json->is_object()) return failed(it->second + ": a scene document must be a JSON object");
    auto pictures = predecodePictures(*json); // held until the scene holds them itself
    // The manifest's name is the one screens are switched by.
    auto scene = readScene(*json, label, this, it->first);
    if (!scene) {
        logWarning("bundle ", scene.error());
        return fail(scene.error());
    }
    return scene;
}

Result<std::unique_ptr<Node>> Bundle::loadObject(std::string_view name) {
    if (!m_archive) return failed("the bundle was released");
    auto it = m_manifest.objects.find(std::string(name));
    if (it == m_manifest.objects.end()) return failed("no object named \"" + std::string(name) + "\"");
    auto text = readDocument(it->second);
    if (!text) return fail(text.error());
    auto json = parseJson(*text);
    if (!json) return failed(it->second + ": " + json.error());
    if (!json->is_object()) return failed(it->second + ": an object document must be one node");
    // Read as the one template of a scene document: templates are detached and never live.
    Json document = Json::object();
    document["name"] = it->first;
    document["templates"] = Json::array();
    document["templates"].push_back(std::move(*json)); // moved: a list built from braces would copy it
    auto scene = readScene(document, m_path + ":" + it->second, this);
    if (!scene) {
        logWarning("bundle ", scene.error());
        return fail(scene.error());
    }
    return cloneTree(*(*scene)->templates().front());
}

std::shared_ptr<void> Bundle::load(std::type_index type, const std::string& path, std::string& error) {
    auto key = std::make_pair(type, path);
    if (auto it = m_cache.find(key); it != m_cache.end()) {
        if (auto alive = it->second.lock()) return alive;
    }
    const bool sprite = type == std::type_index(typeid(Sprite));
    if (sprite)
        if (auto recent = recentSprite(path)) return recent;
    const AssetType* decoder = AssetTypes::instance().find(type);
    if (!decoder) {
        error = std::string("no decoder for assets of type ") + type.name();
        return nullptr;
    }
    if (!m_archive) {
        error = "the bundle was released";
        return nullptr;
    }
    auto bytes = m_archive->read(path);
    if (!bytes) {
        error = bytes.error();
        return nullptr;
    }
    auto made = decoder->decode(std::move(*bytes), path);
    if (!made) {
        error = "cannot decode as " + decoder->name + ": " + made.error();
        return nullptr;
    }
    if (sprite)
        keepSprite(path, *made);
    else
        m_cache[key] = *made;
    return std::move(*made);
}

int Bundle::liveAssetCount() const {
    int n = 0;
    for (auto& [key, weak] : m_cache)
        n += weak.expired() ? 0 : 1;
    return n;
}

void Bundle::release() {
    m_archive.reset();
    m_cache.clear();
}

} // namespace rt
