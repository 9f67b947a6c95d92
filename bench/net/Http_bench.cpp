// Download throughput of HttpClient (multi interface, polled like a frame loop, into a receiver)
// against its peer: libcurl's blocking easy interface with a discarding write callback, same nginx,
// same file. The ratio shows what polling and the receiver layer cost.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <memory>

#include "runtime/base/Log.h"
#include "runtime/net/HttpClient.h"
#include "tests/support/Nginx.h"
#include "tests/support/TempDir.h"

namespace {

// Two benchmarks each fetch one 64 MiB file per iteration from an nginx started once and shared by
// both. One side counts bytes in a plain curl write callback, the other in a BodyReceiver fed
// while its loop alternates waiting and polling. An iteration counts as good only if the transfer
// reports no error and the byte total equals kFileSize, so a short download can't pass as a fast
// one.
constexpr int64_t kFileSize = 64 * 1024 * 1024;

struct Server {
    test::TempDir root;
    // Declared after root, so it is destroyed first, while the directory it serves still exists.
    std::unique_ptr<test::NginxServer> nginx;
    Server() {
        rt::setLogToStderr(false);
        test::writeFile(root / "package.zip", std::string(size_t(kFileSize), 'p'));
        nginx = std::make_unique<test::NginxServer>(root.path());
    }
    std::string url() const { return nginx->filesUrl() + "package.zip"; }
};

// The static is built on the first call. Both benchmarks ask for the URL before their loops, so
// writing the file and starting nginx stay out of the timing.
Server& server() {
    static Server s;
    return s;
}

class DiscardingReceiver : public rt::net::BodyReceiver {
public:
    explicit DiscardingReceiver(int64_t& total) : m_total(total) {}
    bool receiveData(const uint8_t*, size_t length) override {
        m_total += int64_t(length);
        return true;
    }

private:
    int64_t& m_total;
};

// libcurl treats any return value other than size * count as a write error and aborts the
// transfer.
size_t discard(char*, size_t size, size_t count, void* total) {
    *static_cast<int64_t*>(total) += int64_t(size * count);
    return size * count;
}

void BM_PeerCurlEasy(benchmark::State& state) {
    const std::string url = server().url();
    CURL* easy = curl_easy_init();
    int64_t total = 0;
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &discard);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &total);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024L);
    for (auto _ : state) {
        total = 0;
        if (curl_easy_perform(easy) != CURLE_OK || total != kFileSize)
            state.SkipWithError("peer download failed");
    }
    curl_easy_cleanup(easy);
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

void BM_HttpClientReceiver(benchmark::State& state) {
    const std::string url = server().url();
    rt::net::HttpClient client;
    for (auto _ : state) {
        // Declared before the options and the request, because the receiver keeps a reference to
        // it.
        int64_t total = 0;
        rt::net::HttpRequestOptions options;
        options.url = url;
        options.receiver = std::make_unique<DiscardingReceiver>(total);
        auto request = client.send(std::move(options));
        while (!request->isDone()) {
            client.waitForActivity(10);
            client.poll();
        }
        if (!request->error().empty() || total != kFileSize) state.SkipWithError("download failed");
    }
    state.SetBytesProcessed(state.iterations() * kFileSize);
}

// Both sides spend time waiting on the socket, so the rates are taken from wall time, not CPU
// time.
BENCHMARK(BM_PeerCurlEasy)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
BENCHMARK(BM_HttpClientReceiver)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
