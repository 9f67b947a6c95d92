#pragma once
// ConnectionHandler: is the internet reachable? Answered by really fetching a known address, blocking
// the caller for at most `timeoutSeconds`.

#include <string>

class ConnectionHandler {
public:
    /// True when the probe address gave an answer with a status below 400;
    /// false on no network, a failed name lookup, a refused connection or a timeout. Blocks.
    static bool GetConnectionStatus();

    // Settings, set by the application from the book's configuration.
    /// Address fetched by the probe. Empty: no probe is configured, which reads as "not connected".
    static std::string probeURL;
    static double timeoutSeconds; // 3 s by default
};
