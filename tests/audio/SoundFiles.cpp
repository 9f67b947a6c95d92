/*
 * Encodes a 440 Hz tone, the same in each channel, into a complete Ogg Vorbis file in memory. The
 * three Vorbis headers go out first, then samples pass in chunks of up to 1024 frames through
 * analysis into blocks, packets and pages, and each finished page is appended to the result. The
 * loop runs until the page marked as the last has been written.
 */
#include "tests/audio/SoundFiles.h"

#include <algorithm>
#include <cstdlib>

#include <vorbis/vorbisenc.h>

namespace test {

std::vector<std::uint8_t> makeOggVorbis(double seconds, int rate, int channels) {
    std::vector<std::uint8_t> out;
    // The page points into the stream's own buffers, which later calls reuse, so its bytes are
    // copied out at once.
    auto writePage = [&](const ogg_page& page) {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) std::abort();
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1234);

    ogg_packet header, commentHeader, codeHeader;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // Flushing forces the headers out even though their page is not full; Vorbis audio has to
    // begin on a new page.
    while (ogg_stream_flush(&stream, &page))
        writePage(page);

    const long frames = std::lround(seconds * rate);
    long done = 0;
    bool finished = false, ended = false;
    // Bounded: the encoder ends the stream within a few blocks of being told the input ended.
    for (long rounds = frames / 1024 + 1000; !finished && rounds > 0; --rounds) {
        // The last chunk is shorter: 66150 frames make 64 full chunks and one of 614.
        long n = std::min<long>(1024, frames - done);
        if (n > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, int(n));
            // The phase counts from the start of the file, so the tone runs on without a jump
            // between chunks.
            for (long i = 0; i < n; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] =
                        float(0.3 * std::sin(2 * std::numbers::pi * 440.0 * double(done + i) / rate));
            vorbis_analysis_wrote(&dsp, int(n));
            done += n;
        } else if (!ended) {
            vorbis_analysis_wrote(&dsp, 0); // end of stream
            ended = true;
        }
        // One write can complete no block or several, so all that are ready are drained.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page)) {
                    writePage(page);
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
    }
    // Released in reverse: the block before the encoder state it belongs to, and the info last,
    // since the state refers to it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

} // namespace test
