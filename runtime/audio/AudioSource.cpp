#include "runtime/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "runtime/scene/Fields.h"
#include "runtime/scene/Runtime.h"

namespace rt {

namespace {
// Frame times are sums of steps; a clip that ends "at" a frame must not run one frame long.
constexpr double kEpsilon = 1e-6;
const std::string kNoName;
} // namespace

AudioSource::~AudioSource() {
    // A scene torn down after the audio system (a static runtime at exit) has no voice left to stop.
    if (m_voice && AudioSystem::alive()) AudioSystem::instance().stop(m_voice);
}

void AudioSource::methods(MethodList<AudioSource>& m) {
    m("play", &AudioSource::play);
    m("pause", &AudioSource::pause);
    m("resume", &AudioSource::resume);
    m("stop", &AudioSource::stop);
}

void AudioSource::setClip(Asset<AudioClip> clip) {
    stop();
    m_clip = std::move(clip);
}

void AudioSource::setClip(std::shared_ptr<AudioClip> clip) {
    std::string path = clip ? clip->name() : std::string();
    setClip(Asset<AudioClip>{std::move(path), std::move(clip)});
}

const std::string& AudioSource::clipName() const {
    return m_clip ? m_clip->name() : kNoName;
}

void AudioSource::setVolume(float volume) {
    m_volume = std::clamp(volume, 0.0f, 1.0f);
    AudioSystem::instance().setVolume(m_voice, m_volume);
}

void AudioSource::setLoop(bool loop) {
    if (m_loop == loop) return;
    m_loop = loop;
    // The mixer's own repeat no longer matches; sound the rest from here as the new mode says.
    if (m_state == State::Playing) setTime(time());
}

double AudioSource::now() const {
    return Runtime::exists() ? Runtime::current().clock().time() : 0.0;
}

double AudioSource::elapsed() const {
    return m_state == State::Playing ? m_offset + (now() - m_startClock) : m_offset;
}

double AudioSource::time() const {
    double t = elapsed(), len = length();
    if (m_state != State::Playing || len <= 0) return std::clamp(t, 0.0, std::max(len, 0.0));
    if (m_loop) return std::fmod(t, len);
    return std::min(t, len);
}

void AudioSource::startVoice(double offset) {
    AudioSystem::instance().stop(m_voice);
    if (m_clip)
        m_voice =
            AudioSystem::instance().start(*m_clip.get(), offset, m_loop, std::clamp(m_volume, 0.0f, 1.0f));
}

void AudioSource::play() {
    if (!m_clip || !isActiveAndEnabled()) return;
    if (m_state == State::Paused) return resume();
    m_offset = m_state == State::Playing ? 0.0 : std::clamp(m_offset, 0.0, length());
    if (m_offset >= length() - kEpsilon) m_offset = 0;
    m_state = State::Playing;
    m_startClock = now();
    startVoice(m_offset);
}

void AudioSource::pause() {
    if (m_state != State::Playing) return;
    m_offset = time();
    m_state = State::Paused;
    AudioSystem::instance().pause(m_voice);
}

void AudioSource::resume() {
    if (m_state != State::Paused || !isActiveAndEnabled()) return;
    m_state = State::Playing;
    m_startClock = now();
    // The paused voice goes on where the mixer left it; if another sound took its channel meanwhile,
    // a new voice starts at the kept place.
    AudioSystem::instance().resume(m_voice);
    if (!AudioSystem::instance().isSounding(m_voice)) startVoice(m_offset);
}

void AudioSource::stop() {
    m_state = State::Stopped;
    m_offset = 0;
    AudioSystem::instance().stop(m_voice);
}

void AudioSource::setTime(double seconds) {
    double t = std::clamp(std::isfinite(seconds) ? seconds : 0.0, 0.0, length());
    m_offset = t;
    if (m_state != State::Playing) return;
    m_startClock = now();
    startVoice(t);
}

bool AudioSource::isAudible() const {
    return m_state == State::Playing && AudioSystem::instance().isSounding(m_voice);
}

void AudioSource::onActivated() {
    if (m_playOnAwake) play();
}

void AudioSource::onUpdate() {
    if (m_state != State::Playing) return;
    double len = length(), t = elapsed();
    if (t < len - kEpsilon) return;
    if (!m_loop || len <= kEpsilon) return stop();
    // Wrapped: keep counting from the new lap. A voice that began part-way played only to the clip's end,
    // so the whole clip starts again, repeating in the mixer from now on (a fraction of a frame late).
    m_offset = std::fmod(t, len);
    if (m_offset > len - kEpsilon) m_offset = 0;
    m_startClock = now();
    if (!m_voice.mixerLoops) startVoice(0);
}

void AudioSource::onDeactivated() {
    stop();
}

void registerAudioComponents() {
    registerComponent<AudioSource>("AudioSource");
}

} // namespace rt
