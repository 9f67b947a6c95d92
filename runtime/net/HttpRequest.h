#pragma once
// One HTTP exchange, created by HttpClient::send() and shared with its owner. Releasing the last
// std::shared_ptr removes the transfer at once; no callback runs after that, even mid-transfer.
// A routine waits for it with `co_await until(request)` (anything with isDone()).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/net/BodyReceiver.h"
#include "runtime/net/Headers.h"

namespace rt::net {

class HttpClient;
class HttpRequest;
struct Transfer;

enum class HttpMethod { Get, Head, PostForm };

/// What to send. The body is kept as text unless a receiver is given.
struct HttpRequestOptions {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    /// Request header fields; a name or value holding a line break is refused (logged, not sent).
    std::vector<std::pair<std::string, std::string>> headers;
    /// Form fields of a PostForm, sent URL-encoded as name=value&name=value.
    std::vector<std::pair<std::string, std::string>> formFields;
    std::unique_ptr<BodyReceiver> receiver;
    /// Runs once inside poll() when the request is done (with or without an answer).
    std::function<void(HttpRequest&)> onComplete;
};

class HttpRequest : public std::enable_shared_from_this<HttpRequest> {
    struct Key {};

public:
    HttpRequest(Key, HttpRequestOptions options);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    const std::string& url() const { return m_url; }
    HttpMethod method() const { return m_method; }

    /// An answer arrived completely, or the transfer failed.
    bool isDone() const { return m_done; }
    /// Network error text (refused, timed out, cut short, stopped); empty when a whole answer arrived.
    /// An error status such as 404 is an answer, not an error.
    const std::string& error() const { return m_error; }
    bool hasError() const { return !m_error.empty(); }
    /// The receiver refused the headers or the data (error() says so too).
    bool stoppedByReceiver() const { return m_stoppedByReceiver; }

    /// Status of the final answer; 0 until its status line arrived.
    int status() const { return m_status; }
    const Headers& headers() const { return m_headers; }
    const std::string& header(std::string_view name) const { return m_headers.get(name); }
    /// The body, when no receiver was given.
    const std::string& bodyText() const { return m_body; }

    /// Body bytes of the final answer received so far.
    int64_t bytesReceived() const { return m_bytesReceived; }
    /// Content-Length of the final answer; -1 when unknown.
    int64_t expectedLength() const { return m_expectedLength; }
    /// bytesReceived / expectedLength in 0..1; 0 while the length is unknown, 1 once a whole answer arrived.
    float progress() const;

    BodyReceiver* receiver() const { return m_receiver.get(); }

private:
    friend class HttpClient;
    friend struct Transfer;

    std::string m_url;
    HttpMethod m_method;
    std::unique_ptr<BodyReceiver> m_receiver;
    std::function<void(HttpRequest&)> m_onComplete;

    Headers m_headers;
    std::string m_body;
    std::string m_error;
    int m_status = 0;
    int64_t m_bytesReceived = 0;
    int64_t m_expectedLength = -1;
    bool m_done = false;
    bool m_stoppedByReceiver = false;
    bool m_headersDelivered = false;

    Transfer* m_transfer = nullptr; // owned by the client; null once finished or detached
};

} // namespace rt::net
