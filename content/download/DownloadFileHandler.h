#pragma once
// DownloadFileHandler: the streaming receiver that appends a response body to a package file. Nothing is
// held in memory beyond one write block; sizes are 64-bit (packages may exceed 2 GiB).
//
// Before any byte is written it checks that the answer continues the file on disk:
//   206 whose Content-Range starts at the file's length (and, when known, names the expected total): appended
//   200 (the server ignored the range, or the file changed under If-Range): the file restarts from byte 0
//   anything else (416, a range elsewhere, another total, an error status): refused, nothing written

#include <cstdint>
#include <string>
#include <vector>

#include "runtime/net/BodyReceiver.h"

/// How other processes may use the file meanwhile. POSIX files are always shared; kept for the
/// platforms where opening decides it.
enum class FileShare { None, Read, Write, ReadWrite };

class DownloadFileHandler : public rt::net::BodyReceiver {
public:
    /// What the answer's headers meant for the file.
    enum class Verdict {
        Pending,     // no headers yet
        Append,      // a 206 continuing the file
        Restart,     // a 200: the partial file was emptied first
        Mismatch,    // would not continue the file: the partial file must be dropped and fetched again
        ErrorStatus, // 4xx or 5xx
        FileError,   // the file cannot be opened or written
    };

    /// Opens `filePath` for appending (its folder is made when missing). `bufferSize` is a floor of 4096.
    DownloadFileHandler(std::string filePath, size_t bufferSize, FileShare share);
    ~DownloadFileHandler() override;
    DownloadFileHandler(const DownloadFileHandler&) = delete;
    DownloadFileHandler& operator=(const DownloadFileHandler&) = delete;

    /// The size of the whole file the request is for (from the HEAD answer); 0 when unknown. An answer
    /// naming another total belongs to another version of the file and is refused.
    void expectWholeFile(int64_t totalSize) { expectedTotal = totalSize; }
    /// The ETag of the version the bytes on disk belong to. A partial answer that names another one is
    /// refused: without a strong validator If-Range cannot be sent, so the answer is checked instead.
    void expectValidator(std::string eTag) { expectedETag = std::move(eTag); }

    void ReceiveContentLength(int64_t contentLength);
    /// Appends the bytes; false stops receiving (no bytes, or the file cannot be written).
    bool ReceiveData(const uint8_t* data, size_t dataLength);
    /// The fraction of the whole file on disk and received, 0..1 (bytes from before a resume count).
    float GetProgress() const;
    void CompleteContent();
    void CloseStream();
    void Dispose();
    /// The larger of the known whole length and the bytes so far.
    int64_t contentLength() const;

    Verdict verdict() const { return answer; }
    int status() const { return answerStatus; }
    /// Why the answer was refused or writing failed; empty otherwise.
    const std::string& problem() const { return why; }
    const std::string& path() const { return filePath; }
    /// The system's error number behind a FileError (ENOSPC, EROFS...); 0 otherwise.
    int errorNumber() const { return fileErrno; }

    // rt::net::BodyReceiver
    bool receiveHeaders(int status, const rt::net::Headers& headers) override;
    void receiveContentLength(int64_t length) override { ReceiveContentLength(length); }
    bool receiveData(const uint8_t* data, size_t length) override { return ReceiveData(data, length); }
    void completeContent() override { CompleteContent(); }

private:
    bool refuse(Verdict v, std::string reason);
    bool writeAll(const uint8_t* data, size_t length);
    bool flush();

    int64_t _contentLength = -1;
    int64_t _received = 0;
    int _stream = -1; // file descriptor
    int64_t _localFileSize = 0;

    std::string filePath;
    std::vector<uint8_t> buffer;
    size_t buffered = 0;
    int64_t expectedTotal = 0;
    std::string expectedETag;
    int fileErrno = 0;
    Verdict answer = Verdict::Pending;
    int answerStatus = 0;
    std::string why;
};
