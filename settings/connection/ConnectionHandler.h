#pragma once
// ConnectionHandler: is the internet reachable? Answered by really fetching a known address. probe() is
// a routine that waits for the answer on later frames, so the window keeps drawing; the blocking form
// is left for callers outside the frame loop.

#include <string>

#include "runtime/scene/Routine.h"

class ConnectionHandler {
public:
    /// True when the probe address gave an answer with a status below 400;
    /// false on no network, a failed name lookup, a refused connection or a timeout. Blocks.
    static bool GetConnectionStatus();
    /// The same without blocking: sets `connected` once the answer is in (or `timeoutSeconds` of real
    /// time passed). Await it from a routine; `connected` must outlive the wait.
    static rt::Routine probe(bool& connected);

    // Settings, set by the application from the book's configuration.
    /// Address fetched by the probe. Empty: no probe is configured, which reads as "not connected".
    static std::string probeURL;
    static double timeoutSeconds; // 3 s by default
};
