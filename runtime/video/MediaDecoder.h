#pragma once
// MediaDecoder: one video file opened, demuxed and decoded on a worker thread of its own. Pictures wait in
// a short queue (a few frames) for the main thread, which takes the one due at its playing time; sound is
// resampled to 16-bit stereo at the audio device's rate and read by the audio thread.
//
//   MediaDecoder d("clip.mp4", 48000);     // starts opening at once
//   d.waitOpened(2.0);                      // or poll state() each frame
//   d.seek(42300);                          // decodes forward from the key frame before 42.3 s
//   if (auto* f = d.frameAt(t, Wait::Yes)) texture.updateYuv(f->y(), ...);
//
// A file that is missing, truncated, not a video or in a codec we lack ends in State::Failed with a
// reason. Destroying the decoder stops and joins the worker at once, whatever it is doing.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace rt {

/// One decoded picture in planar YUV 4:2:0, its time in milliseconds.
class VideoFrame {
public:
    explicit VideoFrame(AVFrame* frame, std::int64_t ms, std::uint64_t serial);
    ~VideoFrame();
    VideoFrame(const VideoFrame&) = delete;
    VideoFrame& operator=(const VideoFrame&) = delete;

    std::int64_t ms() const { return m_ms; }
    std::uint64_t serial() const { return m_serial; }
    const std::uint8_t* plane(int i) const;
    int pitch(int i) const;

private:
    AVFrame* m_frame;
    std::int64_t m_ms;
    std::uint64_t m_serial; // the seek it belongs to
};

enum class Wait { No, Yes };

class MediaDecoder {
public:
    enum class State { Opening, Ready, Failed };

    /// `audioRate` 0 decodes no sound (headless runs, no device).
    MediaDecoder(std::string path, int audioRate);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    const std::string& path() const { return m_path; }
    State state() const;
    /// Blocks until the file is opened or has failed, at most `seconds` of real time; the state then.
    State waitOpened(double seconds);
    /// Why it failed ("no such file", "no video stream", "codec h265 is not available"...).
    std::string error() const;

    // Known once Ready.
    std::int64_t lengthMs() const { return m_lengthMs; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    bool hasAudio() const { return m_hasAudio; }

    /// Drops every queued picture and sample and decodes from the key frame at or before `ms`, keeping
    /// nothing earlier than `ms`. Frames already taken belong to the old position (their serial).
    void seek(std::int64_t ms);
    std::uint64_t serial() const;

    /// The latest queued picture due at `ms` (time at or before `ms`), dropping the ones it passes; null
    /// when none is due yet. With Wait::Yes it first waits (up to a few real seconds) until the worker
    /// has decoded past `ms` or reached the end: the virtual clock's runs get the same frame every time.
    std::shared_ptr<VideoFrame> frameAt(std::int64_t ms, Wait wait);
    /// The worker has read the whole file and no picture is left in the queue.
    bool drained() const;
    /// The worker has read the whole file and every sample has been handed to the device.
    bool soundDrained() const;
    /// Time of the last picture of the file (known once the worker reached the end), else -1.
    std::int64_t lastFrameMs() const;

    /// Audio thread: fills `frames` stereo frames, silence where no sound is decoded yet; returns the
    /// time (ms) of the first sample handed out, -1 when it handed out silence only.
    std::int64_t readAudio(std::int16_t* out, int frames);

    /// Pictures the main thread skipped because a later one was already due (frames dropped).
    std::uint64_t skippedFrames() const;

private:
    struct Impl;
    void run();

    std::string m_path;
    int m_audioRate;
    std::int64_t m_lengthMs = 0;
    int m_width = 0, m_height = 0;
    bool m_hasAudio = false;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    State m_state = State::Opening;
    std::string m_error;
    bool m_quit = false;
    std::atomic<bool> m_abort{false}; // read by the library inside its blocking reads
    bool m_eof = false;
    std::int64_t m_seekTo = -1; // a seek the worker has not started yet
    std::uint64_t m_serial = 0;
    std::int64_t m_lastFrameMs = -1;
    std::deque<std::shared_ptr<VideoFrame>> m_frames;
    std::deque<std::int16_t> m_samples; // interleaved stereo
    double m_samplesMs = -1;            // time of the first queued sample
    std::uint64_t m_skipped = 0;

    std::unique_ptr<Impl> m_impl;
    std::thread m_worker;
};

} // namespace rt
