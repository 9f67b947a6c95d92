/*
 * Writes the body of an HTTP answer to a file and can continue a partial one. The constructor
 * opens the file and takes its present size as the resume point; receiveHeaders then decides
 * whether the body is appended, replaces the file or is refused. That verdict, kept in answer, is
 * what lets ReceiveData accept bytes, so the headers must come first. Small blocks gather in a
 * buffer that closing the stream writes out, and the received count, which includes the bytes
 * already on disk, feeds the progress.
 */
#include "content/download/DownloadFileHandler.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/base/Log.h"
#include "runtime/net/HttpClient.h"

namespace {
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

/// A whole decimal number, else -1.
int64_t number(std::string_view s) {
    s = trimmed(s);
    int64_t v = -1;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    // The whole text must be consumed: "12a" parses 12 but stops early and gives -1, as do an
    // empty text, a negative number and one too large for 64 bits.
    return ec == std::errc() && end == s.data() + s.size() && !s.empty() && v >= 0 ? v : -1;
}

struct ContentRange {
    int64_t first = -1, last = -1, total = -1; // total -1: "*"
};

/// "bytes FIRST-LAST/TOTAL" (TOTAL may be "*").
bool parseContentRange(std::string_view text, ContentRange& out) {
    text = trimmed(text);
    if (!text.starts_with("bytes ")) return false;
    text.remove_prefix(6);
    size_t dash = text.find('-'), slash = text.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || dash > slash) return false;
    out.first = number(text.substr(0, dash));
    out.last = number(text.substr(dash + 1, slash - dash - 1));
    std::string_view total = trimmed(text.substr(slash + 1));
    out.total = total == "*" ? -1 : number(total);
    // Positions count from 0 and last is inclusive, so "bytes 100-199/200" passes while a total of
    // 199 would not. A malformed number arrives as -1 and fails here too.
    return out.first >= 0 && out.last >= out.first && (total == "*" || out.total > out.last);
}
} // namespace

DownloadFileHandler::DownloadFileHandler(std::string path, size_t bufferSize, FileShare)
    : filePath(std::move(path)), buffer(std::max<size_t>(bufferSize, 4096)) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(filePath).parent_path();
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // O_APPEND puts each write at the current end of the file, so a resume needs no seek, and
    // after ftruncate to 0 the next write starts at byte 0.
    _stream = ::open(filePath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (_stream < 0) {
        // Nothing is thrown: the negative descriptor makes receiveHeaders report FileError with
        // this reason.
        fileErrno = errno;
        why = "cannot open " + filePath + ": " + std::strerror(errno);
        return;
    }
    struct stat st {};
    if (::fstat(_stream, &st) == 0) _localFileSize = int64_t(st.st_size);
    _received = _localFileSize;
}

DownloadFileHandler::~DownloadFileHandler() {
    CloseStream();
}

bool DownloadFileHandler::refuse(Verdict v, std::string reason) {
    answer = v;
    why = std::move(reason);
    return false;
}

bool DownloadFileHandler::receiveHeaders(int status, const rt::net::Headers& headers) {
    answerStatus = status;
    if (_stream < 0) return refuse(Verdict::FileError, why);
    // The range lies past the file on the server: the partial file is not of this version.
    if (status == 416) return refuse(Verdict::Mismatch, "the server cannot serve the rest of the file (416)");
    // 416 has to be tested before this line, which would otherwise turn it into ErrorStatus
    // instead of Mismatch.
    if (status >= 400) return refuse(Verdict::ErrorStatus, "the server answered " + std::to_string(status));
    if (status == 206) {
        ContentRange range;
        const std::string& text = headers.get("Content-Range");
        if (!parseContentRange(text, range))
            return refuse(Verdict::Mismatch, "a partial answer without a usable Content-Range (\"" +
                                                 rt::net::clipForLog(text) + "\")");
        // With 1000 bytes on disk only an answer starting at byte 1000 fits; an earlier start
        // would repeat bytes and a later one would leave a gap.
        if (range.first != _localFileSize)
            return refuse(Verdict::Mismatch, "the partial answer starts at byte " +
                                                 std::to_string(range.first) + ", the file on disk has " +
                                                 std::to_string(_localFileSize));
        if (expectedTotal > 0 && range.total >= 0 && range.total != expectedTotal)
            return refuse(Verdict::Mismatch, "the partial answer is of a file of " +
                                                 std::to_string(range.total) + " bytes, not " +
                                                 std::to_string(expectedTotal));
        if (!expectedETag.empty()) {
            // Weak comparison: "W/" marks how exact the tag is, not which version it names.
            auto opaque = [](std::string_view t) { return t.starts_with("W/") ? t.substr(2) : t; };
            const std::string& got = headers.get("ETag");
            // An answer without an ETag is let through, since there is nothing to compare.
            if (!got.empty() && opaque(got) != opaque(expectedETag))
                return refuse(Verdict::Mismatch,
                              "the partial answer is of another version of the file (ETag " +
                                  rt::net::clipForLog(got) + ")");
        }
        answer = Verdict::Append;
        return true;
    }
    if (status == 200) {
        int64_t length = number(headers.get("Content-Length"));
        // A missing or unreadable length is -1 and skips the check. The check comes before the
        // truncation, so an answer refused here leaves the partial file as it was.
        if (expectedTotal > 0 && length >= 0 && length != expectedTotal)
            return refuse(Verdict::Mismatch, "the whole answer has " + std::to_string(length) +
                                                 " bytes, not " + std::to_string(expectedTotal));
        if (_localFileSize > 0) {
            // The bytes on disk may be of another version: none of them may stay in front of this body.
            if (::ftruncate(_stream, 0) != 0) {
                fileErrno = errno;
                return refuse(Verdict::FileError, "cannot empty " + filePath + ": " + std::strerror(errno));
            }
            rt::logInfo(filePath, ": the server sent the whole file; starting over from byte 0");
            _localFileSize = 0;
            _received = 0;
        }
        answer = Verdict::Restart;
        return true;
    }
    return refuse(Verdict::Mismatch, "unexpected status " + std::to_string(status));
}

void DownloadFileHandler::ReceiveContentLength(int64_t contentLength) {
    // The answer's length covers only its own body: 1000 bytes on disk and 500 to come make 1500.
    // Call it after receiveHeaders, which resets the local size to 0 when starting over.
    _contentLength = _localFileSize + contentLength;
}

bool DownloadFileHandler::writeAll(const uint8_t* data, size_t length) {
    // write() may take fewer bytes than asked, so the loop moves on by what was taken; an
    // interrupted call is simply repeated. A result of 0 is reported as a full disk.
    while (length > 0) {
        ssize_t n = ::write(_stream, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            fileErrno = n < 0 ? errno : ENOSPC;
            why = "cannot write " + filePath + ": " + std::strerror(n < 0 ? errno : ENOSPC);
            answer = Verdict::FileError;
            return false;
        }
        data += n;
        length -= size_t(n);
    }
    return true;
}

bool DownloadFileHandler::flush() {
    // The count is zeroed before writing, so a block that failed is not written a second time on
    // close.
    size_t n = std::exchange(buffered, 0);
    return n == 0 || writeAll(buffer.data(), n);
}

bool DownloadFileHandler::ReceiveData(const uint8_t* data, size_t dataLength) {
    if (!data || dataLength == 0 || _stream < 0) return false;
    if (answer != Verdict::Append && answer != Verdict::Restart) return false; // headers not accepted
    // Counts bytes still waiting in the buffer, so progress can run ahead of the file.
    _received += int64_t(dataLength);
    // Large blocks go straight to the file; small ones gather into one write block.
    if (buffered + dataLength > buffer.size() && !flush()) return false;
    // With a 4096-byte buffer holding 4000, a block of 200 forces a flush above and then lands at
    // offset 0. A block of 4096 or more skips the copy, and that same flush keeps it behind the
    // earlier bytes.
    if (dataLength >= buffer.size()) return writeAll(data, dataLength);
    std::memcpy(buffer.data() + buffered, data, dataLength);
    buffered += dataLength;
    return true;
}

int64_t DownloadFileHandler::contentLength() const {
    return std::max(_contentLength, _received);
}

float DownloadFileHandler::GetProgress() const {
    // Until the answer's length is known the expected total stands in, so a resume does not show 100 %.
    int64_t whole = _contentLength >= 0 ? std::max(_contentLength, _received) : expectedTotal;
    // Covers an unknown length and an empty file, and keeps the division away from zero.
    if (whole < 1) return 0.0f;
    // 1500 of 2000 bytes give 0.75. The clamp matters while expectedTotal stands in, because the
    // received count may exceed it.
    return std::clamp(float(double(_received) / double(whole)), 0.0f, 1.0f);
}

void DownloadFileHandler::CompleteContent() {
    CloseStream();
}

void DownloadFileHandler::CloseStream() {
    // Completion, Dispose and the destructor all end here, so a second call must do nothing:
    // closing the same number again could hit a descriptor opened since.
    if (_stream < 0) return;
    flush();
    ::close(_stream);
    _stream = -1;
}

void DownloadFileHandler::Dispose() {
    CloseStream();
}
