// HttpClient over libcurl's multi interface.
//   1. Transfer: the client-side record of one easy handle; callbacks reach the request through it,
//      so a released request simply reads as absent.
//   2. Callbacks: header lines, body blocks, handing headers and data to the receiver.
//   3. The client: send, poll, completion, release.
//   4. blockingGet and urlEncode.

#include "runtime/net/HttpClient.h"

#include <algorithm>
#include <charconv>
#include <mutex>

#include <curl/curl.h>

#include "runtime/base/Log.h"

#ifndef CURL_WRITEFUNC_ERROR
// Fallback for curl headers that lack the constant. A write callback that returns anything but the
// number of bytes it was given ends the transfer with CURLE_WRITE_ERROR.
#define CURL_WRITEFUNC_ERROR 0xFFFFFFFF
#endif

namespace rt::net {

std::string defaultUserAgent() {
    return std::string("Tetradio/") + TETRADIO_VERSION_TEXT;
}

namespace {

// The client's constructor, blockingGet and urlEncode each call this before touching curl, so
// whichever runs first does the global set-up, and once_flag keeps two threads from doing it
// together.
void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    // The tail also loses CR and LF because curl hands over header lines with their line end; the
    // blank line that closes a header block thus becomes empty.
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

/// A Content-Length value: decimal digits only, else -1.
int64_t parseLength(std::string_view text) {
    text = trim(text);
    if (text.empty()) return -1;
    int64_t value = -1;
    // from_chars takes a leading minus, hence the check for negative values. "12, 12" stops at the
    // comma and a number beyond 64 bits sets ec; both give -1.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < 0) return -1;
    return value;
}

// Used on addresses and request headers: a CR or LF inside one would end its line and let the rest
// pass as further header lines.
bool hasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

/// Options every transfer shares, blocking or not. Returns curl's complaint, if any.
CURLcode applyCommonOptions(CURL* easy, const std::string& url, const HttpSettings& s, char* errorBuffer) {
    // The first failure sticks: later set calls do nothing, and the caller gets the code of the
    // option that failed. curl copies the strings but keeps the errorBuffer pointer, so that
    // buffer must live as long as the handle.
    CURLcode rc = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_ERRORBUFFER, errorBuffer);
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    // Package addresses come from a server; only web protocols may be reached, also via redirects.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, long(s.maxRedirects));
    set(CURLOPT_CONNECTTIMEOUT_MS, long(s.connectTimeoutMs));
    // Zero or less leaves curl's default, which is no overall limit; the connect timeout and the
    // low-speed rule still apply.
    if (s.totalTimeoutMs > 0) set(CURLOPT_TIMEOUT_MS, long(s.totalTimeoutMs));
    set(CURLOPT_LOW_SPEED_LIMIT, long(s.lowSpeedLimitBytesPerSecond));
    set(CURLOPT_LOW_SPEED_TIME, long(s.lowSpeedTimeSeconds));
    set(CURLOPT_SSL_VERIFYPEER, 1L);
    set(CURLOPT_SSL_VERIFYHOST, 2L);
    set(CURLOPT_USERAGENT, s.userAgent.c_str());
    set(CURLOPT_BUFFERSIZE, long(s.receiveBufferBytes));
    return rc;
}

} // namespace

// ---- 1. Transfer ----

struct Transfer {
    // Back pointer used by the request's destructor and by onBody, which reads the block size and
    // text limit from its settings.
    HttpClient::Impl* client = nullptr;
    HttpRequest* request = nullptr; // null once the owner released the request
    CURL* easy = nullptr;
    // curl keeps only the pointer to this list, so it is freed after the easy handle.
    curl_slist* headerList = nullptr;
    bool added = false;      // in the multi handle
    std::string abortReason; // set when we stopped the transfer; it then fails whatever curl says
    // curl hands body data over in 16 KiB pieces whatever the buffer size; they are gathered here so a
    // receiver gets blocks up to receiveBufferBytes (handed over when full and after every perform).
    std::string pending;
    // curl writes into this array through a stored pointer. The Transfer sits on the heap behind a
    // unique_ptr, so its address holds while the transfers vector grows.
    char errorBuffer[CURL_ERROR_SIZE] = {};

    static size_t onHeader(char* buffer, size_t size, size_t count, void* userdata);
    static size_t onBody(char* buffer, size_t size, size_t count, void* userdata);
    /// Hands the final answer's headers to the receiver once. False: the transfer must stop.
    /// `keep` is the callback's own reference: when it is the last one, the owner let go.
    static bool deliverHeaders(const std::shared_ptr<HttpRequest>& keep, std::string& abortReason);
    /// Hands gathered data to the receiver. False: the transfer must stop.
    static bool deliverData(const std::shared_ptr<HttpRequest>& keep, std::string& data,
                            std::string& abortReason);
};

struct HttpClient::Impl {
    HttpSettings settings;
    CURLM* multi = nullptr;
    // Owns each Transfer, and through destroy its curl handle. Requests only point at them.
    std::vector<std::unique_ptr<Transfer>> transfers;
    std::vector<std::weak_ptr<HttpRequest>> failedAtSend; // their onComplete runs in the next poll
    bool inPerform = false; // curl is calling us: handles may not be added or removed now
    // Set for the whole of poll, callbacks included; poll and the client's destructor both verify
    // that it is clear.
    bool inPoll = false;

    // On failure the request is settled here, but its Transfer stays listed until the request is
    // released or the client closes. m_done keeps addPending from trying it again.
    void add(Transfer& t) {
        CURLMcode rc = curl_multi_add_handle(multi, t.easy);
        if (rc == CURLM_OK)
            t.added = true;
        else if (t.request) {
            t.request->m_error = curl_multi_strerror(rc);
            t.request->m_done = true;
            failedAtSend.push_back(t.request->weak_from_this());
        }
    }

    // Must not run while inPerform is set. The handle leaves the multi before its cleanup, and the
    // request's pointer is cleared so that its destructor does not come back here. The final erase
    // frees *t, so callers must not touch it afterwards.
    void destroy(Transfer* t) {
        if (t->added) curl_multi_remove_handle(multi, t->easy);
        curl_easy_cleanup(t->easy);
        curl_slist_free_all(t->headerList);
        if (t->request) t->request->m_transfer = nullptr;
        auto it =
            std::find_if(transfers.begin(), transfers.end(), [t](const auto& p) { return p.get() == t; });
        VERIFY(it != transfers.end());
        transfers.erase(it);
    }

    // Reached from the request's destructor. Clearing the pointer first keeps destroy from writing
    // to a request that is going away.
    void release(Transfer* t) {
        t->request = nullptr;
        if (!inPerform) destroy(t);
        // else: swept right after curl_multi_perform returns; callbacks see no request meanwhile
    }

    // Picks up requests sent from a receiver during curl_multi_perform, which send could not add
    // at that point.
    void addPending() {
        for (auto& t : transfers)
            if (!t->added && t->request && !t->request->m_done) add(*t);
    }

    // Runs from the back because destroy erases the entry, which shifts only those after it.
    void sweepReleased() {
        for (size_t i = transfers.size(); i-- > 0;)
            if (!transfers[i]->request) destroy(transfers[i].get());
    }

    void deliverPending() {
        // The requests are noted first and visited afterwards: a receiver may send or release
        // requests, which changes transfers and would break a loop over it.
        std::vector<std::weak_ptr<HttpRequest>> waiting;
        for (auto& t : transfers)
            if (t->request && !t->pending.empty()) waiting.push_back(t->request->weak_from_this());
        for (auto& weak : waiting) {
            auto keep = weak.lock(); // a receiver may release any request, its own included
            if (!keep || !keep->m_transfer) continue;
            // If the owner lets go during delivery, finish is skipped. Dropping keep then runs the
            // request's destructor, which destroys the transfer at once since curl is not running.
            Transfer* t = keep->m_transfer;
            // Stopped outside curl's callbacks: end it now rather than wait for more data.
            if (!Transfer::deliverData(keep, t->pending, t->abortReason) && keep.use_count() > 1)
                finish(t, CURLE_WRITE_ERROR);
        }
    }

    /// The transfer is over (curl says so, or we stopped it): drop the handle, settle the request and
    /// run its callbacks.
    void finish(Transfer* t, CURLcode code);
};

// m_transfer is null once the transfer finished or the client closed, so a request may outlive its
// client.
HttpRequest::~HttpRequest() {
    if (m_transfer) m_transfer->client->release(m_transfer);
}

// ---- 2. Callbacks ----

size_t Transfer::onHeader(char* buffer, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    size_t total = size * count;
    HttpRequest* r = t->request;
    // Returning less than the line's size makes curl abort the transfer; sweepReleased removes it
    // after the perform.
    if (!r) return 0;
    std::string_view line(buffer, total);
    if (line.rfind("HTTP/", 0) == 0) {
        // A new answer begins (after an interim answer or a redirect): only the last one counts.
        r->m_headers.clear();
        r->m_expectedLength = -1;
        // For "HTTP/1.1 200 OK" the space is at index 8, the rest is "200 OK", and its first three
        // characters give 200. A line without a number leaves the status 0.
        size_t space = line.find(' ');
        int status = 0;
        if (space != std::string_view::npos) {
            std::string_view rest = line.substr(space + 1);
            std::from_chars(rest.data(), rest.data() + std::min<size_t>(3, rest.size()), status);
        }
        r->m_status = status;
        return total;
    }
    std::string_view content = trim(line);
    // The blank line ends the header block. Interim 1xx answers keep the length at -1; a
    // redirect's length is reset by the next status line.
    if (content.empty()) {
        if (r->m_status >= 200) r->m_expectedLength = parseLength(r->m_headers.get("content-length"));
        return total;
    }
    // Tested on the raw line, since trim has already removed the leading blank from content.
    if (line.front() == ' ' || line.front() == '\t') {
        r->m_headers.continueLast(content); // obsolete line folding
        return total;
    }
    size_t colon = content.find(':');
    if (colon == std::string_view::npos || colon == 0) return total; // not a field; ignored
    r->m_headers.add(std::string(trim(content.substr(0, colon))),
                     std::string(trim(content.substr(colon + 1))));
    return total;
}

// Called at the first body block, or from finish when no body came, as after a HEAD. The flag is
// set before the receiver runs, so a refusal is not asked for twice. False with an empty
// abortReason means that the owner released the request.
bool Transfer::deliverHeaders(const std::shared_ptr<HttpRequest>& keep, std::string& abortReason) {
    HttpRequest& r = *keep;
    if (r.m_headersDelivered) return true;
    r.m_headersDelivered = true;
    if (!r.m_receiver) return true;
    if (!r.m_receiver->receiveHeaders(r.m_status, r.m_headers)) {
        r.m_stoppedByReceiver = true;
        abortReason = concat("The receiver refused the answer (status ", r.m_status, ")");
        return false;
    }
    // receiveHeaders may have dropped the owner's last reference; keep then holds the only one,
    // and the receiver is not called again.
    if (keep.use_count() == 1) return false;
    if (r.m_expectedLength >= 0) r.m_receiver->receiveContentLength(r.m_expectedLength);
    return keep.use_count() > 1;
}

// Needs a request with a receiver, which holds because onBody fills pending only for those. The
// block is cleared whatever the receiver answers, so no byte is handed over twice.
bool Transfer::deliverData(const std::shared_ptr<HttpRequest>& keep, std::string& data,
                           std::string& abortReason) {
    if (data.empty()) return true;
    HttpRequest& r = *keep;
    bool more = r.m_receiver->receiveData(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    data.clear();
    if (keep.use_count() == 1) return false;
    if (!more) {
        r.m_stoppedByReceiver = true;
        abortReason = "The receiver stopped the transfer";
    }
    return more;
}

size_t Transfer::onBody(char* buffer, size_t size, size_t count, void* userdata) {
    auto* t = static_cast<Transfer*>(userdata);
    size_t total = size * count;
    // A transfer that was released or already stopped takes no more data.
    if (!t->request || !t->abortReason.empty()) return CURL_WRITEFUNC_ERROR;
    // Held for the duration of the callback: a receiver that releases its own request must not be
    // destroyed under itself. Whether the owner let go is checked after.
    std::shared_ptr<HttpRequest> keep = t->request->shared_from_this();
    HttpRequest& r = *keep;
    size_t result = total;
    if (!deliverHeaders(keep, t->abortReason)) {
        result = CURL_WRITEFUNC_ERROR;
    } else if (total > 0) {
        // Counted on arrival, so progress can run ahead of what the receiver has seen by the bytes
        // still in pending.
        r.m_bytesReceived += int64_t(total);
        if (r.m_receiver) {
            // At least 1, because a block size of 0 would make take 0 and the loop endless.
            size_t block = std::max<size_t>(1, t->client->settings.receiveBufferBytes);
            if (t->pending.capacity() < block) t->pending.reserve(block);
            for (size_t done = 0; done < total;) {
                // With a block of 40000 and pieces of 16384, two pieces leave 32768 pending. The
                // third gives 7232 to fill the block, which is delivered, and its other 9152 bytes
                // start the next one.
                size_t take = std::min(total - done, block - t->pending.size());
                t->pending.append(buffer + done, take);
                done += take;
                if (t->pending.size() == block && !deliverData(keep, t->pending, t->abortReason)) {
                    result = CURL_WRITEFUNC_ERROR;
                    break;
                }
            }
        } else if (int64_t(r.m_body.size() + total) > t->client->settings.maxTextBodyBytes) {
            // A body of exactly maxTextBodyBytes still passes. The block that would exceed the
            // limit is not appended, but what came before stays in m_body.
            t->abortReason =
                concat("The answer is larger than ", t->client->settings.maxTextBodyBytes, " bytes");
            result = CURL_WRITEFUNC_ERROR;
        } else {
            r.m_body.append(buffer, total);
        }
    }
    keep.reset(); // may run the destructor, which marks the transfer released
    // t is still valid here even if the request just died: inPerform is set, so release only
    // cleared t->request and left the destruction to the sweep.
    return t->request ? result : CURL_WRITEFUNC_ERROR;
}

// ---- 3. The client ----

HttpClient::HttpClient(HttpSettings settings) : m_impl(std::make_unique<Impl>()) {
    initCurlOnce();
    m_impl->settings = std::move(settings);
    m_impl->multi = curl_multi_init();
    VERIFY(m_impl->multi);
}

HttpClient::~HttpClient() {
    VERIFY(!m_impl->inPoll);
    // Each handle has to leave the multi before curl_multi_cleanup. Requests cut off here get an
    // error, but their onComplete is not run.
    while (!m_impl->transfers.empty()) {
        Transfer* t = m_impl->transfers.back().get();
        if (HttpRequest* r = t->request; r && !r->m_done) {
            r->m_error = "The HTTP client was closed";
            r->m_done = true;
        }
        m_impl->destroy(t);
    }
    curl_multi_cleanup(m_impl->multi);
}

std::shared_ptr<HttpRequest> HttpClient::get(std::string url) {
    HttpRequestOptions options;
    options.url = std::move(url);
    return send(std::move(options));
}

std::shared_ptr<HttpRequest> HttpClient::head(std::string url) {
    HttpRequestOptions options;
    options.method = HttpMethod::Head;
    options.url = std::move(url);
    return send(std::move(options));
}

std::shared_ptr<HttpRequest> HttpClient::postForm(std::string url,
                                                  std::vector<std::pair<std::string, std::string>> fields) {
    HttpRequestOptions options;
    options.method = HttpMethod::PostForm;
    options.url = std::move(url);
    options.formFields = std::move(fields);
    return send(std::move(options));
}

std::shared_ptr<HttpRequest> HttpClient::send(HttpRequestOptions options) {
    // Headers and form fields are used up in this call, so they are taken out before the remaining
    // options move into the request.
    auto headers = std::move(options.headers);
    auto fields = std::move(options.formFields);
    auto request = std::make_shared<HttpRequest>(HttpRequest::Key{}, std::move(options));
    // The caller still gets a request, already done. Its onComplete waits for poll, so it does not
    // run before send has returned the pointer; the list holds it weakly, so dropping the request
    // cancels the callback.
    auto refuse = [&](std::string why) {
        logWarning("HTTP request to ", clipForLog(request->m_url), " not sent: ", clipForLog(why));
        request->m_error = std::move(why);
        request->m_done = true;
        m_impl->failedAtSend.push_back(request);
        return request;
    };
    if (request->m_url.empty()) return refuse("empty address");
    if (hasLineBreak(request->m_url)) return refuse("the address holds a line break");
    // A colon in a name would move the split between name and value.
    for (const auto& [name, value] : headers)
        if (name.empty() || hasLineBreak(name) || hasLineBreak(value) || name.find(':') != std::string::npos)
            return refuse("malformed request header \"" + name + "\"");

    CURL* easy = curl_easy_init();
    if (!easy) return refuse("could not create a transfer");
    auto transfer = std::make_unique<Transfer>();
    Transfer& t = *transfer;
    t.client = m_impl.get();
    t.request = request.get();
    t.easy = easy;
    // Moving the unique_ptr into the vector leaves the object where it is, so t stays valid.
    m_impl->transfers.push_back(std::move(transfer));
    request->m_transfer = &t;

    CURLcode rc = applyCommonOptions(easy, request->m_url, m_impl->settings, t.errorBuffer);
    // Carries on from the common options' result, so an earlier failure skips everything below.
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(easy, option, value);
    };
    set(CURLOPT_PRIVATE, &t);
    set(CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    set(CURLOPT_HEADERDATA, &t);
    set(CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    set(CURLOPT_WRITEDATA, &t);
    switch (request->m_method) {
    case HttpMethod::Get:
        set(CURLOPT_HTTPGET, 1L);
        break;
    case HttpMethod::Head:
        set(CURLOPT_NOBODY, 1L);
        break;
    case HttpMethod::PostForm: {
        // Fields ("q", "a b") and ("n", "1") give "q=a%20b&n=1". The size is set before
        // COPYPOSTFIELDS because curl copies that many bytes at that call, after which body may
        // go.
        std::string body;
        for (const auto& [name, value] : fields) {
            if (!body.empty()) body += '&';
            body += urlEncode(name);
            body += '=';
            body += urlEncode(value);
        }
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
        set(CURLOPT_COPYPOSTFIELDS, body.c_str());
        break;
    }
    }
    for (const auto& [name, value] : headers) {
        // "Name;" is curl's way to send a field with an empty value.
        std::string line = value.empty() ? name + ";" : name + ": " + value;
        curl_slist* grown = curl_slist_append(t.headerList, line.c_str());
        // A failed append leaves the old list intact, still owned by t.headerList and freed by
        // destroy.
        if (!grown) {
            rc = CURLE_OUT_OF_MEMORY;
            break;
        }
        t.headerList = grown;
    }
    if (t.headerList) set(CURLOPT_HTTPHEADER, t.headerList);
    if (rc != CURLE_OK) {
        std::string why = curl_easy_strerror(rc);
        // Unlinks the request from its transfer first, so the refused request no longer points at
        // a freed one.
        m_impl->destroy(&t);
        return refuse(why);
    }
    // During curl_multi_perform the handle may not be added; addPending does it at the next poll.
    if (!m_impl->inPerform) m_impl->add(t);
    return request;
}

// Everything needed from t is read before destroy frees it. From then on only the request is used,
// held by keep while its receiver and callback run.
void HttpClient::Impl::finish(Transfer* t, CURLcode code) {
    HttpRequest* r = t->request;
    long status = 0;
    curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
    std::string pending = std::move(t->pending);
    bool aborted = !t->abortReason.empty();
    // The first text available wins: our own abort reason, then curl's detailed message, then its
    // general text for the code.
    std::string reason = aborted             ? t->abortReason
                         : t->errorBuffer[0] ? std::string(t->errorBuffer)
                                             : std::string(curl_easy_strerror(code));
    destroy(t); // the request no longer needs its handle
    if (!r) return;

    std::shared_ptr<HttpRequest> keep = r->shared_from_this();
    auto released = [&] { return keep.use_count() == 1; };
    // 0 means curl saw no answer; m_status then keeps its value.
    if (status > 0) r->m_status = int(status);
    // CURLE_OK means that an answer came, whatever its status: a 404 leaves m_error empty. An
    // answer without a body has not shown its headers yet, so they go out now, ahead of
    // completeContent.
    if (code == CURLE_OK) {
        std::string refused;
        if (!Transfer::deliverHeaders(keep, refused))
            r->m_error = refused.empty() ? "Request released" : refused;
        else if (!released() && r->m_receiver)
            r->m_receiver->completeContent();
    } else {
        r->m_error = reason.empty() ? "Transfer failed" : reason;
    }
    // Set before the callback, which therefore sees a settled request.
    r->m_done = true;
    if (released() || !r->m_onComplete) return;
    // Moved out so that it runs once and its captures are freed afterwards; a callback holding its
    // own request's shared_ptr would otherwise keep that request alive.
    auto callback = std::move(r->m_onComplete);
    callback(*r);
}

const HttpSettings& HttpClient::settings() const {
    return m_impl->settings;
}

void HttpClient::poll() {
    VERIFY(!m_impl->inPoll); // not from inside a receiver or a completion callback
    m_impl->inPoll = true;
    m_impl->addPending();
    int running = 0;
    m_impl->inPerform = true;
    curl_multi_perform(m_impl->multi, &running);
    m_impl->inPerform = false;
    // The order matters: released transfers go first, then gathered bytes are delivered, and only
    // then are finished transfers settled, so a receiver has its last block before
    // completeContent.
    m_impl->sweepReleased();
    m_impl->deliverPending();

    int queued = 0;
    // msg does not survive the removal of its handle, so the result is passed by value and the
    // queue is asked afresh each round.
    while (CURLMsg* msg = curl_multi_info_read(m_impl->multi, &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        Transfer* t = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
        VERIFY(t);
        m_impl->finish(t, msg->data.result); // callbacks may release or start other requests
    }

    // Taken out whole, so a request refused by one of these callbacks waits for the next poll
    // instead of changing the list under the loop.
    auto failed = std::move(m_impl->failedAtSend);
    m_impl->failedAtSend.clear();
    for (auto& weak : failed) {
        auto r = weak.lock();
        if (!r || !r->m_onComplete) continue;
        auto callback = std::move(r->m_onComplete);
        callback(*r);
    }
    m_impl->inPoll = false;
}

void HttpClient::waitForActivity(int maxMs) {
    if (activeCount() == 0 && m_impl->failedAtSend.empty()) return;
    // curl_multi_poll sleeps even when there is no socket to watch, so a waiting loop does not
    // spin. A negative maxMs counts as 0.
    curl_multi_poll(m_impl->multi, nullptr, 0, std::max(0, maxMs), nullptr);
}

// Leaves out transfers whose request was released and those that failed to start, though both may
// still be listed.
size_t HttpClient::activeCount() const {
    return size_t(std::count_if(m_impl->transfers.begin(), m_impl->transfers.end(),
                                [](const auto& t) { return t->request && !t->request->m_done; }));
}

// ---- 4. blockingGet and urlEncode ----

namespace {
struct BlockingSink {
    std::string body;
    size_t maxBytes = 0;
    // Tells a stop at the limit from a real write error, as curl reports both with the same code.
    bool full = false;
};

size_t onBlockingBody(char* buffer, size_t size, size_t count, void* userdata) {
    auto* sink = static_cast<BlockingSink*>(userdata);
    size_t total = size * count;
    // Cannot wrap below zero, since body never grows past maxBytes. With a limit of 80 and 70
    // bytes held, a block of 30 adds 10 and stops the transfer.
    size_t room = sink->maxBytes - sink->body.size();
    sink->body.append(buffer, std::min(room, total));
    if (sink->body.size() >= sink->maxBytes) {
        sink->full = true; // enough: stop reading rather than fetch the rest
        return CURL_WRITEFUNC_ERROR;
    }
    return total;
}
} // namespace

Result<BlockingAnswer> blockingGet(const std::string& url, double timeoutSeconds, size_t maxBodyBytes,
                                   const HttpSettings& settings) {
    initCurlOnce();
    if (hasLineBreak(url)) return fail("the address holds a line break");
    CURL* easy = curl_easy_init();
    if (!easy) return fail("could not create a transfer");
    HttpSettings s = settings;
    // At least 1 ms, because 0 would mean no limit at all: 0.0004 s rounds down to 0 and becomes
    // 1.
    s.totalTimeoutMs = std::max<int64_t>(1, int64_t(timeoutSeconds * 1000.0));
    s.connectTimeoutMs = std::min(s.connectTimeoutMs, s.totalTimeoutMs);
    char errorBuffer[CURL_ERROR_SIZE] = {};
    BlockingSink sink;
    sink.maxBytes = maxBodyBytes;
    CURLcode rc = applyCommonOptions(easy, url, s, errorBuffer);
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &onBlockingBody);
    if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sink);
    if (rc == CURLE_OK) rc = curl_easy_perform(easy);
    long status = 0;
    // The status must be read before the cleanup frees the handle.
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(easy);
    // Stopping at maxBodyBytes ends in CURLE_WRITE_ERROR but is a success here; the body so far is
    // the answer.
    if (rc != CURLE_OK && !(rc == CURLE_WRITE_ERROR && sink.full))
        return fail(errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc)));
    BlockingAnswer answer;
    answer.status = int(status);
    answer.body = std::move(sink.body);
    return answer;
}

std::string clipForLog(std::string_view text, size_t maxChars) {
    std::string out(text.substr(0, maxChars));
    // The cast matters where char is signed: bytes from 0x80 up would be negative and turn into
    // '?', spoiling UTF-8 text.
    for (char& c : out)
        if ((unsigned char)c < ' ' || c == 0x7f) c = '?';
    // A text of 400 bytes with the default limit gives its first 300 and "... (400 bytes)".
    if (text.size() > maxChars) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

std::string urlEncode(std::string_view text) {
    initCurlOnce();
    // "a b&c" becomes "a%20b%26c". The result is curl's allocation, so it is copied and returned
    // through curl_free.
    char* escaped = curl_easy_escape(nullptr, text.data(), int(text.size()));
    VERIFY(escaped);
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

} // namespace rt::net
