#pragma once
// HTTP over libcurl's multi interface, driven by the frame loop: poll() once per frame runs every
// transfer a step and calls receivers and completion callbacks, all on the calling (main) thread.
// blockingGet() is the one call that blocks; it serves the connectivity probe.

#include <cstddef>
#include <memory>
#include <string>

#include "runtime/base/Result.h"
#include "runtime/net/HttpRequest.h"
#include "runtime/net/HttpSettings.h"

namespace rt::net {

class HttpClient {
public:
    explicit HttpClient(HttpSettings settings = {});
    /// Requests still alive read as done with an error afterwards.
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    /// Starts a transfer (it moves on the next poll). Bad options give a request that is already done
    /// with an error.
    std::shared_ptr<HttpRequest> send(HttpRequestOptions options);
    std::shared_ptr<HttpRequest> get(std::string url);
    std::shared_ptr<HttpRequest> head(std::string url);
    std::shared_ptr<HttpRequest> postForm(std::string url,
                                          std::vector<std::pair<std::string, std::string>> fields);

    /// Moves every transfer as far as it goes without waiting. Call once per frame; not from a callback.
    void poll();
    /// Sleeps until a transfer has something to do or maxMs passed (headless loops, tests, benchmarks).
    void waitForActivity(int maxMs);
    /// Transfers started and not yet done.
    size_t activeCount() const;

    const HttpSettings& settings() const;

private:
    friend class HttpRequest;
    friend struct Transfer;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

struct BlockingAnswer {
    int status = 0;
    /// At most the first maxBodyBytes bytes of the body.
    std::string body;
};

/// A plain GET that blocks the caller for at most timeoutSeconds in all (connecting included). An error
/// status is an answer; no answer at all is a failure with curl's error text.
Result<BlockingAnswer> blockingGet(const std::string& url, double timeoutSeconds = 3.0,
                                   size_t maxBodyBytes = 80, const HttpSettings& settings = {});

/// Outside text (a server's body, a header, an address) made fit for one log line: control characters
/// shown as '?', and cut to `maxChars` with the full length said.
std::string clipForLog(std::string_view text, size_t maxChars = 300);

/// URL-encodes one form value or query value (RFC 3986 unreserved characters stay as they are).
std::string urlEncode(std::string_view text);

} // namespace rt::net
