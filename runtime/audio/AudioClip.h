#pragma once
// AudioClip: a sound shared by reference count: its name, its length and the encoded bytes the mixer
// decodes when it first plays it. Length and name are known without an audio device.
//
// Short clips (effects, words) are decoded whole and mixed on channels; long ones (music) are streamed
// from their bytes, one at a time. The split is by length unless set by hand.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "runtime/audio/AudioFormats.h"
#include "runtime/base/Result.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace rt {

class AudioClip {
    struct Token {};

public:
    /// WAV or Ogg bytes. The name is the stem of `path`: "sounds/fx_click.wav" gives "fx_click".
    static Result<std::shared_ptr<AudioClip>> decode(std::vector<std::uint8_t> bytes,
                                                     const std::string& path);
    static Result<std::shared_ptr<AudioClip>> load(const std::string& file);
    /// Silence made in code: it plays through the clock like any clip and makes no sound.
    static std::shared_ptr<AudioClip> silent(std::string name, double seconds);

    /// Clips at least this long are streamed unless setStreamed says otherwise.
    static constexpr double kStreamFromSeconds = 20.0;

    AudioClip(Token, std::string name, AudioInfo info, std::vector<std::uint8_t> bytes);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    const std::string& name() const { return m_name; }
    /// Seconds.
    double length() const { return m_info.seconds; }
    int frequency() const { return m_info.frequency; }
    int channels() const { return m_info.channels; }
    AudioEncoding encoding() const { return m_info.encoding; }
    bool isSilent() const { return m_info.encoding == AudioEncoding::Silent; }

    bool streamed() const { return m_streamed; }
    void setStreamed(bool streamed);

private:
    friend class AudioSystem;

    std::string m_name;
    AudioInfo m_info;
    std::vector<std::uint8_t> m_bytes;
    bool m_streamed = false;
    // Made by the audio system on first play, freed by it when the device closes or by this clip.
    Mix_Chunk* m_chunk = nullptr;
    _Mix_Music* m_music = nullptr;
    bool m_mixerFailed = false; // the mixer refused these bytes once; it is not asked again
};

using AudioClipPtr = std::shared_ptr<AudioClip>;

} // namespace rt
