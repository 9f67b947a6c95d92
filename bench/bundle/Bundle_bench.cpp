// Bundles against bare libzip loops doing the same work in the same process: opening (directory and
// manifest), loading a lesson-sized scene with its pictures and sounds decoded, and writing the bundle.
// The ratio is what our checks, the scene reading and the asset cache cost over the reads and decodes
// themselves.
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <zip.h>

#include "runtime/audio/AudioClip.h"
#include "runtime/base/Log.h"
#include "runtime/bundle/Bundle.h"
#include "runtime/bundle/BundleWriter.h"
#include "runtime/render/PixelImage.h"
#include "runtime/render/Texture.h"
#include "runtime/scene/Fields.h"

namespace fs = std::filesystem;

namespace {

// A bundle with one scene of 40 tiles is generated once in a temporary folder, and each pair of
// benchmarks then does one job on it: first through Bundle or BundleWriter, then through plain
// libzip calls. This component is what the scene's nodes carry, and its two asset fields tie each
// node to a picture and a sound. Lesson keeps the writer, the raw asset bytes and the scene text,
// so both writers pack the same contents. Any benchmark may run first, since lesson() builds
// everything on first use and registers the component before a scene is read.
class Tile : public rt::Component {
public:
    rt::Asset<rt::Texture> image;
    rt::Asset<rt::AudioClip> sound;
    template <class V>
    void fields(V& v) {
        // These names must match the keys under "fields" in the JSON that Lesson builds.
        v("image", image);
        v("sound", sound);
    }
};

constexpr int kTiles = 40;

// Gives an empty vector when the file cannot be opened.
std::vector<std::uint8_t> readAll(const fs::path& p) {
    FILE* f = std::fopen(p.c_str(), "rb");
    std::vector<std::uint8_t> out;
    if (!f) return out;
    std::uint8_t buf[65536];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Builds a mono 16-bit PCM file in memory. Half a second at 22050 Hz is 11025 frames, so 22050
// bytes of samples follow the 44-byte header.
std::vector<std::uint8_t> wav(double seconds, int rate) {
    uint32_t frames = uint32_t(seconds * rate), data = frames * 2;
    std::vector<std::uint8_t> out;
    // Appends the low n bytes of v, lowest first, as WAV requires: 0x1234 with n = 2 becomes 34
    // 12.
    auto le = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(std::uint8_t(t[i]));
    };
    // The RIFF size leaves out the first eight bytes of the file, hence 36 + data. The comma
    // operator runs these calls from left to right, so the header fields land in order.
    tag("RIFF"), le(36 + data, 4), tag("WAVE"), tag("fmt "), le(16, 4), le(1, 2), le(1, 2),
        le(uint32_t(rate), 4);
    le(uint32_t(rate * 2), 4), le(2, 2), le(16, 2), tag("data"), le(data, 4);
    std::mt19937 gen(3);
    // Low-level noise from 0 to 4095. The generator is seeded anew on each call, so equal
    // arguments give equal bytes.
    for (uint32_t i = 0; i < frames; ++i)
        le(gen() & 0x0fff, 2);
    return out;
}

// A lesson screen: 40 tiles, each with a 256 x 256 picture and a half-second sound.
struct Lesson {
    fs::path dir, file;
    // Kept after the first write because WriteBundle_Ours writes the same contents again.
    rt::BundleWriter writer{"lesson"};
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> assets;
    std::string sceneText;

    Lesson() {
        rt::setLogToStderr(false);
        // The name must equal the "type" written into each node below.
        rt::registerComponent<Tile>("BenchTile");
        std::string pattern = (fs::temp_directory_path() / "tetradio-bundle-bench-XXXXXX").string();
        dir = mkdtemp(pattern.data());
        file = dir / "lesson";
        rt::Json roots = rt::Json::array();
        std::mt19937 gen(11);
        for (int i = 0; i < kTiles; ++i) {
            rt::PixelImage img;
            img.width = img.height = 256;
            img.rgba.resize(256 * 256 * 4);
            // A row is 1024 bytes, so p / 1024 is the row number: a vertical gradient, shifted by
            // 7 for each tile, with noise in the low three bits and opaque alpha. Row 2 of tile 1
            // starts from 9 and ends up between 8 and 15.
            for (size_t p = 0; p < img.rgba.size(); ++p)
                img.rgba[p] = p % 4 == 3 ? 255 : std::uint8_t((p / 1024 + i * 7) ^ (gen() & 7));
            // Every tile overwrites this one file, so its bytes are read back before the next
            // picture is saved.
            auto png = dir / "tile.png";
            if (!rt::savePng(img, png.string())) std::abort();
            std::string image = "images/tile" + std::to_string(i) + ".png";
            std::string sound = "sounds/fx_tile" + std::to_string(i) + ".wav";
            assets.emplace_back(image, readAll(png));
            assets.emplace_back(sound, wav(0.5, 22050));
            // One node with one component. The bare loading loop indexes this same shape by hand,
            // so the two must change together.
            roots.push_back({{"name", "Tile" + std::to_string(i)},
                             {"components",
                              {{{"type", "BenchTile"}, {"fields", {{"image", image}, {"sound", sound}}}}}}});
        }
        rt::Json doc = {{"roots", roots}};
        sceneText = doc.dump();
        if (!writer.addScene("Lesson", doc)) std::abort();
        for (auto& [path, bytes] : assets)
            if (!writer.addAsset(path, bytes)) std::abort();
        if (!writer.write(file)) std::abort();
    }
    ~Lesson() { fs::remove_all(dir); }
};

Lesson& lesson() {
    static Lesson l;
    return l;
}

// The name must be an entry of the archive. The size from zip_stat is the uncompressed one, so the
// vector is sized once and filled by a single read.
std::vector<std::uint8_t> readEntry(zip_t* za, const std::string& name) {
    zip_stat_t st;
    zip_stat(za, name.c_str(), 0, &st);
    std::vector<std::uint8_t> out(st.size);
    zip_file_t* f = zip_fopen(za, name.c_str(), 0);
    zip_fread(f, out.data(), out.size());
    zip_fclose(f);
    return out;
}

void OpenBundle_Ours(benchmark::State& state) {
    auto& l = lesson();
    for (auto _ : state) {
        auto b = rt::Bundle::open(l.file);
        if (!b) std::abort();
        benchmark::DoNotOptimize(b.value().get());
    }
}
BENCHMARK(OpenBundle_Ours)->Unit(benchmark::kMicrosecond);

void OpenBundle_BareLibzip(benchmark::State& state) {
    auto& l = lesson();
    for (auto _ : state) {
        zip_t* za = zip_open(l.file.c_str(), ZIP_RDONLY, nullptr);
        auto bytes = readEntry(za, "manifest.json");
        auto json = rt::Json::parse(bytes.begin(), bytes.end());
        benchmark::DoNotOptimize(json);
        zip_discard(za);
    }
}
BENCHMARK(OpenBundle_BareLibzip)->Unit(benchmark::kMicrosecond);

// Opening the bundle is part of the time here and in the bare loop, so the cost of loading alone
// is this result less that of the matching open benchmark.
void LoadScene_Ours(benchmark::State& state) {
    auto& l = lesson();
    for (auto _ : state) {
        auto b = rt::Bundle::open(l.file);
        auto scene = b.value()->loadScene("Lesson");
        if (!scene) std::abort();
        benchmark::DoNotOptimize(scene.value().get());
    }
}
BENCHMARK(LoadScene_Ours)->Unit(benchmark::kMillisecond);

void LoadScene_BareLibzipDecode(benchmark::State& state) {
    auto& l = lesson();
    for (auto _ : state) {
        zip_t* za = zip_open(l.file.c_str(), ZIP_RDONLY, nullptr);
        auto doc = readEntry(za, "scenes/Lesson.json");
        auto json = rt::Json::parse(doc.begin(), doc.end());
        // Keeps all the textures and clips alive together until the iteration ends, as a loaded
        // scene would. Pointers to void let both kinds share one list and still be destroyed
        // correctly.
        std::vector<std::shared_ptr<void>> keep;
        for (auto& root : json["roots"]) {
            auto& f = root["components"][0]["fields"];
            std::string image = f["image"], sound = f["sound"];
            keep.push_back(rt::Texture::decode(readEntry(za, image), rt::KeepAlpha::Yes, image).value());
            keep.push_back(rt::AudioClip::decode(readEntry(za, sound), sound).value());
        }
        benchmark::DoNotOptimize(keep.data());
        zip_discard(za);
    }
}
BENCHMARK(LoadScene_BareLibzipDecode)->Unit(benchmark::kMillisecond);

// Each iteration writes to the same path inside the lesson's folder, which goes away with it at
// exit.
void WriteBundle_Ours(benchmark::State& state) {
    auto& l = lesson();
    for (auto _ : state)
        if (!l.writer.write(l.dir / "out")) std::abort();
}
BENCHMARK(WriteBundle_Ours)->Unit(benchmark::kMillisecond);

// Same entries, libzip's defaults (deflate everything, the current time).
void WriteBundle_BareLibzip(benchmark::State& state) {
    auto& l = lesson();
    // Made once before the loop, so its serialising is not timed. libzip borrows this string, as
    // it does the scene text and the assets, so they must all outlive zip_close.
    std::string manifest = l.writer.manifest().toJson().dump(2);
    for (auto _ : state) {
        // Truncating matters from the second iteration on: without it the old entries would remain
        // and adding the same names again would fail.
        zip_t* za = zip_open((l.dir / "out-bare").c_str(), ZIP_CREATE | ZIP_TRUNCATE, nullptr);
        zip_file_add(za, "manifest.json", zip_source_buffer(za, manifest.data(), manifest.size(), 0), 0);
        zip_file_add(za, "scenes/Lesson.json",
                     zip_source_buffer(za, l.sceneText.data(), l.sceneText.size(), 0), 0);
        for (auto& [path, bytes] : l.assets)
            zip_file_add(za, path.c_str(), zip_source_buffer(za, bytes.data(), bytes.size(), 0), 0);
        // Adding entries only records them; the compressing and writing happen in this call, so it
        // belongs inside the timed loop.
        if (zip_close(za) != 0) std::abort();
    }
}
BENCHMARK(WriteBundle_BareLibzip)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
