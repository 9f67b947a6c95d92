#pragma once
// A streaming destination for a response body (a package file, for instance). Called on the main
// thread from inside HttpClient::poll(); owned by its request and released with it.

#include <cstddef>
#include <cstdint>

#include "runtime/net/Headers.h"

namespace rt::net {

class BodyReceiver {
public:
    virtual ~BodyReceiver() = default;
    /// Status line and headers of the final answer are complete (redirects and interim answers are not
    /// shown). Return false to abort the transfer, e.g. when the answer would not continue a file.
    virtual bool receiveHeaders(int status, const Headers& headers) {
        (void)status;
        (void)headers;
        return true;
    }
    /// From this answer's Content-Length, when it has a valid one; called right after receiveHeaders.
    virtual void receiveContentLength(int64_t length) { (void)length; }
    /// A block of body bytes, never empty. Return false to stop receiving (the transfer is aborted).
    virtual bool receiveData(const uint8_t* data, size_t length) = 0;
    /// The whole answer arrived. Not called when the transfer failed or was stopped.
    virtual void completeContent() {}
};

} // namespace rt::net
