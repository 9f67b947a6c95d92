#include "runtime/net/DefaultClient.h"

#include <memory>

#include "runtime/scene/Runtime.h"

namespace rt::net {

namespace {
std::unique_ptr<HttpClient>& shared() {
    static std::unique_ptr<HttpClient> client;
    return client;
}

// The hook owns a token; once the runtime (and with it the hook) is gone the token expires, so a later
// runtime at the same address gets a hook of its own.
struct Installed {
    Runtime* runtime = nullptr;
    std::weak_ptr<int> token;
};
Installed& installed() {
    static Installed i;
    return i;
}
} // namespace

HttpClient& defaultClient() {
    auto& client = shared();
    if (!client) client = std::make_unique<HttpClient>();
    return *client;
}

void configureDefaultClient(HttpSettings settings) {
    shared() = std::make_unique<HttpClient>(std::move(settings));
}

void pollDefaultClientEachFrame(Runtime& runtime) {
    Installed& i = installed();
    if (i.runtime == &runtime && !i.token.expired()) return;
    auto token = std::make_shared<int>(0);
    i.runtime = &runtime;
    i.token = token;
    Runtime* rt = &runtime;
    runtime.addHook(FramePhase::Input, [token, rt] {
        HttpClient& client = defaultClient();
        // On the virtual clock frames cost no real time, so a transfer would seem to take forever:
        // while one is under way, each frame gives the network a moment of real time.
        if (rt->clock().mode() == ClockMode::Virtual && client.activeCount() > 0) client.waitForActivity(2);
        client.poll();
    });
}

bool serviceDefaultClient(int maxMs) {
    auto& client = shared();
    if (!client || client->activeCount() == 0) return false;
    client->waitForActivity(maxMs);
    client->poll();
    return true;
}

} // namespace rt::net
