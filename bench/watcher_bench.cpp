// One watcher round over this machine's real process table, with rules
// that match nothing here (so nothing is ended), as in a focus phase with
// a profile of common presets.
#include <benchmark/benchmark.h>

#include "enforce/process_fakes.h"
#include "enforce/watcher.h"
#include "support/fakes.h"

namespace vx {
namespace {

void BM_WatcherRound(benchmark::State& state)
{
    test::CoreFixture f;
    auto table = make_process_table();
    test::FakeProcessControl control; // never ends anything
    f.watch->with([](WatchState& w) {
        for (int i = 0; i < 40; ++i)
            w.rules.push_back({"r" + std::to_string(i), "Rule", "vx-no-such-program-" + std::to_string(i) + ".exe",
                               i % 4 == 0 ? std::optional<std::string>("Program Files") : std::nullopt});
        w.focus = true;
    });
    Watcher watcher(*f.core, f.watch, *table, control);
    watcher.round(); // the first round of a phase
    std::size_t processes = table->refresh().size();
    for (auto _ : state)
        watcher.round();
    state.counters["processes"] = static_cast<double>(processes);
    state.counters["time_per_process"] = benchmark::Counter(
        static_cast<double>(processes), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WatcherRound)->Unit(benchmark::kMicrosecond);

void BM_ProcessTableRefresh(benchmark::State& state)
{
    auto table = make_process_table();
    std::size_t processes = 0;
    for (auto _ : state)
        processes = table->refresh().size();
    state.counters["processes"] = static_cast<double>(processes);
}
BENCHMARK(BM_ProcessTableRefresh)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vx
