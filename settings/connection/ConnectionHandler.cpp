/*
 * Finds out whether the internet is reachable by fetching probeURL, either blocking the caller or
 * as a routine that suspends between frames. Both forms share the static address and timeout, so
 * these must be set before the first call. An empty address, a failed request or a status of 400
 * and above gives "not connected", with the reason logged.
 */
#include "settings/connection/ConnectionHandler.h"

#include <memory>

#include "runtime/base/Log.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/net/HttpClient.h"
#include "runtime/scene/Runtime.h"

std::string ConnectionHandler::probeURL;
double ConnectionHandler::timeoutSeconds = 3.0;

namespace {
// At most 80 bytes of the body are read: the answer itself is what counts.
constexpr size_t kProbeBodyBytes = 80;

class ProbeBody : public rt::net::BodyReceiver {
public:
    // Returning false ends the transfer. Whole chunks are counted: after 50 bytes it goes on,
    // after another 50 the total is 100 and it stops.
    bool receiveData(const uint8_t*, size_t length) override {
        received += length;
        return received < kProbeBodyBytes;
    }
    size_t received = 0;
};
} // namespace

bool ConnectionHandler::GetConnectionStatus() {
    if (probeURL.empty()) {
        rt::logWarning("connection probe: no probe address is configured");
        return false;
    }
    auto answer = rt::net::blockingGet(probeURL, timeoutSeconds, kProbeBodyBytes);
    if (!answer) {
        rt::logInfo("connection probe to ", probeURL, " failed: ", answer.error());
        return false;
    }
    // An error status means the probe reached a server that could not serve it: no usable internet.
    if (answer->status >= 400) {
        rt::logInfo("connection probe to ", probeURL, " answered ", answer->status);
        return false;
    }
    return true;
}

rt::Routine ConnectionHandler::probe(bool& connected) {
    // Cleared before the first exit, so each early co_return below leaves "not connected" behind.
    connected = false;
    if (probeURL.empty()) {
        rt::logWarning("connection probe: no probe address is configured");
        co_return;
    }
    rt::net::HttpRequestOptions options;
    options.url = probeURL;
    options.receiver = std::make_unique<ProbeBody>();
    auto request = rt::net::defaultClient().send(std::move(options));
    auto& clock = rt::Runtime::current().clock();
    // Wall time, not virtual time, so the limit is in real seconds.
    const double deadline = clock.wallTime() + timeoutSeconds;
    // The lambda may hold references to request, clock and deadline because they live in the
    // coroutine's frame while it is suspended.
    co_await rt::until([&] { return request->isDone() || clock.wallTime() >= deadline; });
    // Asked again to learn which condition ended the wait; an answer that is in by the deadline's
    // frame still counts.
    if (!request->isDone()) {
        rt::logInfo("connection probe to ", probeURL, " failed: no answer within ", timeoutSeconds, " s");
        co_return;
    }
    // Stopping after the first bytes is this probe's own doing, not a failure.
    if (request->hasError() && !(request->stoppedByReceiver() && request->status() > 0)) {
        rt::logInfo("connection probe to ", probeURL, " failed: ", rt::net::clipForLog(request->error()));
        co_return;
    }
    // Status 0 needs its own test, since it would pass as "below 400".
    if (request->status() >= 400 || request->status() == 0) {
        rt::logInfo("connection probe to ", probeURL, " answered ", request->status());
        co_return;
    }
    connected = true;
}
