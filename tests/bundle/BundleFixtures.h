#pragma once
// Shared by the bundle tests: component types that use assets, pictures and zips made on the spot, and
// a frame pump that waits for work on other threads.

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "runtime/audio/AudioClip.h"
#include "runtime/render/Texture.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"

namespace test {

/// A picture, and the name of a bundle object that holds its sounds.
class Picture : public rt::Component {
public:
    rt::Asset<rt::Texture> image;
    std::string sounds;
    template <class V>
    void fields(V& v) {
        v("image", image);
        v("sounds", sounds);
    }
};

/// A collection of sound clips, as stored in a bundle object.
class SoundList : public rt::Component {
public:
    std::vector<rt::Asset<rt::AudioClip>> clips;
    template <class V>
    void fields(V& v) {
        v("clips", clips);
    }
};

/// An asset type of the tests' own, counting its decodes.
struct Tally {
    std::string text;
};
extern std::atomic<int> g_tallyDecodes;

class TallyUser : public rt::Component {
public:
    rt::Asset<Tally> tally;
    template <class V>
    void fields(V& v) {
        v("tally", tally);
    }
};

/// Registers the types above (and the audio components) once.
void registerBundleTestTypes();

/// A w x h PNG of one colour.
std::vector<std::uint8_t> makePng(int w, int h, std::array<std::uint8_t, 4> rgba);
std::vector<std::uint8_t> bytesOf(const std::string& s);

/// A zip with these entries in this order, all deflated unless `stored`.
void writeZip(const std::filesystem::path& path,
              const std::vector<std::pair<std::string, std::string>>& entries, bool stored = false);

/// Frames until `done` holds, sleeping a millisecond between frames; at most `realSeconds` of wall time.
bool pumpUntil(rt::Runtime& runtime, const std::function<bool()>& done, double realSeconds = 10);

} // namespace test
