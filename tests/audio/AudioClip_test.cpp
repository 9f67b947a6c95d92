// Clips: length and name from the file headers (no device needed), and refusal of broken files.

#include <gtest/gtest.h>

#include "runtime/audio/AudioClip.h"
#include "tests/audio/SoundFiles.h"

namespace {

using test::WavShape;

// One WAV to generate and the length its decoded clip must report. The two lengths differ when the
// data is cut: 1.0 s of 8 kHz mono 16-bit is 16000 bytes, 12000 remain after losing 4000, and
// 12000 / 16000 gives 0.75 s.
struct LengthCase {
    const char* label;
    WavShape shape;
    double seconds;
};

TEST(AudioClip, LengthComesFromTheWavHeader) {
    const LengthCase cases[] = {
        {"mono 16-bit", {1.0, 44100, 1, 16}, 1.0},
        {"stereo 8-bit", {0.5, 22050, 2, 8}, 0.5},
        {"metadata chunk before the format", {2.0, 48000, 2, 16, true}, 2.0},
        // A recording cut short counts what is there: 0.25 s of 8 kHz mono 16-bit is 4000 bytes.
        {"data cut short", {1.0, 8000, 1, 16, false, 4000}, 0.75},
    };
    for (auto& c : cases) {
        auto clip = rt::AudioClip::decode(test::makeWav(c.shape), "sounds/fx_click.wav");
        // ASSERT ends the test here, because the lines below dereference the result and a failed
        // decode holds an error in place of a clip.
        ASSERT_TRUE(clip) << c.label << ": " << clip.error();
        EXPECT_NEAR((*clip)->length(), c.seconds, 1e-9) << c.label;
        // The name is the path without its folder and extension.
        EXPECT_EQ((*clip)->name(), "fx_click") << c.label;
        EXPECT_EQ((*clip)->encoding(), rt::AudioEncoding::Wav);
        EXPECT_EQ((*clip)->channels(), c.shape.channels);
        EXPECT_FALSE((*clip)->streamed()) << "short clips are mixed";
    }
}

// At 44100 Hz, 1.5 s is 66150 frames. The last page's position carries that count, and dividing it
// by the rate gives the length back.
TEST(AudioClip, LengthOfOggVorbisComesFromItsLastPage) {
    auto clip = rt::AudioClip::decode(test::makeOggVorbis(1.5, 44100, 2), "music/theme.ogg");
    ASSERT_TRUE(clip) << clip.error();
    EXPECT_EQ((*clip)->name(), "theme");
    EXPECT_EQ((*clip)->encoding(), rt::AudioEncoding::OggVorbis);
    EXPECT_EQ((*clip)->frequency(), 44100);
    EXPECT_NEAR((*clip)->length(), 1.5, 1e-9);
}

TEST(AudioClip, LongClipsAreStreamedAndShortOnesMixedUnlessSetByHand) {
    // One second past the threshold, so the clip starts out streamed; setStreamed then overrides
    // what the length decided.
    auto music = rt::AudioClip::decode(test::makeWav(rt::AudioClip::kStreamFromSeconds + 1, 8000), "m.wav");
    ASSERT_TRUE(music);
    EXPECT_TRUE((*music)->streamed());
    (*music)->setStreamed(false);
    EXPECT_FALSE((*music)->streamed());
}

TEST(AudioClip, BrokenSoundFilesAreRefusedWithTheirPath) {
    auto wav = test::makeWav(0.5);
    auto ogg = test::makeOggVorbis(0.5, 22050, 1);
    auto bytes = [](std::string s) { return std::vector<std::uint8_t>(s.begin(), s.end()); };
    // Takes its vector by value, so cutting a piece out leaves the caller's file whole for the
    // next case. The range from at to at + n must lie inside the vector.
    auto without = [](std::vector<std::uint8_t> v, size_t at, size_t n) {
        v.erase(v.begin() + long(at), v.begin() + long(at + n));
        return v;
    };
    auto zeroRate = wav;
    // Bytes 24 to 27 hold the sample rate when the format chunk follows the 12-byte RIFF header
    // directly. The same layout puts the 24-byte format chunk at 12 and the data chunk at 36,
    // where other cases cut.
    zeroRate[24] = zeroRate[25] = zeroRate[26] = zeroRate[27] = 0;
    struct Case {
        const char* label;
        std::vector<std::uint8_t> bytes;
        // A piece of the expected message, not the whole of it.
        const char* reason;
    } cases[] = {
        {"empty", {}, "not a WAV or Ogg file"},
        {"text", bytes("hello, this is not a sound"), "not a WAV or Ogg file"},
        {"RIFF but not WAVE", bytes("RIFF\x04\x00\x00\x00AVI "), "not a WAVE file"},
        {"no format chunk", without(wav, 12, 24), "format chunk"},
        {"no data chunk", std::vector<std::uint8_t>(wav.begin(), wav.begin() + 36), "no data chunk"},
        {"zero rate", zeroRate, "bad channel count or rate"},
        {"Ogg cut after its headers", std::vector<std::uint8_t>(ogg.begin(), ogg.begin() + 60), "Ogg"},
        // One page (segment count at byte 26) holding a 7-byte packet that is not Vorbis or Opus.
        {"Ogg of another codec",
         bytes(std::string("OggS\0\x02", 6) + std::string(20, '\0') +
               "\x01"
               "\x07"
               "\x80theora"),
         "neither Vorbis nor Opus"},
    };
    for (auto& c : cases) {
        // Ogg data goes in under a .wav path too and must still get an Ogg error, so the bytes
        // choose the decoder, not the extension.
        auto clip = rt::AudioClip::decode(c.bytes, "sounds/broken.wav");
        ASSERT_FALSE(clip) << c.label;
        EXPECT_NE(clip.error().find("sounds/broken.wav"), std::string::npos)
            << c.label << ": " << clip.error();
        EXPECT_NE(clip.error().find(c.reason), std::string::npos) << c.label << ": " << clip.error();
    }
}

} // namespace
