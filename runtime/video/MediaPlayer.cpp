#include "runtime/video/MediaPlayer.h"
#include "runtime/scene/Fields.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "runtime/base/Log.h"
#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"
#include "runtime/ui/Graphic.h"
#include "runtime/ui/Sprite.h"
#include "runtime/video/MediaDecoder.h"

// Sections: the clock - opening and closing - controls - each frame - sound - registration.

namespace rt {

namespace {
// A virtual-clock run waits this long (real time) for a file to open before it counts as not ready yet.
constexpr double kOpenWaitSeconds = 5.0;
// The device plays a buffer about this long after the fill that wrote it.
constexpr double kDeviceLatencyMs = 1024.0 * 1000.0 / 48000.0;

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
} // namespace

MediaPlayer::MediaPlayer() = default;

MediaPlayer::~MediaPlayer() {
    close();
}

void MediaPlayer::methods(MethodList<MediaPlayer>& m) {
    m("play", &MediaPlayer::play);
    m("pause", &MediaPlayer::pause);
    m("stop", &MediaPlayer::stop);
}

// ---- the clock ----

bool MediaPlayer::virtualClock() const {
    return !Runtime::exists() || Runtime::current().clock().mode() == ClockMode::Virtual;
}

double MediaPlayer::now() const {
    if (!Runtime::exists()) return 0;
    const Clock& c = Runtime::current().clock();
    return c.mode() == ClockMode::Virtual ? c.time() : c.realtime();
}

std::int64_t MediaPlayer::clockMs() const {
    if (!m_playing || m_holdClock) return m_posMs;
    std::int64_t soundMs = m_soundMs.load();
    if (m_voice && soundMs >= 0) {
        // The sound leads: the time of the samples handed out last, less what the device still holds.
        double since = (steadySeconds() - m_soundAt.load()) * 1000.0;
        since = std::min(since, 2 * kDeviceLatencyMs);
        return std::max<std::int64_t>(0, std::int64_t(double(soundMs) - kDeviceLatencyMs + since));
    }
    return m_posMs + std::llround((now() - m_baseClock) * 1000.0);
}

// ---- opening and closing ----

void MediaPlayer::setPath(const std::string& path) {
    close();
    m_path = path;
    m_ended = false;
    m_posMs = 0;
    m_pendingSeek = -1;
    m_shownMs = -1;
    if (isActiveAndEnabled() || Runtime::exists()) open();
}

void MediaPlayer::open() {
    if (m_path.empty() || m_decoder) return;
    int rate = 0;
    if (!virtualClock() && AudioSystem::alive() && AudioSystem::instance().ensureOpen())
        rate = AudioSystem::instance().frequency();
    m_soundRate = rate;
    m_decoder = std::make_unique<MediaDecoder>(m_path, rate);
    m_reported = false;
}

void MediaPlayer::close() {
    stopSound();
    m_decoder.reset(); // joins the worker
    m_ready = false;
    m_playing = false;
    m_holdClock = false;
    m_needFrame = false;
}

bool MediaPlayer::isReady() const {
    if (!m_ready && m_decoder && virtualClock()) {
        // Headless runs: an open file is ready on the first ask, the same way every run.
        if (m_decoder->waitOpened(kOpenWaitSeconds) == MediaDecoder::State::Ready)
            const_cast<MediaPlayer*>(this)->becameReady();
    }
    return m_ready;
}

bool MediaPlayer::hasFailed() const {
    if (!m_decoder || m_ready) return false;
    auto state = virtualClock() ? m_decoder->waitOpened(kOpenWaitSeconds) : m_decoder->state();
    if (state != MediaDecoder::State::Failed) return false;
    const_cast<MediaPlayer*>(this)->reportFailure();
    return true;
}

void MediaPlayer::reportFailure() {
    if (!m_reported) logWarning("video: ", m_path, ": ", m_decoder->error());
    m_reported = true;
}

void MediaPlayer::becameReady() {
    if (m_ready || !m_decoder || m_decoder->state() != MediaDecoder::State::Ready) return;
    m_ready = true;
    if (!m_texture || m_texture->width() != m_decoder->width() || m_texture->height() != m_decoder->height())
        m_texture = Texture::yuv(m_decoder->width(), m_decoder->height(), m_path);
    if (Image* img = projector.get()) img->setSprite(Sprite::fromTexture(m_texture));
    m_needFrame = true;
    if (m_pendingSeek >= 0) {
        std::int64_t ms = m_pendingSeek;
        m_pendingSeek = -1;
        setTimeMs(ms);
    }
    if (m_wantPlay) startRunning();
}

// ---- controls ----

void MediaPlayer::play() {
    m_wantPlay = true;
    if (!isReady()) return;
    startRunning();
}

void MediaPlayer::startRunning() {
    if (m_playing) return;
    if (m_ended) {
        m_ended = false;
        m_posMs = 0;
        m_decoder->seek(0);
        m_needFrame = true;
    }
    m_playing = true;
    m_baseClock = now();
    startSound();
}

void MediaPlayer::pause() {
    m_wantPlay = false;
    if (!m_playing) return;
    m_posMs = clockMs();
    m_playing = false;
    stopSound();
}

void MediaPlayer::stop() {
    m_wantPlay = false;
    m_playing = false;
    m_ended = false;
    m_holdClock = false;
    stopSound();
    m_posMs = 0;
    m_pendingSeek = -1;
    if (m_decoder && m_ready) m_decoder->seek(0);
    m_needFrame = false;
    clearPicture();
}

void MediaPlayer::clearPicture() {
    m_shownMs = -1;
    if (!m_texture) return;
    // Video black into the same texture: whoever shows it (the projector, a VideoSetter) keeps it.
    const int w = m_texture->width(), h = m_texture->height();
    std::vector<std::uint8_t> y(size_t(w) * size_t(h), 16), uv(size_t(w / 2) * size_t(h / 2), 128);
    m_texture->updateYuv(y.data(), w, uv.data(), w / 2, uv.data(), w / 2);
    markChanged();
}

std::int64_t MediaPlayer::lengthMs() const {
    return isReady() ? m_decoder->lengthMs() : 0;
}

std::int64_t MediaPlayer::timeMs() const {
    if (m_ended) return lengthMs();
    return std::clamp<std::int64_t>(clockMs(), 0, std::max<std::int64_t>(0, lengthMs()));
}

void MediaPlayer::setTimeMs(std::int64_t ms) {
    if (!isReady()) {
        m_pendingSeek = std::max<std::int64_t>(0, ms);
        return;
    }
    ms = std::clamp<std::int64_t>(ms, 0, std::max<std::int64_t>(0, lengthMs()));
    bool sound = bool(m_voice);
    stopSound();
    m_decoder->seek(ms);
    m_posMs = ms;
    m_baseClock = now();
    m_ended = false;
    m_needFrame = true;
    m_holdClock = m_playing && !virtualClock();
    if (sound && m_playing) startSound();
}

float MediaPlayer::position() const {
    std::int64_t len = lengthMs();
    return len > 0 ? float(double(timeMs()) / double(len)) : 0.0f;
}

void MediaPlayer::setPosition(float fraction) {
    setTimeMs(std::int64_t(double(std::clamp(fraction, 0.0f, 1.0f)) * double(lengthMs())));
}

void MediaPlayer::setVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 100.0f);
    if (m_voice && AudioSystem::alive()) AudioSystem::instance().setVolume(m_voice, m_volume / 100.0f);
}

std::uint64_t MediaPlayer::droppedFrames() const {
    return m_decoder ? m_decoder->skippedFrames() : 0;
}

// ---- each frame ----

void MediaPlayer::onCreated() {
    open();
    if (m_playOnAwake) play();
}

void MediaPlayer::onDestroyed() {
    close();
}

void MediaPlayer::onUpdate() {
    if (!m_decoder) return;
    if (!m_ready) {
        auto state = virtualClock() ? m_decoder->waitOpened(kOpenWaitSeconds) : m_decoder->state();
        if (state == MediaDecoder::State::Failed) return reportFailure();
        if (state != MediaDecoder::State::Ready) return;
        becameReady();
    }
    if (!m_playing && !m_needFrame) return;
    present(virtualClock());

    // The sound ends before the pictures (or has a gap at the end): time runs on from it on the clock.
    if (m_voice && m_decoder->soundDrained()) stopSound();
    if (m_playing && m_decoder->drained()) {
        std::int64_t last = m_decoder->lastFrameMs();
        std::int64_t t = clockMs();
        // The end is the length, or just after the last picture where the two disagree; a file
        // without a single picture ends at its length too.
        std::int64_t end = last >= 0 ? std::clamp(m_decoder->lengthMs(), last, last + 100) : lengthMs();
        if (t >= end) {
            m_posMs = lengthMs();
            m_playing = false;
            m_wantPlay = false;
            m_ended = true;
            stopSound();
            onEndReached.invoke();
        }
    }
}

void MediaPlayer::present(bool wait) {
    std::int64_t t = m_playing ? clockMs() : m_posMs;
    auto frame = m_decoder->frameAt(t, wait ? Wait::Yes : Wait::No);
    if (!frame || frame->serial() != m_decoder->serial()) return;
    m_texture->updateYuv(frame->plane(0), frame->pitch(0), frame->plane(1), frame->pitch(1), frame->plane(2),
                         frame->pitch(2));
    m_shownMs = frame->ms();
    m_needFrame = false;
    if (m_holdClock) {
        // The picture of the seek is there: the time runs again from it.
        m_holdClock = false;
        m_baseClock = now();
    }
    if (m_voice && m_soundMs.load() >= 0) m_driftMs = clockMs() - frame->ms();
    markChanged();
}

// ---- sound ----

void MediaPlayer::startSound() {
    if (m_voice || !m_decoder || !m_decoder->hasAudio() || m_soundRate <= 0 || !AudioSystem::alive()) return;
    m_soundMs = -1;
    MediaDecoder* decoder = m_decoder.get();
    m_voice = AudioSystem::instance().startStream(
        [this, decoder](std::int16_t* out, int frames) {
            std::int64_t at = decoder->readAudio(out, frames);
            if (at >= 0) {
                m_soundMs = at;
                m_soundAt = steadySeconds();
            }
        },
        m_volume / 100.0f);
}

void MediaPlayer::stopSound() {
    if (m_voice && AudioSystem::alive()) {
        // Our position carries on from the sound's clock.
        if (m_playing) {
            m_posMs = clockMs();
            m_baseClock = now();
        }
        AudioSystem::instance().stop(m_voice);
    }
    m_voice = {};
    m_soundMs = -1;
}

// ---- registration ----

void registerVideoComponents() {
    registerComponent<MediaPlayer>("MediaPlayer");
    registerComponent<VideoPlayer>("VideoPlayer");
}

} // namespace rt
