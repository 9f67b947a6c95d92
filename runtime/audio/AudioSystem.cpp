/*
 * Plays clips and generated streams through SDL_mixer, on a device opened at the first sound that
 * needs it. start decodes a clip once and returns a Voice, whose serial number is also noted for
 * the channel or the music. Later calls go through owns, which compares the two, so a voice whose
 * channel has passed to another sound has no effect on it. Without a device, start and startStream
 * return an empty Voice and the callers carry on in silence. Memory that the mixer reads is
 * released only after its channel is halted.
 */
#include "runtime/audio/AudioSystem.h"

#include <algorithm>

#include <SDL.h>
#include <SDL_mixer.h>

#include "runtime/audio/AudioClip.h"
#include "runtime/base/Log.h"

namespace rt {

namespace {
constexpr int kChannels = 32;
constexpr int kWantedFrequency = 48000;
// A plain global outside the singleton, so alive() can still read it after the static instance is
// gone.
bool g_destroyed = false;

// A stream voice loops this silence on its channel; an effect on the channel writes the stream's sound
// over it, so the mixer applies the channel's volume and mixes it with everything else.
std::uint8_t g_silence[4096] = {};

// Four bytes make one 16-bit stereo frame, so 4096 bytes ask for 1024 frames. The mixer calls this
// while it mixes, so the fill runs on the audio thread.
void fillStream(int, void* stream, int len, void* udata) {
    (*static_cast<StreamFill*>(udata))(static_cast<std::int16_t*>(stream), len / 4);
}

// Adding 0.5 rounds to the nearest step: with the mixer's maximum of 128, 0.7 gives 89.6 and so
// 90.
int mixerVolume(float volume) {
    return int(std::clamp(volume, 0.0f, 1.0f) * float(MIX_MAX_VOLUME) + 0.5f);
}
} // namespace

AudioSystem& AudioSystem::instance() {
    static AudioSystem system;
    return system;
}

AudioSystem::~AudioSystem() {
    close();
    g_destroyed = true;
}

bool AudioSystem::alive() {
    return !g_destroyed;
}

bool AudioSystem::ensureOpen() {
    if (m_open) return true;
    // A failed open is remembered, or each new sound would try the device and log the warning
    // again. close() forgets it.
    if (m_unavailable) return false;
    auto unavailable = [&](const char* what) {
        logWarning("audio: ", what, " (", SDL_GetError(), "); sounds stay silent");
        m_unavailable = true;
        return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return unavailable("no audio driver");
    // Vorbis and Opus support may be missing from a build of the mixer; WAV always works.
    Mix_Init(MIX_INIT_OGG | MIX_INIT_OPUS);
    // Only the rate may differ from what is asked for; SDL converts the rest. start needs the real
    // rate to turn seconds into bytes, so it is queried below.
    if (Mix_OpenAudioDevice(kWantedFrequency, AUDIO_S16SYS, 2, 1024, nullptr,
                            SDL_AUDIO_ALLOW_FREQUENCY_CHANGE) != 0) {
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return unavailable("no audio device");
    }
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    Mix_QuerySpec(&frequency, &format, &channels);
    m_frequency = frequency;
    // 16-bit stereo gives 16 / 8 * 2 = 4 bytes a frame.
    m_frameBytes = std::max(1, int(SDL_AUDIO_BITSIZE(format)) / 8 * channels);
    Mix_AllocateChannels(kChannels);
    m_channelSerial.assign(kChannels, 0);
    m_subChunks.assign(kChannels, nullptr);
    m_subClips.assign(kChannels, nullptr);
    m_streams.clear();
    m_streams.resize(kChannels);
    m_musicSerial = 0;
    m_open = true;
    logInfo("audio: ", driverName(), " device at ", frequency, " Hz");
    return true;
}

std::string AudioSystem::driverName() const {
    const char* name = m_open ? SDL_GetCurrentAudioDriver() : nullptr;
    return name ? name : "";
}

void AudioSystem::close() {
    // Cleared even when nothing is open, so the next sound tries the device again.
    m_unavailable = false;
    if (!m_open) return;
    // Everything is halted first, since the mixer may still be reading the stream fills and chunks
    // freed below. m_nextSerial is not reset, so a voice kept from before cannot match a sound
    // started after a reopen.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    m_streams.clear();
    for (int ch = 0; ch < int(m_subChunks.size()); ++ch)
        freeSubChunk(ch);
    for (AudioClip* clip : m_decoded) {
        if (clip->m_chunk) Mix_FreeChunk(clip->m_chunk);
        if (clip->m_music) Mix_FreeMusic(clip->m_music);
        clip->m_chunk = nullptr;
        clip->m_music = nullptr;
    }
    m_decoded.clear();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_open = false;
    m_frequency = 0;
    m_channelSerial.clear();
    m_subChunks.clear();
    m_subClips.clear();
    m_musicSerial = 0;
}

// Makes the form that the clip's mode needs, once. A failure is noted in the clip, so it is logged
// a single time and the bytes are not tried again.
bool AudioSystem::decodeFor(AudioClip& clip) {
    if (clip.m_streamed ? clip.m_music != nullptr : clip.m_chunk != nullptr) return true;
    if (clip.m_mixerFailed || clip.m_bytes.empty()) return false;
    // The music stream reads from the clip's bytes while it plays; the clip keeps them for that.
    SDL_RWops* rw = SDL_RWFromConstMem(clip.m_bytes.data(), int(clip.m_bytes.size()));
    if (clip.m_streamed)
        clip.m_music = Mix_LoadMUS_RW(rw, 1);
    else
        clip.m_chunk = Mix_LoadWAV_RW(rw, 1);
    // setStreamed frees the other form before it changes the mode, so both pointers are null
    // unless this load worked.
    if (!clip.m_chunk && !clip.m_music) {
        logWarning("audio: cannot decode ", clip.m_name, " (", Mix_GetError(), "); it stays silent");
        clip.m_mixerFailed = true;
        return false;
    }
    if (std::find(m_decoded.begin(), m_decoded.end(), &clip) == m_decoded.end()) m_decoded.push_back(&clip);
    return true;
}

void AudioSystem::freeClip(AudioClip& clip) {
    // Part-way chunks point into this clip's samples, so their channels stop before the samples
    // are freed.
    for (int ch = 0; ch < int(m_subClips.size()); ++ch) {
        if (m_subClips[size_t(ch)] != &clip) continue;
        Mix_HaltChannel(ch);
        freeSubChunk(ch);
    }
    // Freeing halts whatever still plays it.
    if (clip.m_chunk) Mix_FreeChunk(clip.m_chunk);
    if (clip.m_music) Mix_FreeMusic(clip.m_music);
    clip.m_chunk = nullptr;
    clip.m_music = nullptr;
    std::erase(m_decoded, &clip);
}

// The channel must be halted or already playing something else. Freeing a chunk made by
// Mix_QuickLoad_RAW leaves the samples alone, as they belong to the clip.
void AudioSystem::freeSubChunk(int channel) {
    auto& sub = m_subChunks[size_t(channel)];
    if (sub) Mix_FreeChunk(static_cast<Mix_Chunk*>(sub));
    sub = nullptr;
    m_subClips[size_t(channel)] = nullptr;
}

// An empty Voice means that nothing sounds. The caller's own clock goes on regardless, so no
// failure here is an error for it.
Voice AudioSystem::start(AudioClip& clip, double offsetSeconds, bool loop, float volume) {
    if (clip.isSilent() || !ensureOpen() || !decodeFor(clip)) return {};
    offsetSeconds = std::clamp(offsetSeconds, 0.0, clip.length());
    Voice v;
    v.serial = m_nextSerial++;
    if (clip.m_streamed) {
        Mix_VolumeMusic(mixerVolume(volume));
        if (Mix_PlayMusic(clip.m_music, loop ? -1 : 1) != 0) {
            logDebug("audio: cannot play ", clip.m_name, ": ", Mix_GetError());
            return {};
        }
        if (offsetSeconds > 0) Mix_SetMusicPosition(offsetSeconds);
        v.music = true;
        v.mixerLoops = loop;
        // There is one music stream, so a new one replaces the old, whose voice stops matching at
        // this point.
        m_musicSerial = v.serial;
        return v;
    }
    // A start past the beginning plays a chunk that aliases the rest of the decoded samples; it plays
    // once, and the source starts the whole clip again when it wraps.
    Mix_Chunk* chunk = clip.m_chunk;
    Mix_Chunk* sub = nullptr;
    if (offsetSeconds > 0) {
        // Cut to a whole frame before multiplying, so left and right stay in place: 1.5 s at 48000
        // Hz with 4 bytes a frame is frame 72000, byte 288000.
        uint64_t at = uint64_t(offsetSeconds * m_frequency) * uint64_t(m_frameBytes);
        // Rounding or a stated length longer than the decoded samples can leave nothing to play.
        if (at >= chunk->alen) return {};
        sub = Mix_QuickLoad_RAW(chunk->abuf + at, Uint32(chunk->alen - at));
        if (!sub) return {};
        chunk = sub;
    }
    int channel = Mix_GroupAvailable(-1);
    if (channel < 0) {
        if (sub) Mix_FreeChunk(sub);
        logDebug("audio: every channel is busy; ", clip.m_name, " is not heard");
        return {};
    }
    // The volume goes on before the sound, so no buffer is mixed at the old channel volume.
    Mix_Volume(channel, mixerVolume(volume));
    // The mixer counts repeats: -1 is endless and 0 plays once. A part-way chunk must not repeat,
    // or it would loop only the clip's tail.
    int loops = loop && !sub ? -1 : 0;
    if (Mix_PlayChannel(channel, chunk, loops) < 0) {
        if (sub) Mix_FreeChunk(sub);
        logDebug("audio: cannot play ", clip.m_name, ": ", Mix_GetError());
        return {};
    }
    // The channel has moved on to the new chunk, so one left by an earlier, finished sound can go
    // now.
    freeSubChunk(channel);
    m_subChunks[size_t(channel)] = sub;
    m_subClips[size_t(channel)] = sub ? &clip : nullptr;
    // Overwriting the serial makes an older voice on this channel stale.
    m_channelSerial[size_t(channel)] = v.serial;
    v.channel = channel;
    v.mixerLoops = loops == -1;
    return v;
}

// The fill, and whatever it refers to, must stay usable until stop() or close() halts the channel.
Voice AudioSystem::startStream(StreamFill fill, float volume) {
    if (!ensureOpen()) return {};
    // The stream fills whole frames of 16-bit stereo; another device format would need converting.
    if (m_frameBytes != 4) return {};
    static Mix_Chunk* silence = Mix_QuickLoad_RAW(g_silence, sizeof g_silence);
    int channel = Mix_GroupAvailable(-1);
    if (!silence || channel < 0) return {};
    auto& slot = m_streams[size_t(channel)];
    // Held on the heap, so the address given to the effect stays the same.
    slot = std::make_unique<StreamFill>(std::move(fill));
    Mix_Volume(channel, mixerVolume(volume));
    if (Mix_RegisterEffect(channel, fillStream, nullptr, slot.get()) == 0 ||
        Mix_PlayChannel(channel, silence, -1) < 0) {
        // The effect holds a pointer to the fill, so it is removed before the fill is destroyed.
        Mix_UnregisterAllEffects(channel);
        slot.reset();
        return {};
    }
    freeSubChunk(channel);
    Voice v;
    v.serial = m_nextSerial++;
    v.channel = channel;
    v.mixerLoops = true;
    m_channelSerial[size_t(channel)] = v.serial;
    return v;
}

// If voice 7 had channel 3 and voice 9 plays there now, the channel's serial is 9 and voice 7 owns
// nothing.
bool AudioSystem::owns(const Voice& voice) const {
    if (!m_open || !voice) return false;
    if (voice.music) return m_musicSerial == voice.serial;
    return voice.channel >= 0 && voice.channel < int(m_channelSerial.size()) &&
           m_channelSerial[size_t(voice.channel)] == voice.serial;
}

void AudioSystem::stop(Voice& voice) {
    if (owns(voice)) {
        if (voice.music) {
            Mix_HaltMusic();
            // Serial 0 marks the music or a channel as owned by no voice.
            m_musicSerial = 0;
        } else {
            Mix_HaltChannel(voice.channel); // under the audio lock: no fill runs after this
            freeSubChunk(voice.channel);
            m_streams[size_t(voice.channel)].reset();
            m_channelSerial[size_t(voice.channel)] = 0;
        }
    }
    // Emptied even when the voice was stale, so stopping it again does nothing.
    voice = {};
}

void AudioSystem::pause(const Voice& voice) {
    if (!owns(voice)) return;
    if (voice.music)
        Mix_PauseMusic();
    else
        Mix_Pause(voice.channel);
}

void AudioSystem::resume(const Voice& voice) {
    if (!owns(voice)) return;
    if (voice.music)
        Mix_ResumeMusic();
    else
        Mix_Resume(voice.channel);
}

void AudioSystem::setVolume(const Voice& voice, float volume) {
    if (!owns(voice)) return;
    if (voice.music)
        Mix_VolumeMusic(mixerVolume(volume));
    else
        Mix_Volume(voice.channel, mixerVolume(volume));
}

bool AudioSystem::isSounding(const Voice& voice) const {
    if (!owns(voice)) return false;
    if (voice.music) return Mix_PlayingMusic() && !Mix_PausedMusic();
    // The mixer counts a paused channel as playing, so the pause is asked for separately.
    // AudioSource::resume therefore resumes first and asks afterwards.
    return Mix_Playing(voice.channel) && !Mix_Paused(voice.channel);
}

} // namespace rt
