// The connection probe and the server-address lookup against a real nginx on 127.0.0.1.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "core/storage/Storage.h"
#include "runtime/base/Log.h"
#include "runtime/net/DefaultClient.h"
#include "runtime/scene/RoutineScheduler.h"
#include "settings/connection/ConnectionHandler.h"
#include "settings/connection/DBConnectionManager.h"
#include "settings/main/MainSettings.h"
#include "tests/support/FaultProxy.h"
#include "tests/support/Nginx.h"
#include "tests/support/SceneHarness.h"
#include "tests/support/TempDir.h"

namespace {

// Folder that the test server serves, with a small file for the probe to fetch. Creating it also
// silences the log on stderr, as failed requests are expected here.
struct Served {
    test::TempDir root;
    Served() {
        rt::setLogToStderr(false);
        test::writeFile(root / "probe.txt", std::string(1000, 'p'));
    }
};

/// A root scene with the settings and the lookup manager.
struct Lookup {
    explicit Lookup(const std::string& urlConnect, const std::string& title = "Tetradio Test Book") {
        // Points storage at this test's own folder before any component is created, so preferences
        // kept elsewhere are neither read nor changed.
        Storage::setDatabasePath(dir / "preferences.sqlite");
        // The node is filled while still detached. Its fields are therefore in place before the
        // runtime sees the components on adoption and in the first frame.
        auto node = std::make_unique<rt::Node>("Managers");
        settings = &node->add<MainSettings>();
        settings->BOOK_TITLE = title;
        settings->DEFAULT_PATH = dir.path().string();
        db = &node->add<DBConnectionManager>();
        db->URLConnect = urlConnect;
        h.root().adoptRoot(std::move(node));
        h.runtime.frame();
    }
    // Shuts the runtime down while the folder and the harness still exist; the members are
    // destroyed after this body.
    ~Lookup() { h.runtime.shutdown(); }

    /// Runs GetURL to its end, letting real time pass while the request waits.
    bool run() {
        rt::RoutineHandle routine = db->startRoutine(db->GetURL());
        // The limit is real time, so a request that hangs makes run return false instead of
        // blocking the test for good.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (h.runtime.routines().isRunning(routine)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Waits briefly on the network between frames, so the loop does not spin while the
            // request is under way.
            rt::net::defaultClient().waitForActivity(2);
            h.runtime.frame();
        }
        return true;
    }

    // Declared before the harness and so destroyed after it: the folder holding the database
    // outlives the scene.
    test::TempDir dir;
    test::SceneHarness h;
    // Both pointers refer to components owned by the node in the scene, so they are valid only as
    // long as that node is.
    MainSettings* settings = nullptr;
    DBConnectionManager* db = nullptr;
};

} // namespace

// Asks each address twice, with the blocking call and with the routine, and expects the same
// answer from both.
TEST(ConnectionHandler, OnlyAnAnswerWithoutAnErrorStatusCountsAsConnected) {
    Served served;
    test::NginxServer nginx(served.root.path());
    // The free port has no server behind it, so the connection is refused, which stands in for
    // having no network.
    const std::pair<std::string, bool> cases[] = {
        {nginx.filesUrl() + "probe.txt", true},
        {nginx.baseUrl() + "status/404", false},
        {nginx.baseUrl() + "status/500", false},
        {"http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/", false}, // airplane mode
        {"", false},                                                                   // not configured
    };
    // Supplies a runtime to step and a component on which the probe routine can be started.
    Lookup frames(nginx.baseUrl() + "lookup");
    for (const auto& [url, connected] : cases) {
        ConnectionHandler::probeURL = url;
        EXPECT_EQ(ConnectionHandler::GetConnectionStatus(), connected) << url;
        // The same answer over frames, without blocking.
        bool answer = !connected;
        // The routine writes its result into answer, which was preset to the wrong value. A probe
        // that ends without answering, or is still running at the deadline, therefore fails the
        // check below.
        rt::RoutineHandle probe = frames.db->startRoutine(ConnectionHandler::probe(answer));
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (frames.h.runtime.routines().isRunning(probe) && std::chrono::steady_clock::now() < deadline) {
            rt::net::defaultClient().waitForActivity(2);
            frames.h.runtime.frame();
        }
        EXPECT_EQ(answer, connected) << "over frames: " << url;
    }
    // The address is static and would otherwise carry over into later tests.
    ConnectionHandler::probeURL.clear();
}

// The server sends its headers and then goes quiet, so an answer has begun but never ends; the
// timeout has to cut it off.
TEST(ConnectionHandler, AStalledServerTakesNoLongerThanTheTimeout) {
    Served served;
    test::NginxServer nginx(served.root.path());
    test::FaultProxy proxy(nginx.port());
    proxy.setFaults({.stallAfterBodyBytes = 0}); // headers, then nothing until released
    ConnectionHandler::probeURL = proxy.filesUrl() + "probe.txt";
    // Lowered so that the 2 s bound below means something: with the 3.0 s put back at the end, a
    // stalled probe would overrun it.
    ConnectionHandler::timeoutSeconds = 0.3;
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(ConnectionHandler::GetConnectionStatus());
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    // Lets the held connection go before the proxy and the server are destroyed.
    proxy.releaseStall();
    ConnectionHandler::timeoutSeconds = 3.0;
    ConnectionHandler::probeURL.clear();
}

// The title has Greek letters, spaces, & and #. Sent raw in a query, & would start a new parameter
// and # would cut off the rest, so the server would not recognise the book.
TEST(DBConnectionManager, AGoodAnswerBecomesTheBaseAddressAndTheTitleIsSentEncoded) {
    Served served;
    test::NginxServer nginx(served.root.path(), {.lookupBookName = "Τετράδιο & Co #1"});
    Lookup lookup(nginx.baseUrl() + "lookup", "Τετράδιο & Co #1");
    ASSERT_TRUE(lookup.run());
    EXPECT_EQ(lookup.db->remoteURL, nginx.filesUrl());
}

// The lookup may fail in many ways, and in each the address already in use must survive and the
// log must say why.
TEST(DBConnectionManager, AFailedOrMalformedLookupKeepsTheEarlierAddress) {
    Served served;
    struct Case {
        const char* what;
        test::NginxOptions options;
        // Empty selects an unused port instead of the server, for the case where nobody answers.
        std::string path; // of the lookup endpoint
        std::string log;
    };
    // In the second case the server knows another book than the default title being sent, hence
    // the 404. The later ones answer successfully with text that is not acceptable as a base
    // address.
    const Case cases[] = {
        {"no answer at all", {}, "", "failed"},
        {"error status", {.lookupBookName = "Another Book"}, "lookup", "answered 404"},
        {"not an address", {.lookupAnswer = "database error"}, "lookup", "not an http or https address"},
        {"no trailing slash", {.lookupAnswer = "http://127.0.0.1/files"}, "lookup", "not an http or https"},
        {"another scheme", {.lookupAnswer = "ftp://127.0.0.1/files/"}, "lookup", "not an http or https"},
        {"trailing space", {.lookupAnswer = "http://127.0.0.1/files/ "}, "lookup", "not an http or https"},
        {"no host", {.lookupAnswer = "http:///files/"}, "lookup", "not an http or https"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::NginxServer nginx(served.root.path(), c.options);
        std::string endpoint =
            c.path.empty() ? "http://127.0.0.1:" + std::to_string(test::freeLoopbackPort()) + "/lookup"
                           : nginx.baseUrl() + c.path;
        Lookup lookup(endpoint);
        // Set after the first frame and before the lookup runs, so that a failed lookup has
        // something it could wrongly overwrite.
        lookup.db->remoteURL = "http://127.0.0.1:1/earlier/";
        rt::LogCapture log;
        // A failed lookup still has to end its routine; run returning false would mean that it
        // hung.
        ASSERT_TRUE(lookup.run());
        EXPECT_EQ(lookup.db->remoteURL, "http://127.0.0.1:1/earlier/");
        EXPECT_TRUE(log.contains(c.log)) << log.text();
        EXPECT_TRUE(log.contains("lookup")) << log.text();
    }
}

// The manager is a single instance: the one that came first stays, and the newcomer's whole node
// is removed.
TEST(DBConnectionManager, ASecondInstanceRemovesItself) {
    Lookup lookup("http://127.0.0.1:1/lookup");
    auto node = std::make_unique<rt::Node>("Duplicate");
    node->add<DBConnectionManager>();
    rt::Node& duplicate = lookup.h.root().adoptRoot(std::move(node));
    // A Ref can be asked whether its node still exists; the plain reference above must not be used
    // after the frame that removes it.
    rt::Ref<rt::Node> ref(&duplicate);
    lookup.h.runtime.frame();
    EXPECT_FALSE(ref.alive());
    EXPECT_EQ(DBConnectionManager::Instance(), lookup.db);
}

TEST(DBConnectionManager, RecognisesBaseAddresses) {
    const std::pair<std::string, bool> cases[] = {
        {"http://127.0.0.1:8080/files/", true},
        {"https://content.example/book/", true},
        {"https://content.example/", true},
        {"https://content.example", false},
        {"https:///", false},
        {"content.example/", false},
        {"file:///etc/", false},
        {"https://a b/", false},
        {"https://h/?q=/", false},
        {" https://h/", false},
        {"", false},
    };
    for (const auto& [text, ok] : cases)
        EXPECT_EQ(DBConnectionManager::isBaseAddress(text), ok) << text;
}
