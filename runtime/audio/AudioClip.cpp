/*
 * Builds clips from encoded bytes and keeps those bytes for the mixer. load reads a file and
 * passes it to decode, which probes the headers for format and length, so broken headers fail
 * before a clip exists. The mixer's decoded data is made and freed by AudioSystem, and a clip asks
 * for its release when it dies or changes between streamed and whole.
 */
#include "runtime/audio/AudioClip.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "runtime/audio/AudioSystem.h"
#include "runtime/base/Log.h"

namespace rt {

Result<std::shared_ptr<AudioClip>> AudioClip::decode(std::vector<std::uint8_t> bytes,
                                                     const std::string& path) {
    auto info = probeAudio(bytes);
    if (!info) return fail(concat(path, ": ", info.error()));
    std::string name = std::filesystem::path(path).stem().string();
    return std::make_shared<AudioClip>(Token{}, std::move(name), *info, std::move(bytes));
}

Result<std::shared_ptr<AudioClip>> AudioClip::load(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(concat(file, ": cannot open"));
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return fail(concat(file, ": cannot read"));
    return decode(std::move(bytes), file);
}

std::shared_ptr<AudioClip> AudioClip::silent(std::string name, double seconds) {
    // A negative length or NaN fails the comparison and becomes 0.
    AudioInfo info{AudioEncoding::Silent, 0, 0, seconds > 0 ? seconds : 0};
    return std::make_shared<AudioClip>(Token{}, std::move(name), info, std::vector<std::uint8_t>{});
}

AudioClip::AudioClip(Token, std::string name, AudioInfo info, std::vector<std::uint8_t> bytes)
    : m_name(std::move(name)), m_info(info), m_bytes(std::move(bytes)),
      m_streamed(info.seconds >= kStreamFromSeconds) {}

AudioClip::~AudioClip() {
    // Closing the device frees every clip's mixer data, so a clip holding some implies a live system.
    if (m_chunk || m_music) AudioSystem::instance().freeClip(*this);
}

void AudioClip::setStreamed(bool streamed) {
    if (m_streamed == streamed) return;
    // The decoded form fits only the old mode, so it goes, which also stops a sound still playing
    // from it. The next start decodes the bytes anew.
    if (m_chunk || m_music) AudioSystem::instance().freeClip(*this);
    m_streamed = streamed;
}

} // namespace rt
