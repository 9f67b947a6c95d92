/*
 * Feeds raw bytes to the program's readers and, where a bundle or a mesh loads, goes on to use it,
 * so that faults showing only in later use are reached too. Readers that need a file get one from
 * writeInput; the others take the bytes directly as text or as a span. The scratch folder, the log
 * setting and the storage path are static state, set on first use and kept for the life of the
 * process.
 */
#include "tests/fuzz/FuzzEntries.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/records/ActivitySave.h"
#include "core/records/DLC.h"
#include "core/storage/Storage.h"
#include "core/storage/StorageRecords.h"
#include "runtime/archive/Unzip.h"
#include "runtime/archive/ZipDirectory.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/nav/NavMesh.h"
#include "runtime/scene/SceneDocument.h"
#include "settings/config/BookConfig.h"

#include <zip.h>

namespace fs = std::filesystem;

namespace fuzz {

namespace {

// One scratch folder for the process; each input is written to the same file.
const fs::path& scratch() {
    static const fs::path dir = [] {
        std::string pattern = (fs::temp_directory_path() / "tetradio-fuzz-XXXXXX").string();
        // mkdtemp replaces the six X characters in the string itself, so pattern holds the real
        // folder name afterwards.
        if (!mkdtemp(pattern.data())) std::abort();
        return fs::path(pattern);
    }();
    return dir;
}

fs::path writeInput(Bytes bytes, const char* name) {
    fs::path file = scratch() / name;
    // Truncating drops the tail of a longer earlier input; the stream's destructor flushes and
    // closes before the caller opens the path.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return file;
}

std::string_view text(Bytes bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Log lines are the expected outcome of most inputs; printing them would only slow the search.
void quiet() {
    static const bool once = [] {
        rt::setLogToStderr(false);
        return true;
    }();
    (void)once;
}

} // namespace

void zipReader(Bytes bytes) {
    quiet();
    fs::path file = writeInput(bytes, "input.zip");
    if (auto checked = rt::archive::openCheckedZip(file)) zip_discard(*checked);
    rt::archive::UnpackLimits limits;
    // 64 shifted left by 20 is 67,108,864 bytes, or 64 MiB.
    limits.maxTotalBytes = std::uint64_t(64) << 20;
    limits.maxThreads = 2;
    limits.syncToDisk = false;
    fs::path dest = scratch() / "unpacked";
    (void)rt::archive::unpackZip(file, dest, limits);
    std::error_code ec;
    // Clearing the folder lets the next input start without this one's files; the error_code
    // overload reports a failure instead of throwing.
    fs::remove_all(dest, ec);
}

void bundleReader(Bytes bytes) {
    quiet();
    fs::path file = writeInput(bytes, "bundle");
    auto bundle = rt::Bundle::open(file);
    if (!bundle) return;
    for (const std::string& name : (*bundle)->sceneNames())
        (void)(*bundle)->loadScene(name);
    for (const std::string& name : (*bundle)->objectNames())
        (void)(*bundle)->loadObject(name);
    for (const std::string& asset : (*bundle)->manifest().assets)
        (void)(*bundle)->readEntry(asset);
}

void sceneDocument(Bytes bytes) {
    quiet();
    (void)rt::readSceneText(text(bytes), "fuzz.json");
}

void bookConfiguration(Bytes bytes) {
    quiet();
    (void)parseBookConfig(text(bytes), "book.json");
}

void storedRecord(Bytes bytes) {
    quiet();
    static const bool inMemory = [] {
        // A store that cannot be opened keeps records in memory: the same loading, no disk.
        Storage::setDatabasePath("/dev/null/preferences.sqlite");
        return true;
    }();
    (void)inMemory;
    Storage& storage = Storage::Instance();
    storage.SetString("fuzz", text(bytes));
    // The same text is tried as a list and as a single record. Separate try blocks let the second
    // load run after the first is refused; an exception other than StorageError still leaves the
    // function.
    try {
        std::vector<DLC> packages;
        storage.LoadData("fuzz", packages);
    } catch (const StorageError&) {
    }
    try {
        BaseActivitySave save;
        storage.LoadData("fuzz", save);
    } catch (const StorageError&) {
    }
}

void navMesh(Bytes bytes) {
    quiet();
    auto ask = [](const rt::NavMesh& mesh) {
        // Four points give 4 nearest-point queries and 16 path queries, among them paths from a
        // point to itself and to one far away from the others.
        const rt::Vec2 points[] = {{0, 0}, {100, 300}, {900, 300}, {-1e6f, 5e5f}};
        for (rt::Vec2 a : points) {
            (void)mesh.nearestPoint(a);
            for (rt::Vec2 b : points)
                (void)mesh.findPath(a, b);
        }
    };
    if (auto mesh = rt::NavMesh::fromBytes(bytes)) ask(**mesh);
    const std::vector<std::uint8_t> wrapped = rt::NavMesh::wrapTile(bytes);
    if (auto mesh = rt::NavMesh::fromBytes(wrapped)) ask(**mesh);
}

Entry entryNamed(std::string_view name) {
    if (name == "zip") return zipReader;
    if (name == "bundle") return bundleReader;
    if (name == "scene") return sceneDocument;
    if (name == "book") return bookConfiguration;
    if (name == "record") return storedRecord;
    if (name == "navmesh") return navMesh;
    return nullptr;
}

} // namespace fuzz
