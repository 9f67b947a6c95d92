#pragma once
// AudioSystem: the one audio device, opened on the first sound that needs it and closed at exit.
// With no device (no driver, no sound card) it logs one line and every sound stays silent; the playing
// state and times of sources run on the frame clock either way, so nothing else notices.
//
// Sources play through voices: a mixer channel for decoded clips, or the single music stream for
// streamed ones. A voice is owned by the source that started it; once another sound takes its channel
// (or the music stream), the old voice no longer answers for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

class AudioClip;

/// Fills `frames` frames of interleaved 16-bit stereo at the device's frequency(); runs on the audio
/// thread, so it must not touch the scene.
using StreamFill = std::function<void(std::int16_t* samples, int frames)>;

struct Voice {
    int channel = -1; // mixer channel, or -1
    bool music = false;
    std::uint64_t serial = 0; // 0: no voice
    bool mixerLoops = false;  // the mixer repeats it by itself
    explicit operator bool() const { return serial != 0; }
};

class AudioSystem {
public:
    static AudioSystem& instance();
    /// False once the instance has been destroyed at exit; objects that outlive it must not reach it.
    static bool alive();
    ~AudioSystem();
    AudioSystem(const AudioSystem&) = delete;
    AudioSystem& operator=(const AudioSystem&) = delete;

    /// Opens the device if it is not open yet. False when there is none; that is logged once, and later
    /// calls do not try again until close().
    bool ensureOpen();
    bool isOpen() const { return m_open; }
    /// Mixing rate of the open device (44.1 or 48 kHz as the device prefers), 0 when closed.
    int frequency() const { return m_frequency; }
    /// SDL's name of the audio driver in use ("dummy" in headless runs), empty when closed.
    std::string driverName() const;
    /// Stops every voice, frees what was decoded for the mixer and closes the device. A later sound
    /// opens it again.
    void close();

    // --- voices (for AudioSource) ---
    /// Starts `clip` at `offsetSeconds`, repeating if `loop`; an empty voice when it cannot sound (no
    /// device, silent clip, undecodable bytes, every channel busy).
    Voice start(AudioClip& clip, double offsetSeconds, bool loop, float volume);
    /// A voice on a mixer channel whose sound `fill` makes as the device asks for it (the sound of a
    /// video). The channel's volume applies as for clips; once stop() returns, `fill` is not called again.
    Voice startStream(StreamFill fill, float volume);
    void stop(Voice& voice);
    void pause(const Voice& voice);
    void resume(const Voice& voice);
    void setVolume(const Voice& voice, float volume);
    /// The voice still has its channel or the music stream and the mixer is playing it (not paused).
    bool isSounding(const Voice& voice) const;

private:
    friend class AudioClip;

    /// Fills `frames` frames of interleaved 16-bit stereo at the device's frequency(); runs on the audio
    /// thread, so it must not touch the scene.
    using StreamFill = std::function<void(std::int16_t* samples, int frames)>;
    AudioSystem() = default;

    bool owns(const Voice& voice) const;
    bool decodeFor(AudioClip& clip);
    void freeClip(AudioClip& clip);
    void freeSubChunk(int channel);

    bool m_open = false;
    bool m_unavailable = false; // tried and failed; not tried again until close()
    int m_frequency = 0;
    int m_frameBytes = 4;
    std::uint64_t m_nextSerial = 1;
    std::vector<std::uint64_t> m_channelSerial;
    std::vector<void*> m_subChunks;     // per channel: a chunk aliasing part of a clip (play from an offset)
    std::vector<AudioClip*> m_subClips; // per channel: the clip that chunk aliases
    std::uint64_t m_musicSerial = 0;
    std::vector<AudioClip*> m_decoded;                  // clips holding mixer data
    std::vector<std::unique_ptr<StreamFill>> m_streams; // per channel: the fill of a stream voice
};

} // namespace rt
