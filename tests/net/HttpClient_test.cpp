/*
 * Drives the HTTP client over loopback against one nginx process shared by the suite, with a fault
 * proxy in between where a test needs a stall, a cut or a look at the raw request. A test starts a
 * request, pumps the client until a condition holds, then checks the request itself. Streamed
 * bodies go to a recording receiver, whose log is shared with the test and so stays readable once
 * request and receiver are gone. The test has to keep the returned pointer, because dropping it
 * ends the transfer. The blocking calls at the end need neither client nor pump.
 */
#include "runtime/net/HttpClient.h"

#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "tests/net/NetTest.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

using namespace rt::net;
using nettest::finish;
using nettest::pumpUntil;
using nettest::ReceiverLog;
using nettest::RecordingReceiver;

namespace {

constexpr int64_t kBigSize = 4 * 1024 * 1024;
// Mixes two-byte Greek letters with ASCII, so bytes and characters differ: 16 characters, but 8 *
// 2 + 8 = 24 bytes. The length checks below count bytes.
const std::string kHello = "Καλημέρα, world\n";

// A linear congruential generator with a fixed seed, so the bytes are the same on every run. The
// multiplication wraps modulo 2^32, which is defined for unsigned types. The top byte of the state
// is used because the low bits of such a generator repeat after short periods. With varied
// content, a lost, doubled or shifted block shows up in a comparison, which a constant fill would
// hide.
std::string patternBytes(int64_t size) {
    std::string s(size_t(size), '\0');
    uint32_t x = 12345;
    for (auto& c : s) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 24);
    }
    return s;
}

// The folder, the big body and the server are made once and shared by the tests of this suite, so
// a test must leave them as it found them. Faults belong in a proxy of the test's own.
class HttpClientTest : public ::testing::Test {
protected:
    // Both files are in place before the server starts. The static pointers are null until this
    // has run, so files() and big() must not be used earlier, for instance in a static
    // initializer.
    static void SetUpTestSuite() {
        rt::setLogToStderr(false);
        s_root = new test::TempDir;
        s_big = new std::string(patternBytes(kBigSize));
        test::writeFile(*s_root / "hello.txt", kHello);
        test::writeFile(*s_root / "big.bin", *s_big);
        s_nginx = new test::NginxServer(s_root->path());
    }
    // The server goes first, as it serves from the folder deleted next.
    static void TearDownTestSuite() {
        delete s_nginx;
        delete s_root;
        delete s_big;
    }

    static std::string files(const std::string& name) { return s_nginx->filesUrl() + name; }
    static const std::string& big() { return *s_big; }

    // Starts a request whose body goes to the given receiver instead of being kept as text. The
    // receiver moves into the request and dies with it, so set its options before the call and
    // look at the results through its log. The caller must hold on to the returned pointer for as
    // long as the transfer should run.
    static std::shared_ptr<HttpRequest>
    getInto(HttpClient& client, std::string url, std::unique_ptr<BodyReceiver> receiver,
            std::vector<std::pair<std::string, std::string>> headers = {}) {
        HttpRequestOptions options;
        options.url = std::move(url);
        options.receiver = std::move(receiver);
        options.headers = std::move(headers);
        return client.send(std::move(options));
    }

    static inline test::TempDir* s_root = nullptr;
    static inline std::string* s_big = nullptr;
    static inline test::NginxServer* s_nginx = nullptr;
};

TEST_F(HttpClientTest, GetKeepsTheBodyAsTextWithStatusAndHeaders) {
    HttpClient client;
    auto r = client.get(files("hello.txt"));
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->bodyText(), kHello);
    EXPECT_EQ(r->header("content-type"), "text/plain");
    // Header names are looked up without regard to case, as HTTP requires. The value is the byte
    // count, 24.
    EXPECT_EQ(r->header("CONTENT-LENGTH"), std::to_string(kHello.size()));
    EXPECT_EQ(r->bytesReceived(), int64_t(kHello.size()));
    EXPECT_EQ(r->expectedLength(), int64_t(kHello.size()));
    EXPECT_EQ(r->progress(), 1.0f);
    // A finished request leaves the client's active set although the test still holds it.
    EXPECT_EQ(client.activeCount(), 0u);
}

TEST_F(HttpClientTest, HeadGivesLengthAndETagWithoutABody) {
    HttpClient client;
    auto r = client.head(files("big.bin"));
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->header("Content-Length"), std::to_string(kBigSize));
    EXPECT_EQ(r->header("etag").front(), '"'); // verbatim, quotes included
    EXPECT_EQ(r->bodyText(), "");
    // Content-Length announces 4 MiB, yet nothing was transferred: bytesReceived counts body
    // bytes, not the announced size.
    EXPECT_EQ(r->bytesReceived(), 0);
}

TEST_F(HttpClientTest, RangedGetAnswersWithThePartOnlyWhileIfRangeMatches) {
    HttpClient client;
    // The real ETag is fetched first, because If-Range yields a part just when the tag still
    // matches the file.
    auto head = client.head(files("big.bin"));
    ASSERT_TRUE(finish(client, head));
    const std::string etag = head->header("ETag");

    struct Case {
        std::string range, ifRange;
        int status;
        int64_t first, length;
        std::string contentRange;
    };
    const std::string size = std::to_string(kBigSize);
    // Range ends are inclusive, so 100-199 is 100 bytes. The second row leaves 4194304 - 4194000 =
    // 304 bytes. In the third the tag does not match, so the server sends the whole file with
    // status 200.
    const Case cases[] = {
        {"bytes=100-199", etag, 206, 100, 100, "bytes 100-199/" + size},
        // The end one past the last byte, as a resume asks for it: nginx clamps it.
        {"bytes=4194000-" + size, etag, 206, 4194000, kBigSize - 4194000, "bytes 4194000-4194303/" + size},
        {"bytes=100-199", "\"changed\"", 200, 0, kBigSize, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range + " If-Range " + c.ifRange);
        auto log = std::make_shared<ReceiverLog>();
        auto r = getInto(client, files("big.bin"), std::make_unique<RecordingReceiver>(log),
                         {{"Range", c.range}, {"If-Range", c.ifRange}});
        ASSERT_TRUE(finish(client, r));
        EXPECT_EQ(r->error(), "");
        EXPECT_EQ(r->status(), c.status);
        // A missing header reads as an empty string, which is what the row answered with 200
        // expects.
        EXPECT_EQ(r->header("Content-Range"), c.contentRange);
        EXPECT_EQ(r->expectedLength(), c.length);
        // Compared as a plain bool, so a failure does not print megabytes of binary data.
        EXPECT_TRUE(log->data == big().substr(size_t(c.first), size_t(c.length)));
    }
}

TEST_F(HttpClientTest, ReceiverGetsHeadersLengthLargeBlocksAndCompletionInOrder) {
    HttpClient client;
    auto log = std::make_shared<ReceiverLog>();
    auto r = getInto(client, files("big.bin"), std::make_unique<RecordingReceiver>(log));
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
    // Data blocks are counted apart and leave no entry in calls, so this list is the same however
    // many reads the body took.
    EXPECT_EQ(log->calls,
              (std::vector<std::string>{"headers 200", "length " + std::to_string(kBigSize), "complete"}));
    EXPECT_TRUE(log->data == big());
    EXPECT_EQ(r->bodyText(), ""); // streamed, not kept
    // How much arrives per read depends on how far nginx ran ahead of us, so only the bounds are sure: never
    // more than our buffer, and past libcurl's own 16 KiB default at least once in 4 MiB.
    EXPECT_LE(log->largestBlock, HttpSettings{}.receiveBufferBytes);
    EXPECT_GT(log->largestBlock, size_t(16 * 1024));
    // The test's log pointer keeps the record alive past the receiver that wrote it.
    r.reset();
    EXPECT_TRUE(log->destroyed); // released with its request
}

TEST_F(HttpClientTest, RedirectIsFollowedAndOnlyTheFinalAnswerIsShown) {
    HttpClient client;
    auto log = std::make_shared<ReceiverLog>();
    auto r = getInto(client, s_nginx->baseUrl() + "redirect/files/hello.txt",
                     std::make_unique<RecordingReceiver>(log));
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->header("Location"), "");
    // The first recorded call already carries the final status, so the receiver did not see the
    // redirect's own headers. The empty Location above shows the same for the request's header
    // list.
    EXPECT_EQ(log->calls.front(), "headers 200");
    EXPECT_EQ(log->data, kHello);
}

TEST_F(HttpClientTest, ReceiverCanRefuseTheAnswerOrStopMidway) {
    // A resume must not append a whole file to a partial one: the proxy makes nginx ignore the range.
    test::FaultProxy proxy(s_nginx->port());
    proxy.setFaults({.ignoreRange = true});
    HttpClient client;

    auto refusing = std::make_shared<ReceiverLog>();
    auto receiver = std::make_unique<RecordingReceiver>(refusing);
    // The proxy turns the ranged request into a plain 200, so receiveHeaders returns false. The
    // transfer ends there, before a length or any data is handed over.
    receiver->acceptStatus = 206;
    auto r = getInto(client, proxy.filesUrl() + "big.bin", std::move(receiver), {{"Range", "bytes=1000-"}});
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->status(), 200);
    EXPECT_TRUE(r->stoppedByReceiver());
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(refusing->calls, std::vector<std::string>{"headers 200"});
    EXPECT_EQ(refusing->dataCalls, 0u);

    auto stopping = std::make_shared<ReceiverLog>();
    receiver = std::make_unique<RecordingReceiver>(stopping);
    // Whatever the size of the first block, it brings the total to at least 1 byte, so receiveData
    // returns false on its first call.
    receiver->stopAfter = 1;
    r = getInto(client, files("big.bin"), std::move(receiver));
    ASSERT_TRUE(finish(client, r));
    EXPECT_TRUE(r->stoppedByReceiver());
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(stopping->dataCalls, 1u);
    EXPECT_EQ(stopping->calls.back(), "length " + std::to_string(kBigSize)); // never "complete"
}

TEST_F(HttpClientTest, FormPostSendsFieldsUrlEncoded) {
    test::FaultProxy proxy(s_nginx->port());
    HttpClient client;
    auto r = client.postForm(
        proxy.baseUrl() + "form",
        {{"email", "teacher@example.org"}, {"score", "7/10 & more=good"}, {"name", "Μαρία Π."}});
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->status(), 200);
    EXPECT_EQ(r->bodyText(), "ok");
    // Inside a value, & and = must be escaped or they would split the field: "7/10 & more=good"
    // becomes 7%2F10%20%26%20more%3Dgood. A space is sent as %20 rather than +, and the dot stays
    // as it is.
    const std::string body = "email=teacher%40example.org&score=7%2F10%20%26%20more%3Dgood&"
                             "name=%CE%9C%CE%B1%CF%81%CE%AF%CE%B1%20%CE%A0.";
    const std::string sent = proxy.lastRequest();
    // rfind with position 0 can match at index 0 alone, so this asks whether the request starts
    // with that line.
    EXPECT_EQ(sent.rfind("POST /form HTTP/1.1\r\n", 0), 0u) << sent;
    EXPECT_NE(sent.find("Content-Type: application/x-www-form-urlencoded\r\n"), std::string::npos) << sent;
    // The length counts the encoded bytes, not the characters of the fields.
    EXPECT_NE(sent.find("Content-Length: " + std::to_string(body.size()) + "\r\n"), std::string::npos)
        << sent;
    EXPECT_EQ(sent.substr(sent.size() - body.size()), body);
}

TEST_F(HttpClientTest, ErrorStatusesAreAnswersNotNetworkErrors) {
    HttpClient client;
    // error() stays empty whenever the server answered, so code using the client has to look at
    // status() as well to know that a download worked.
    const std::pair<std::string, int> cases[] = {
        {s_nginx->baseUrl() + "status/404", 404},
        {s_nginx->baseUrl() + "status/500", 500},
        {files("missing.zip"), 404},
    };
    for (const auto& [url, status] : cases) {
        SCOPED_TRACE(url);
        auto r = client.get(url);
        ASSERT_TRUE(finish(client, r));
        EXPECT_EQ(r->status(), status);
        EXPECT_EQ(r->error(), "");
        EXPECT_FALSE(r->bodyText().empty()); // nginx's error page
    }
}

TEST_F(HttpClientTest, FailuresWithoutAnAnswerCarryErrorText) {
    HttpClient client;
    struct Case {
        std::string url, errorPart;
    };
    // The first port has been picked as free, so the connection is refused. Port 99999 is beyond
    // the 16-bit maximum of 65535, so that address fails before any connection is tried. Only part
    // of each message is compared, leaving the wording around it open.
    const Case cases[] = {
        {"http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/x", "Couldn't connect"},
        {"file:///etc/hostname", "not supported"},                       // only http and https
        {s_nginx->baseUrl() + "redirect/ftp", "not supported"},          // also after a redirect
        {s_nginx->baseUrl() + "redirect/loop", "Maximum (5) redirects"}, // redirect limit
        {"http://127.0.0.1:99999/x", "URL"},                             // malformed address
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto r = client.get(c.url);
        ASSERT_TRUE(finish(client, r));
        EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
        EXPECT_EQ(r->bodyText(), "");
    }
}

TEST_F(HttpClientTest, MalformedRequestIsRefusedWithoutSending) {
    test::FaultProxy proxy(s_nginx->port());
    HttpClient client;
    rt::LogCapture capture;
    bool completed = false;
    HttpRequestOptions options;
    options.url = proxy.filesUrl() + "hello.txt";
    // The line break would end this header and make the rest of the value a header of its own, so
    // the request must be turned down as a whole.
    options.headers = {{"X-Lesson", "L1\r\nX-Injected: yes"}};
    options.onComplete = [&](HttpRequest& r) { completed = r.isDone(); };
    auto r = client.send(std::move(options));
    // Already done when send returns, before any poll. The callback is held back until poll, so it
    // does not run while the caller is still inside send.
    EXPECT_TRUE(r->isDone());
    EXPECT_NE(r->error(), "");
    EXPECT_TRUE(capture.contains("not sent"));
    client.poll();
    EXPECT_TRUE(completed); // the completion callback still runs, inside poll
    EXPECT_EQ(proxy.requestCount(), 0);
}

TEST_F(HttpClientTest, TextBodyOverTheLimitFailsInsteadOfGrowing) {
    // The file is 4194304 bytes against a limit of 100000. The request must fail rather than
    // return a shortened text as if it were complete.
    HttpClient client(HttpSettings{.maxTextBodyBytes = 100000});
    auto r = client.get(files("big.bin"));
    ASSERT_TRUE(finish(client, r));
    EXPECT_NE(r->error().find("larger than 100000"), std::string::npos) << r->error();
    EXPECT_LE(r->bodyText().size(), 100000u);
}

TEST_F(HttpClientTest, CutConnectionIsAnErrorAndKeepsTheBytesReceived) {
    test::FaultProxy proxy(s_nginx->port());
    // The headers still promise 4194304 bytes, so a connection closed at 300000 can be told apart
    // from a finished body.
    proxy.setFaults({.cutAfterBodyBytes = 300000});
    HttpClient client;
    auto log = std::make_shared<ReceiverLog>();
    auto r = getInto(client, proxy.filesUrl() + "big.bin", std::make_unique<RecordingReceiver>(log));
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->status(), 200);
    EXPECT_NE(r->error(), "");
    EXPECT_EQ(r->bytesReceived(), 300000);
    EXPECT_TRUE(log->data == big().substr(0, 300000));
    EXPECT_EQ(log->calls.back(), "length " + std::to_string(kBigSize)); // never "complete"
    // The share received: 300000 / 4194304 is about 0.07, measured against the announced length.
    EXPECT_NEAR(r->progress(), 300000.0 / double(kBigSize), 1e-6);
}

TEST_F(HttpClientTest, StalledServerHitsTheLowSpeedLimit) {
    test::FaultProxy proxy(s_nginx->port());
    proxy.setFaults({.stallAfterBodyBytes = 1000}); // until released: never, here
    // curl measures speed over a window of a few seconds: a high limit makes the stall count at once.
    HttpClient client(HttpSettings{.lowSpeedLimitBytesPerSecond = 10000, .lowSpeedTimeSeconds = 1});
    auto r = client.get(proxy.filesUrl() + "big.bin");
    // Waits up to 10 seconds instead of the usual 5, as the measuring window and the one second of
    // low speed both have to pass first.
    ASSERT_TRUE(finish(client, r, 10000));
    EXPECT_NE(r->error().find("too slow"), std::string::npos) << r->error();
    EXPECT_EQ(r->bytesReceived(), 1000);
}

TEST_F(HttpClientTest, ReleasingARequestMidTransferStopsEveryCallback) {
    test::FaultProxy proxy(s_nginx->port());
    proxy.setFaults({.stallAfterBodyBytes = 100000});
    HttpClient client;

    // Released by its owner between frames.
    auto log = std::make_shared<ReceiverLog>();
    bool completed = false;
    HttpRequestOptions options;
    options.url = proxy.filesUrl() + "big.bin";
    options.receiver = std::make_unique<RecordingReceiver>(log);
    options.onComplete = [&](HttpRequest&) { completed = true; };
    auto r = client.send(std::move(options));
    // Stopping at exactly 100000 bytes makes sure that the request is released in the middle, with
    // more of the body still to come.
    ASSERT_TRUE(pumpUntil(client, [&] { return log->data.size() == 100000; }));
    // This was the test's hold on the request. The receiver is gone and the client's active count
    // is zero at once, without another poll.
    r.reset();
    EXPECT_TRUE(log->destroyed);
    EXPECT_EQ(client.activeCount(), 0u);
    proxy.releaseStall();
    // Up to 20 waits of 5 ms give the released stall time to deliver data or a completion, if the
    // client still listened.
    for (int i = 0; i < 20; ++i) {
        client.waitForActivity(5);
        client.poll();
    }
    EXPECT_FALSE(completed);

    // Released from inside its own receiver, which must survive to the end of the call.
    proxy.clearFaults();
    auto inner = std::make_shared<ReceiverLog>();
    auto receiver = std::make_unique<RecordingReceiver>(inner);
    std::shared_ptr<HttpRequest> owner;
    // Drops the last outside hold while receiveData is still running. After onData returns, that
    // function still reads stopAfter and its log, so the client has to keep the receiver alive
    // until the call is over. The lambda refers to owner, which is assigned when send returns;
    // data arrives later, during the pump.
    receiver->onData = [&] { owner.reset(); };
    options = {};
    options.url = proxy.filesUrl() + "big.bin";
    options.receiver = std::move(receiver);
    options.onComplete = [&](HttpRequest&) { completed = true; };
    owner = client.send(std::move(options));
    ASSERT_TRUE(pumpUntil(client, [&] { return inner->destroyed; }));
    // The receiver itself asked to go on, as stopAfter is -1, so the single call shows that the
    // release stopped the transfer.
    EXPECT_EQ(inner->dataCalls, 1u);
    EXPECT_EQ(client.activeCount(), 0u);
    client.poll();
    EXPECT_FALSE(completed);
}

TEST_F(HttpClientTest, CompletionCallbackMayReleaseItsRequestAndStartAnother) {
    HttpClient client;
    std::shared_ptr<HttpRequest> first, second;
    HttpRequestOptions options;
    options.url = files("hello.txt");
    options.onComplete = [&](HttpRequest& r) {
        EXPECT_EQ(r.bodyText(), kHello);
        // The request is released while its own callback runs. The next line still uses the
        // callback's captures, so the client must keep the callback alive until it returns. The
        // body is read before this point.
        first.reset();
        second = client.head(files("big.bin"));
    };
    first = client.send(std::move(options));
    // second is null until the callback has run, so it is tested before it is used.
    ASSERT_TRUE(pumpUntil(client, [&] { return second && second->isDone(); }));
    EXPECT_EQ(first, nullptr);
    EXPECT_EQ(second->status(), 200);
}

TEST_F(HttpClientTest, ClosingTheClientFinishesRequestsStillRunning) {
    std::shared_ptr<HttpRequest> r;
    {
        HttpClient client;
        r = client.get(files("big.bin"));
        // Gets the transfer under way without waiting for its end.
        client.poll();
    }
    // The request outlives its client. Closing the client marks it done with an error, so code
    // that waits for isDone() does not wait forever.
    EXPECT_TRUE(r->isDone());
    EXPECT_NE(r->error(), "");
}

TEST_F(HttpClientTest, BlockingGetGivesStatusAndTheStartOfTheBody) {
    // Allows 3 seconds and keeps 80 bytes. Cutting the body at that limit counts as success,
    // unlike the text limit of HttpClient.
    auto ok = blockingGet(files("big.bin"), 3.0, 80);
    ASSERT_TRUE(ok) << ok.error();
    EXPECT_EQ(ok->status, 200);
    EXPECT_TRUE(ok->body == big().substr(0, 80));

    auto missing = blockingGet(s_nginx->baseUrl() + "status/404");
    ASSERT_TRUE(missing) << missing.error();
    EXPECT_EQ(missing->status, 404);
}

TEST_F(HttpClientTest, BlockingGetFailsWhenRefusedOrStalled) {
    auto refused = blockingGet("http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("Couldn't connect"), std::string::npos) << refused.error();

    test::FaultProxy proxy(s_nginx->port());
    proxy.setFaults({.stallAfterBodyBytes = 0});
    // The stall begins before the first body byte and is not released, so the half-second limit is
    // what ends the call.
    auto stalled = blockingGet(proxy.filesUrl() + "hello.txt", 0.5);
    ASSERT_FALSE(stalled);
    EXPECT_NE(stalled.error().find("timed out"), std::string::npos) << stalled.error();
}

} // namespace
