#pragma once
// The four callbacks a downloader may implement. The download manager calls the implementation found on
// its own scene object (any component there that inherits the interface) and skips one nobody implements.

#include "core/events/Events.h"

class IDownloadStart {
public:
    virtual ~IDownloadStart() = default;
    virtual void OnDownloadStart(DownloadStartEvent& e) = 0;
};

class IDownloadProgress {
public:
    virtual ~IDownloadProgress() = default;
    virtual void OnDownloadProgress(DownloadProgressEvent& e) = 0;
};

class IDownloadComplete {
public:
    virtual ~IDownloadComplete() = default;
    virtual void OnDownloadComplete(DownloadCompleteEvent& e) = 0;
};

class IConnectionFailed {
public:
    virtual ~IConnectionFailed() = default;
    virtual void OnConnectionFailed(ConnectionFailedEvent& e) = 0;
};
