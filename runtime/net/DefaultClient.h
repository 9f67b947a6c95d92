#pragma once
// The one HttpClient the application's components share, and its per-frame polling.
//
//   rt::net::configureDefaultClient(settings);     // at start-up, before any request
//   rt::net::pollDefaultClientEachFrame(runtime);  // any number of times: installs one hook per runtime
//   auto request = rt::net::defaultClient().get(url);

#include "runtime/net/HttpClient.h"

namespace rt {
class Runtime;
}

namespace rt::net {

/// Made on first use with default settings.
HttpClient& defaultClient();
/// Replaces the shared client by one with these settings; requests of the old one read as done with an
/// error afterwards.
void configureDefaultClient(HttpSettings settings);
/// Polls the shared client in the input phase of every frame of `runtime`, so routines see answers the
/// same frame. Repeated calls for the same runtime add nothing.
void pollDefaultClientEachFrame(Runtime& runtime);
/// Between frames: while a transfer of the shared client is under way, waits at most maxMs for it and
/// moves it on (receivers run here too, on the calling thread). False at once when nothing is under way.
/// A loop that waits for its next frame calls it instead of sleeping, so a download is not held to
/// what the socket buffers hold once a frame.
bool serviceDefaultClient(int maxMs);

} // namespace rt::net
