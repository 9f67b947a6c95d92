#include "runtime/video/MediaDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>

// Sections: frames - opening - the worker - the main thread's side - the audio thread's side.

namespace rt {

namespace {

// The worker keeps this many pictures ahead; more only while the sound runs short, up to the hard cap.
constexpr size_t kQueuedFrames = 8;
constexpr size_t kMaxFrames = 48;
constexpr double kLowSoundSeconds = 0.3;
constexpr double kMaxSoundSeconds = 3.0;
// Pictures this far before a seek's target may be skipped when nothing refers to them.
constexpr std::int64_t kCatchUpMarginMs = 250;
// A virtual-clock run waits this long for a picture before it shows what it has.
constexpr auto kFrameWait = std::chrono::seconds(5);

std::string avError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::int64_t toMs(std::int64_t ts, AVRational tb) {
    if (ts == AV_NOPTS_VALUE) return -1;
    return av_rescale_q(ts, tb, AVRational{1, 1000});
}

} // namespace

// ---- frames ----

VideoFrame::VideoFrame(AVFrame* frame, std::int64_t ms, std::uint64_t serial)
    : m_frame(frame), m_ms(ms), m_serial(serial) {}

VideoFrame::~VideoFrame() {
    av_frame_free(&m_frame);
}

const std::uint8_t* VideoFrame::plane(int i) const {
    return m_frame->data[i];
}

int VideoFrame::pitch(int i) const {
    return m_frame->linesize[i];
}

// ---- opening ----

struct MediaDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    int videoIndex = -1, audioIndex = -1;
    SwsContext* sws = nullptr; // only for pictures that are not even-sized YUV 4:2:0
    SwrContext* swr = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* decoded = av_frame_alloc();
    std::int64_t dropBefore = -1;     // after a seek: pictures and samples before this are not kept
    std::shared_ptr<VideoFrame> held; // the latest picture before dropBefore, kept for the seek target

    ~Impl() {
        av_frame_free(&decoded);
        av_packet_free(&packet);
        sws_freeContext(sws);
        swr_free(&swr);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
    }
};

MediaDecoder::MediaDecoder(std::string path, int audioRate)
    : m_path(std::move(path)), m_audioRate(audioRate), m_impl(std::make_unique<Impl>()) {
    // Our own line names the file and the reason; the library's chatter would only repeat it.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    m_worker = std::thread([this] { run(); });
}

MediaDecoder::~MediaDecoder() {
    m_abort = true;
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }
    m_changed.notify_all();
    m_worker.join();
}

MediaDecoder::State MediaDecoder::state() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

MediaDecoder::State MediaDecoder::waitOpened(double seconds) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, std::chrono::duration<double>(seconds),
                       [&] { return m_state != State::Opening; });
    return m_state;
}

std::string MediaDecoder::error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

namespace {

// Pictures decode on a few frame threads: a seek decodes forward from the key frame before it, up to
// a couple of seconds of pictures, and one thread takes too long for that at 1080p. Playing costs a
// few per cent more CPU than one thread. Sound decodes on one.
int decoderThreads(AVStream* stream) {
    if (stream->codecpar->codec_type != AVMEDIA_TYPE_VIDEO) return 1;
    return int(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
}

AVCodecContext* openCodec(AVStream* stream, std::string& why) {
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        const char* name = avcodec_get_name(stream->codecpar->codec_id);
        why = std::string("codec ") + (name ? name : "?") + " is not available";
        return nullptr;
    }
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (!ctx || avcodec_parameters_to_context(ctx, stream->codecpar) < 0) {
        avcodec_free_context(&ctx);
        why = "cannot set up the decoder";
        return nullptr;
    }
    ctx->thread_count = decoderThreads(stream);
    ctx->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    ctx->pkt_timebase = stream->time_base;
    if (int e = avcodec_open2(ctx, codec, nullptr); e < 0) {
        avcodec_free_context(&ctx);
        why = "cannot open the " + std::string(codec->name) + " decoder: " + avError(e);
        return nullptr;
    }
    return ctx;
}

} // namespace

// ---- the worker ----

void MediaDecoder::run() {
    Impl& d = *m_impl;
    auto failed = [&](std::string why) {
        std::lock_guard lock(m_mutex);
        m_state = State::Failed;
        m_error = std::move(why);
        m_changed.notify_all();
    };
    std::error_code ec;
    if (!std::filesystem::is_regular_file(m_path, ec)) return failed("no such file");
    // A read that blocks (a slow disk, a file being written) gives up as soon as the decoder closes.
    d.format = avformat_alloc_context();
    if (!d.format) return failed("out of memory");
    d.format->interrupt_callback.callback = [](void* self) {
        return static_cast<MediaDecoder*>(self)->m_abort.load() ? 1 : 0;
    };
    d.format->interrupt_callback.opaque = this;
    if (int e = avformat_open_input(&d.format, m_path.c_str(), nullptr, nullptr); e < 0)
        return failed("not a media file (" + avError(e) + ")");
    if (int e = avformat_find_stream_info(d.format, nullptr); e < 0)
        return failed("cannot read its streams (" + avError(e) + ")");
    d.videoIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (d.videoIndex < 0) return failed("no video stream");
    AVStream* vs = d.format->streams[d.videoIndex];
    std::string why;
    d.video = openCodec(vs, why);
    if (!d.video) return failed(why);
    if (d.video->width < 2 || d.video->height < 2) return failed("no picture size");

    if (m_audioRate > 0) {
        d.audioIndex = av_find_best_stream(d.format, AVMEDIA_TYPE_AUDIO, -1, d.videoIndex, nullptr, 0);
        if (d.audioIndex >= 0) d.audio = openCodec(d.format->streams[d.audioIndex], why);
        if (d.audio) {
            AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
            if (swr_alloc_set_opts2(&d.swr, &stereo, AV_SAMPLE_FMT_S16, m_audioRate, &d.audio->ch_layout,
                                    d.audio->sample_fmt, d.audio->sample_rate, 0, nullptr) < 0 ||
                swr_init(d.swr) < 0) {
                swr_free(&d.swr);
                avcodec_free_context(&d.audio);
            }
        }
        if (!d.audio) d.audioIndex = -1;
    }
    for (unsigned i = 0; i < d.format->nb_streams; ++i)
        if (int(i) != d.videoIndex && int(i) != d.audioIndex) d.format->streams[i]->discard = AVDISCARD_ALL;
    // A file cut short with its index in front opens fine and would stop in the middle: its index
    // says where the last samples should be, past the end of what is there.
    if (std::int64_t size = avio_size(d.format->pb); size > 0) {
        for (unsigned i = 0; i < d.format->nb_streams; ++i) {
            AVStream* st = d.format->streams[i];
            AVMediaType type = st->codecpar->codec_type;
            if (type != AVMEDIA_TYPE_VIDEO && type != AVMEDIA_TYPE_AUDIO) continue;
            int count = avformat_index_get_entries_count(st);
            const AVIndexEntry* last = count > 0 ? avformat_index_get_entry(st, count - 1) : nullptr;
            if (last && last->pos + last->size > size)
                return failed("truncated (" + std::to_string(size) + " of " +
                              std::to_string(last->pos + last->size) + " bytes)");
        }
    }

    std::int64_t length =
        d.format->duration != AV_NOPTS_VALUE ? d.format->duration / 1000 : toMs(vs->duration, vs->time_base);
    {
        std::lock_guard lock(m_mutex);
        m_lengthMs = std::max<std::int64_t>(0, length);
        m_width = d.video->width & ~1;
        m_height = d.video->height & ~1;
        m_hasAudio = d.audio != nullptr;
        m_state = State::Ready;
    }
    m_changed.notify_all();

    auto soundSeconds = [&] {
        return m_hasAudio ? double(m_samples.size()) / 2.0 / double(m_audioRate) : 0.0;
    };
    auto wanted = [&] {
        if (m_quit || m_seekTo >= 0) return true;
        if (m_eof) return false;
        if (m_frames.size() < kQueuedFrames) return soundSeconds() < kMaxSoundSeconds;
        return m_hasAudio && soundSeconds() < kLowSoundSeconds && m_frames.size() < kMaxFrames;
    };

    // Keeps a decoded picture unless a seek made it stale; holds back the ones before the seek target.
    auto keepPicture = [&](AVFrame* f, std::uint64_t serial) {
        std::int64_t ms = toMs(f->best_effort_timestamp, vs->time_base);
        if (ms < 0) ms = 0;
        AVFrame* out = nullptr;
        if (f->format == AV_PIX_FMT_YUV420P && f->width == m_width && f->height == m_height) {
            out = av_frame_clone(f);
        } else {
            d.sws =
                sws_getCachedContext(d.sws, f->width, f->height, AVPixelFormat(f->format), m_width, m_height,
                                     AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
            out = av_frame_alloc();
            out->format = AV_PIX_FMT_YUV420P;
            out->width = m_width;
            out->height = m_height;
            if (!d.sws || av_frame_get_buffer(out, 0) < 0) {
                av_frame_free(&out);
                return;
            }
            sws_scale(d.sws, f->data, f->linesize, 0, f->height, out->data, out->linesize);
        }
        auto frame = std::make_shared<VideoFrame>(out, ms, serial);
        if (d.dropBefore >= 0 && ms <= d.dropBefore) {
            d.held = std::move(frame); // the picture showing at the target, if nothing later starts there
            if (ms < d.dropBefore) return;
            frame = std::move(d.held);
        }
        std::lock_guard lock(m_mutex);
        if (m_serial != serial || m_seekTo >= 0) return;
        if (d.held) m_frames.push_back(std::move(d.held));
        if (frame) m_frames.push_back(std::move(frame));
        // Here, not later: the main thread may take the picture as soon as the lock is free.
        m_lastFrameMs = std::max(m_lastFrameMs, m_frames.back()->ms());
        d.held.reset();
        d.dropBefore = -1;
        m_changed.notify_all();
    };

    auto keepSound = [&](AVFrame* f, std::uint64_t serial) {
        int room = swr_get_out_samples(d.swr, f->nb_samples);
        std::vector<std::int16_t> pcm(size_t(std::max(room, 0)) * 2);
        std::uint8_t* outPlanes[1] = {reinterpret_cast<std::uint8_t*>(pcm.data())};
        int got = swr_convert(d.swr, outPlanes, room, const_cast<const std::uint8_t**>(f->extended_data),
                              f->nb_samples);
        if (got <= 0) return;
        std::int64_t ms = toMs(f->best_effort_timestamp, d.format->streams[d.audioIndex]->time_base);
        size_t skip = 0;
        if (d.dropBefore >= 0 && ms >= 0 && ms < d.dropBefore)
            skip = std::min<size_t>(size_t(got), size_t((d.dropBefore - ms) * m_audioRate / 1000));
        std::lock_guard lock(m_mutex);
        if (m_serial != serial || m_seekTo >= 0) return;
        if (m_samples.empty()) m_samplesMs = ms < 0 ? 0.0 : double(ms) + double(skip) * 1000.0 / m_audioRate;
        m_samples.insert(m_samples.end(), pcm.begin() + std::ptrdiff_t(skip * 2), pcm.begin() + got * 2);
    };

    auto drain = [&](AVCodecContext* ctx, bool picture, std::uint64_t serial) {
        while (avcodec_receive_frame(ctx, d.decoded) == 0) {
            if (picture)
                keepPicture(d.decoded, serial);
            else
                keepSound(d.decoded, serial);
            av_frame_unref(d.decoded);
        }
    };

    std::uint64_t serial = 0;
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            m_changed.wait(lock, wanted);
            if (m_quit) return;
            if (m_seekTo >= 0) {
                std::int64_t target = m_seekTo;
                m_seekTo = -1;
                serial = m_serial;
                lock.unlock();
                av_seek_frame(d.format, -1, target * 1000, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(d.video);
                if (d.audio) avcodec_flush_buffers(d.audio);
                d.dropBefore = target;
                d.held.reset();
                continue;
            }
            serial = m_serial;
        }
        int e = av_read_frame(d.format, d.packet);
        if (e < 0) {
            // The end (or a read error in a truncated file): let the decoders give up what they hold.
            avcodec_send_packet(d.video, nullptr);
            drain(d.video, true, serial);
            if (d.audio) {
                avcodec_send_packet(d.audio, nullptr);
                drain(d.audio, false, serial);
            }
            std::lock_guard lock(m_mutex);
            if (m_serial == serial && m_seekTo < 0) {
                if (d.held) { // a seek past the last picture
                    m_lastFrameMs = std::max(m_lastFrameMs, d.held->ms());
                    m_frames.push_back(std::move(d.held));
                }
                d.dropBefore = -1;
                m_eof = true;
            }
            m_changed.notify_all();
            continue;
        }
        if (d.packet->stream_index == d.videoIndex) {
            // Catching up to a seek: pictures no other picture refers to are not decoded while they lie
            // well before the target (they could never be the one showing there).
            std::int64_t ms = toMs(d.packet->pts, vs->time_base);
            bool early = d.dropBefore >= 0 && ms >= 0 && ms + kCatchUpMarginMs < d.dropBefore;
            d.video->skip_frame = early ? AVDISCARD_NONREF : AVDISCARD_DEFAULT;
            avcodec_send_packet(d.video, d.packet);
            drain(d.video, true, serial);
        } else if (d.packet->stream_index == d.audioIndex) {
            avcodec_send_packet(d.audio, d.packet);
            drain(d.audio, false, serial);
        }
        av_packet_unref(d.packet);
    }
}

// ---- the main thread's side ----

void MediaDecoder::seek(std::int64_t ms) {
    {
        std::lock_guard lock(m_mutex);
        ++m_serial;
        m_seekTo = std::max<std::int64_t>(0, ms);
        m_frames.clear();
        m_samples.clear();
        m_samplesMs = -1;
        m_eof = false;
    }
    m_changed.notify_all();
}

std::uint64_t MediaDecoder::serial() const {
    std::lock_guard lock(m_mutex);
    return m_serial;
}

std::shared_ptr<VideoFrame> MediaDecoder::frameAt(std::int64_t ms, Wait wait) {
    std::unique_lock lock(m_mutex);
    std::shared_ptr<VideoFrame> best;
    auto deadline = std::chrono::steady_clock::now() + kFrameWait;
    for (;;) {
        while (!m_frames.empty() && m_frames.front()->ms() <= ms) {
            if (best) ++m_skipped;
            best = std::move(m_frames.front());
            m_frames.pop_front();
            m_changed.notify_all();
        }
        if (wait == Wait::No || m_quit || m_state == State::Failed) break;
        if (m_seekTo < 0 && (!m_frames.empty() || m_eof)) break;
        if (m_changed.wait_until(lock, deadline) == std::cv_status::timeout) break;
    }
    return best;
}

bool MediaDecoder::drained() const {
    std::lock_guard lock(m_mutex);
    return m_eof && m_seekTo < 0 && m_frames.empty();
}

bool MediaDecoder::soundDrained() const {
    std::lock_guard lock(m_mutex);
    return m_eof && m_seekTo < 0 && m_samples.empty();
}

std::int64_t MediaDecoder::lastFrameMs() const {
    std::lock_guard lock(m_mutex);
    return m_eof ? m_lastFrameMs : -1;
}

std::uint64_t MediaDecoder::skippedFrames() const {
    std::lock_guard lock(m_mutex);
    return m_skipped;
}

// ---- the audio thread's side ----

std::int64_t MediaDecoder::readAudio(std::int16_t* out, int frames) {
    std::lock_guard lock(m_mutex);
    size_t want = size_t(frames) * 2;
    size_t have = std::min(want, m_samples.size());
    std::copy_n(m_samples.begin(), have, out);
    std::fill(out + have, out + want, std::int16_t(0));
    if (have == 0) return -1;
    auto at = std::int64_t(m_samplesMs);
    m_samples.erase(m_samples.begin(), m_samples.begin() + std::ptrdiff_t(have));
    m_samplesMs += double(have / 2) * 1000.0 / m_audioRate;
    m_changed.notify_all();
    return at;
}

} // namespace rt
