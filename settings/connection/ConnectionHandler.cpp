#include "settings/connection/ConnectionHandler.h"

#include "runtime/base/Log.h"
#include "runtime/net/HttpClient.h"

std::string ConnectionHandler::probeURL;
double ConnectionHandler::timeoutSeconds = 3.0;

bool ConnectionHandler::GetConnectionStatus() {
    if (probeURL.empty()) {
        rt::logWarning("connection probe: no probe address is configured");
        return false;
    }
    // At most 80 bytes of the body are read: the answer itself is what counts.
    auto answer = rt::net::blockingGet(probeURL, timeoutSeconds, 80);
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
