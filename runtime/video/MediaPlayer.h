#pragma once
// MediaPlayer: plays a video file into an Image (the projector), with its sound through the audio
// device. Decoding runs on a worker thread (MediaDecoder); this component presents on the main thread,
// following the runtime's clock: the real clock in a window (the sound's clock when there is sound), the
// virtual clock in headless runs, where each frame waits for its picture so every run shows the same.
//
//   player.setPath(dataDir + "/L4/Video4.mp4");
//   player.play();                         // starts once the file is open (isReady)
//   player.setTimeMs(42300);               // seeks: the next picture shown is the one at 42.3 s
//   player.onEndReached.add([&] { ... }, this);
//
// A file that cannot be played leaves isReady false for good and logs one line naming it and why.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "runtime/audio/AudioSystem.h"
#include "runtime/render/Texture.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/TypeRegistry.h"
#include "runtime/ui/Image.h"
#include "runtime/ui/UiEvent.h"

namespace rt {

class MediaDecoder;

class MediaPlayer : public Component {
public:
    MediaPlayer();
    ~MediaPlayer() override;

    /// Where the pictures go; its sprite is replaced by the video's texture once the file is open.
    Ref<Image> projector;
    /// Called once each time playback reaches the end of the file.
    UiEvent<> onEndReached;

    const std::string& path() const { return m_path; }
    /// Opens another file (closing the one before); not ready until it is open. Empty closes.
    void setPath(const std::string& path);

    /// Starts, or continues after pause; from the start after stop or the end. Before the file is open it
    /// starts as soon as it is.
    void play();
    /// Keeps the place and the picture.
    void pause();
    /// Back to the start, the picture cleared to black.
    void stop();

    /// The file is open and can play.
    bool isReady() const;
    /// The file cannot be played (missing, broken, no decoder); it stays so until another path.
    bool hasFailed() const;
    bool isPlaying() const { return m_playing; }
    std::int64_t lengthMs() const;
    std::int64_t timeMs() const;
    /// Seeks (clamped to the length).
    void setTimeMs(std::int64_t ms);
    /// time / length, 0 when the length is unknown.
    float position() const;
    void setPosition(float fraction);
    /// 0..100; 0 is silent.
    float volume() const { return m_volume; }
    void setVolume(float volume);

    /// The picture's texture (black until the first frame), null before the file is open.
    const std::shared_ptr<Texture>& texture() const { return m_texture; }
    /// Time of the picture on screen, -1 before the first.
    std::int64_t shownFrameMs() const { return m_shownMs; }
    /// Pictures skipped because a later one was already due.
    std::uint64_t droppedFrames() const;
    /// Sound clock minus picture time in ms, while both run (0 otherwise).
    std::int64_t lastDriftMs() const { return m_driftMs; }

    template <class V>
    void fields(V& v) {
        v("path", m_path);
        v("projector", projector);
        v("volume", m_volume);
        v("playOnAwake", m_playOnAwake);
        v("onEndReached", onEndReached);
    }
    static void methods(MethodList<MediaPlayer>& m);

protected:
    void onCreated() override;
    void onUpdate() override;
    void onDestroyed() override;

private:
    bool virtualClock() const;
    double now() const;
    /// The playing time from the clock or the sound, without side effects.
    std::int64_t clockMs() const;
    void open();
    void close();
    void becameReady();
    /// One log line naming the file and why it cannot play.
    void reportFailure();
    void startRunning();
    void startSound();
    void stopSound();
    void present(bool wait);
    void clearPicture();

    std::string m_path;
    float m_volume = 100;
    bool m_playOnAwake = false;

    std::unique_ptr<MediaDecoder> m_decoder;
    std::shared_ptr<Texture> m_texture;
    bool m_ready = false;
    bool m_reported = false;
    bool m_wantPlay = false;
    bool m_playing = false;
    bool m_ended = false;
    bool m_needFrame = false; // a seek or an open: show the picture at m_posMs even when paused
    bool m_holdClock = false; // real clock after a seek: time stands until its picture is there
    std::int64_t m_pendingSeek = -1;
    std::int64_t m_posMs = 0; // the time at m_baseClock while playing, the time otherwise
    double m_baseClock = 0;
    std::int64_t m_shownMs = -1;
    std::int64_t m_driftMs = 0;

    Voice m_voice;
    // Written by the audio thread: the time of the sound last handed to the device and when.
    std::atomic<std::int64_t> m_soundMs{-1};
    std::atomic<double> m_soundAt{0};
    int m_soundRate = 0;
};

/// The simpler player of ready-made clips: prepared, texture, play, playing, time in seconds.
class VideoPlayer : public MediaPlayer {
public:
    bool isPrepared() const { return isReady(); }
    double time() const { return double(timeMs()) / 1000.0; }
};

/// Registers MediaPlayer and VideoPlayer for scene documents.
void registerVideoComponents();

} // namespace rt
