#pragma once
// What decoding a picture may cost, decided before it is decoded: the size from the file's header, the
// largest picture accepted, and a budget that bounds the pixels decoders hold at once across threads.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>

namespace rt {

struct PictureSize {
    int width = 0, height = 0;
};

/// Pictures wider or taller than this, or with more pixels than kMaxPicturePixels, are refused unread.
inline constexpr int kMaxPictureSide = 8192;
inline constexpr std::int64_t kMaxPicturePixels = std::int64_t(4096) * 4096;

/// The size a PNG, JPEG or WebP file declares in its header; nothing when the header is not one of
/// those or is cut short.
std::optional<PictureSize> readPictureSize(std::span<const std::uint8_t> bytes);

/// Bytes that decoders may hold at once. A request waits while others hold too much; a request larger
/// than the whole budget is let through alone, so every picture that passed the size check decodes.
class DecodeBudget {
public:
    explicit DecodeBudget(std::size_t bytes) : m_limit(bytes) {}
    /// The process-wide budget that picture decoding takes from.
    static DecodeBudget& pictures();

    class Hold {
    public:
        Hold(DecodeBudget& budget, std::size_t bytes) : m_budget(&budget), m_bytes(bytes) {}
        Hold(Hold&& other) noexcept : m_budget(other.m_budget), m_bytes(other.m_bytes) {
            other.m_budget = nullptr;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        Hold& operator=(Hold&&) = delete;
        ~Hold() {
            if (m_budget) m_budget->release(m_bytes);
        }

    private:
        DecodeBudget* m_budget;
        std::size_t m_bytes;
    };

    /// Waits until `bytes` fit, then holds them until the Hold ends.
    Hold acquire(std::size_t bytes);
    /// Holds `bytes` only if they fit now.
    std::optional<Hold> tryAcquire(std::size_t bytes);
    std::size_t held() const;

private:
    bool fits(std::size_t bytes) const { return m_held == 0 || m_held + bytes <= m_limit; }
    void release(std::size_t bytes);

    const std::size_t m_limit;
    mutable std::mutex m_mutex;
    std::condition_variable m_freed;
    std::size_t m_held = 0;
};

/// Starts SDL_image's decoders once for the process; later calls (from any thread) return at once.
void initPictureDecoders();
/// Frees what SDL keeps for the calling thread (its error text); a worker thread that decoded pictures
/// calls it before it ends, since SDL frees it by itself only for threads it made.
void endDecoderThread();

} // namespace rt
