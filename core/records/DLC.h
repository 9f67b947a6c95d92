#pragma once
// DLC: the stored record of one content package, kept under its file name.

#include <cstdint>
#include <string>

struct DLC {
    std::string URL;  // as configured: placeholder server prefix and "platform_OS"; later the real address
    std::string name; // display name
    std::string id;   // lesson id of the lesson it holds
    bool isDownloaded = false;
    bool isUpdated = false;
    std::string remoteETag;
    int64_t remoteFileSize = 0; // 64-bit: packages may exceed 2 GiB
    int64_t localFileSize = 0;

    /// The last segment of the address's path, percent-escapes decoded: the storage key.
    std::string fileName() const;

    template <class V>
    void fields(V& v) {
        v("URL", URL);
        v("name", name);
        v("id", id);
        v("isDownloaded", isDownloaded);
        v("isUpdated", isUpdated);
        v("remoteETag", remoteETag);
        v("remoteFileSize", remoteFileSize);
        v("localFileSize", localFileSize);
    }
};

/// The last path segment of an address (query and fragment cut off), percent-decoded.
std::string lastPathSegment(const std::string& url);
