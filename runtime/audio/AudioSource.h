#pragma once
// AudioSource: plays a clip from a node. Playing state and time follow the runtime's frame clock, so
// a headless run on the virtual clock reports exact, repeatable times; the mixer makes the sound when
// there is a device (AudioSystem). A 2 s clip reports time 1.0 after a second of frames and stops at
// its end unless it loops.
//
// play() starts from the beginning, or continues a paused source; pause() keeps the place; stop()
// goes back to the start. A disabled source (or one whose node is inactive) is silent and stopped.

#include <memory>

#include "runtime/audio/AudioClip.h"
#include "runtime/audio/AudioSystem.h"
#include "runtime/scene/Asset.h"
#include "runtime/scene/Component.h"
#include "runtime/scene/Node.h"
#include "runtime/scene/TypeRegistry.h"

namespace rt {

class AudioSource : public Component {
public:
    AudioSource() = default;
    ~AudioSource() override;

    const Asset<AudioClip>& clip() const { return m_clip; }
    /// A new clip stops the source.
    void setClip(Asset<AudioClip> clip);
    void setClip(std::shared_ptr<AudioClip> clip);
    /// The clip's name, empty without a clip.
    const std::string& clipName() const;

    float volume() const { return m_volume; }
    /// Clamped to 0..1.
    void setVolume(float volume);
    bool loop() const { return m_loop; }
    void setLoop(bool loop);
    bool playOnAwake() const { return m_playOnAwake; }
    void setPlayOnAwake(bool on) { m_playOnAwake = on; }

    /// From the start, or from where a pause left it. Nothing happens without a clip or when the source
    /// is not active and enabled.
    void play();
    void pause();
    /// Continues a paused source; nothing otherwise.
    void resume();
    void stop();

    /// Playing and not paused.
    bool isPlaying() const { return m_state == State::Playing; }
    bool isPaused() const { return m_state == State::Paused; }
    /// Seconds into the clip.
    double time() const;
    /// Seeks, clamped to the clip's length; keeps playing if it was.
    void setTime(double seconds);
    /// The mixer is making this source's sound right now (false without a device or for silence).
    bool isAudible() const;

    template <class V>
    void fields(V& v) {
        v("clip", m_clip);
        v("volume", m_volume);
        v("loop", m_loop);
        v("playOnAwake", m_playOnAwake);
    }
    static void methods(MethodList<AudioSource>& m);

protected:
    void onActivated() override;
    void onUpdate() override;
    void onDeactivated() override;

private:
    enum class State { Stopped, Playing, Paused };

    double now() const;
    double length() const { return m_clip ? m_clip->length() : 0.0; }
    /// Position from the clock, before wrapping or clamping.
    double elapsed() const;
    void startVoice(double offset);

    Asset<AudioClip> m_clip;
    float m_volume = 1.0f;
    bool m_loop = false;
    bool m_playOnAwake = false;

    State m_state = State::Stopped;
    double m_offset = 0;     // position at m_startClock while playing; the position otherwise
    double m_startClock = 0; // clock time at which playing from m_offset began
    Voice m_voice;
};

/// Registers AudioSource for scene documents.
void registerAudioComponents();

} // namespace rt
