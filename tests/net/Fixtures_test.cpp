// The nginx fixture and the fault proxy, checked through the real client.

#include <csignal>
#include <gtest/gtest.h>

#include "runtime/base/Log.h"
#include "runtime/net/HttpClient.h"
#include "tests/net/NetTest.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

using namespace rt::net;
using nettest::finish;
using nettest::pumpUntil;

namespace {

// That is 1048576 bytes, so the thresholds below (1000 and 5000) fall well inside the body.
constexpr int64_t kSize = 1024 * 1024;

// Declare it before the server: locals are destroyed in reverse order, so nginx is stopped before
// the folder it serves from goes away.
struct Served {
    test::TempDir root;
    Served() {
        rt::setLogToStderr(false);
        test::writeFile(root / "lesson1.zip", std::string(size_t(kSize), 'z'));
    }
};

TEST(NginxServer, LookupAnswersTheFilesAddressForTheConfiguredBook) {
    Served served;
    struct Case {
        std::string configured, query;
        int status;
    };
    // With no name configured, a query naming a book is answered, but a request without the
    // parameter is not. With a name configured, the decoded parameter must match it exactly: %20
    // and + both decode to a space, while "my book 1" fails on case alone. The last row carries
    // the UTF-8 bytes of the Greek name, %CE%A4 being its first letter.
    const Case cases[] = {
        {"", "?bookName=Tetradio", 200},
        {"", "", 404},
        {"My Book 1", "?bookName=My%20Book%201", 200},
        {"My Book 1", "?bookName=My+Book+1", 200},
        {"My Book 1", "?bookName=my%20book%201", 404},
        {"My Book 1", "?bookName=Other", 404},
        {"Τετράδιο", "?bookName=%CE%A4%CE%B5%CF%84%CF%81%CE%AC%CE%B4%CE%B9%CE%BF", 200},
    };
    HttpClient client;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured + " " + c.query);
        // The accepted name is fixed when the server is constructed, so each row runs its own
        // instance.
        test::NginxServer nginx(served.root.path(), {.lookupBookName = c.configured});
        auto r = client.get(nginx.baseUrl() + "lookup" + c.query);
        ASSERT_TRUE(finish(client, r));
        EXPECT_EQ(r->status(), c.status);
        if (c.status == 200) {
            EXPECT_EQ(r->bodyText(), nginx.filesUrl());
        }
    }

    // Asked through the proxy, the answer names the proxy, so package requests pass it too.
    test::NginxServer nginx(served.root.path());
    test::FaultProxy proxy(nginx.port());
    auto r = client.get(proxy.baseUrl() + "lookup?bookName=" + urlEncode("Τετράδιο"));
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->bodyText(), proxy.filesUrl());
}

TEST(NginxServer, AccessLogCountsTheBytesSent) {
    Served served;
    test::NginxServer nginx(served.root.path());
    HttpClient client;
    auto whole = client.get(nginx.filesUrl() + "lesson1.zip");
    ASSERT_TRUE(finish(client, whole));
    HttpRequestOptions options;
    options.url = nginx.filesUrl() + "lesson1.zip";
    // An open-ended range that skips bytes 0 to 999, leaving 1048576 - 1000 = 1047576 to send.
    options.headers = {{"Range", "bytes=1000-"}};
    auto part = client.send(std::move(options));
    ASSERT_TRUE(finish(client, part));

    // nginx writes a log entry after it has finished a request, so the client can be done before
    // the entry exists. The two requests ran one after the other, which fixes the order of the
    // entries.
    auto log = nginx.waitForLogEntries(2);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].method, "GET");
    EXPECT_EQ(log[0].uri, "/files/lesson1.zip");
    EXPECT_EQ(log[0].status, 200);
    EXPECT_EQ(log[0].bodyBytesSent, kSize);
    EXPECT_GT(log[0].bytesSent, kSize); // headers too
    EXPECT_EQ(log[0].range, "-");
    EXPECT_EQ(log[1].status, 206);
    EXPECT_EQ(log[1].range, "bytes=1000-");
    EXPECT_EQ(log[1].bodyBytesSent, kSize - 1000);
    // The sum over both entries: 1048576 + 1047576 = 2096152.
    EXPECT_EQ(nginx.bodyBytesSent(), 2 * kSize - 1000);
}

TEST(NginxServer, LeavesNoProcessBehind) {
    Served served;
    pid_t pid;
    {
        test::NginxServer nginx(served.root.path());
        pid = nginx.pid();
        // Signal 0 delivers nothing; kill just reports whether the process exists.
        EXPECT_EQ(kill(pid, 0), 0);
    }
    // A child that was killed but not waited for would still exist as a zombie, and kill would
    // return 0. So -1 proves both steps.
    EXPECT_EQ(kill(pid, 0), -1); // stopped and reaped
}

TEST(FaultProxy, StallHoldsTheAnswerUntilReleased) {
    Served served;
    test::NginxServer nginx(served.root.path());
    test::FaultProxy proxy(nginx.port());
    // No stallMs is given, so this stall lasts until releaseStall is called.
    proxy.setFaults({.stallAfterBodyBytes = 5000});
    HttpClient client;
    auto r = client.get(proxy.filesUrl() + "lesson1.zip");
    ASSERT_TRUE(pumpUntil(client, [&] { return r->bytesReceived() == 5000; }));
    // This pump is meant to time out: 200 ms pass and the request must still be open.
    EXPECT_FALSE(pumpUntil(
        client, [&] { return r->isDone(); }, 200));
    EXPECT_EQ(r->bytesReceived(), 5000);
    EXPECT_NEAR(r->progress(), 5000.0 / double(kSize), 1e-6);
    proxy.releaseStall();
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
    EXPECT_EQ(r->bytesReceived(), kSize);

    proxy.setFaults({.stallAfterBodyBytes = 0, .stallMs = 100}); // a timed stall ends by itself
    r = client.get(proxy.filesUrl() + "lesson1.zip");
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(r->error(), "");
}

TEST(FaultProxy, DroppedHeadersLeaveTheLengthUnknown) {
    Served served;
    test::NginxServer nginx(served.root.path());
    test::FaultProxy proxy(nginx.port());
    // One name is given in lower case although nginx sends "Content-Length", so matching has to
    // ignore case. Last-Modified is checked below to show that headers not listed still pass.
    proxy.setFaults({.dropResponseHeaders = {"content-length", "ETag"}});
    HttpClient client;
    auto head = client.head(proxy.filesUrl() + "lesson1.zip");
    ASSERT_TRUE(finish(client, head));
    EXPECT_EQ(head->status(), 200);
    EXPECT_FALSE(head->headers().has("Content-Length"));
    EXPECT_FALSE(head->headers().has("ETag"));
    EXPECT_TRUE(head->headers().has("Last-Modified"));

    // The stall holds the transfer open at 1000 bytes, so the values of an unfinished request of
    // unknown length can be read.
    proxy.setFaults({.stallAfterBodyBytes = 1000, .dropResponseHeaders = {"Content-Length"}});
    auto get = client.get(proxy.filesUrl() + "lesson1.zip");
    ASSERT_TRUE(pumpUntil(client, [&] { return get->bytesReceived() == 1000; }));
    // -1 stands for an unknown length, and progress then stays at 0 because there is no total to
    // divide by.
    EXPECT_EQ(get->expectedLength(), -1);
    EXPECT_EQ(get->progress(), 0.0f);
    proxy.releaseStall();
    ASSERT_TRUE(finish(client, get)); // the body then ends with the connection
    EXPECT_EQ(get->error(), "");
    EXPECT_EQ(get->bytesReceived(), kSize);
}

TEST(FaultProxy, CountsRequestsAndBytesAndBoundsItsConnections) {
    Served served;
    test::NginxServer nginx(served.root.path());
    // The second argument limits the proxy to one connection at a time.
    test::FaultProxy proxy(nginx.port(), 1);
    HttpClient client;
    auto r = client.get(proxy.filesUrl() + "lesson1.zip");
    ASSERT_TRUE(finish(client, r));
    EXPECT_EQ(proxy.requestCount(), 1);
    EXPECT_EQ(proxy.responseBodyBytes(), kSize);
    EXPECT_GT(proxy.responseBytes(), kSize);
    // The client may be done before the proxy has let go of the connection. Without this wait the
    // next request could be the one refused.
    ASSERT_TRUE(pumpUntil(client, [&] { return proxy.activeConnections() == 0; }));

    proxy.setFaults({.stallAfterBodyBytes = 0});
    auto held = client.get(proxy.filesUrl() + "lesson1.zip");
    // Seeing the status proves that the held request occupies the connection; its body is stalled
    // before the first byte.
    ASSERT_TRUE(pumpUntil(client, [&] { return held->status() == 200; }));
    auto refused = client.get(proxy.filesUrl() + "lesson1.zip"); // the one connection is busy
    ASSERT_TRUE(finish(client, refused));
    EXPECT_NE(refused->error(), "");
    EXPECT_EQ(proxy.refusedConnections(), 1);
    held.reset(); // the destructor ends the held connection too
}

} // namespace
