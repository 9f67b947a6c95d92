// Dispatch of one record to 10 handlers, as time per handler, beside the same 10 calls made through a
// vector of std::function (the plainest indirect call list) as the peer.

#include <functional>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/events/EventManager.h"

namespace {

struct TickEvent : CustomEvent {
    int value = 1;
};
struct OtherEvent : CustomEvent {};

struct Counter {
    long sum = 0;
    void OnTick(TickEvent& e) { sum += e.value; }
    void OnOther(OtherEvent&) { ++sum; }
};

constexpr int kHandlers = 10;

void perHandler(benchmark::State& state) {
    state.SetItemsProcessed(state.iterations() * kHandlers);
    state.counters["per_handler"] = benchmark::Counter(
        kHandlers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Dispatch10Handlers(benchmark::State& state) {
    std::vector<Counter> counters(kHandlers);
    // Other classes registered too, so the lookup is not of a lone entry.
    std::vector<Counter> others(20);
    for (auto& c : others)
        EventManager::Instance().AddListener<OtherEvent>(&c, &Counter::OnOther);
    for (auto& c : counters)
        EventManager::Instance().AddListener<TickEvent>(&c, &Counter::OnTick);
    TickEvent e;
    for (auto _ : state) {
        EventManager::Instance().Dispatch(e);
        benchmark::ClobberMemory();
    }
    for (auto& c : counters)
        EventManager::Instance().RemoveListener<TickEvent>(&c, &Counter::OnTick);
    for (auto& c : others)
        EventManager::Instance().RemoveListener<OtherEvent>(&c, &Counter::OnOther);
    benchmark::DoNotOptimize(counters[0].sum);
    perHandler(state);
}
BENCHMARK(BM_Dispatch10Handlers);

void BM_StdFunctionList10Handlers(benchmark::State& state) {
    std::vector<Counter> counters(kHandlers);
    std::vector<std::function<void(TickEvent&)>> handlers;
    for (auto& c : counters)
        handlers.emplace_back([&c](TickEvent& e) { c.OnTick(e); });
    TickEvent e;
    for (auto _ : state) {
        for (auto& h : handlers)
            h(e);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(counters[0].sum);
    perHandler(state);
}
BENCHMARK(BM_StdFunctionList10Handlers);

} // namespace
