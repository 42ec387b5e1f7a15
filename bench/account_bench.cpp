// The sync holds the statistics lock for its merge and its snapshot; the
// focus engine and the page wait for that lock meanwhile.

#include <benchmark/benchmark.h>

#include "account/client.h"
#include "account/sync.h"

namespace {

std::vector<vx::SessionRecord> sessions(std::uint64_t first, std::uint64_t count)
{
    std::vector<vx::SessionRecord> list;
    for (std::uint64_t i = first; i < first + count; ++i)
        list.push_back({i * 3'600'000, i * 3'600'000 + 1'500'000, 1'500'000, "pomodoro", 3, true});
    return list;
}

// The usual case: the service holds what this computer uploaded last.
void BM_MergeNothingNew(benchmark::State& state)
{
    vx::Stats stats;
    stats.sessions = sessions(0, 2000);
    auto remote = stats.sessions;
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::merge_remote_sessions(stats, remote));
}
BENCHMARK(BM_MergeNothingNew)->Unit(benchmark::kMicrosecond);

// Another computer's 2,000 newer sessions: every local one is replaced.
void BM_MergeFullListOfNewer(benchmark::State& state)
{
    auto local = sessions(0, 2000);
    auto remote = sessions(2000, 2000);
    for (auto _ : state) {
        state.PauseTiming();
        vx::Stats stats;
        stats.sessions = local;
        state.ResumeTiming();
        benchmark::DoNotOptimize(vx::merge_remote_sessions(stats, remote));
    }
}
BENCHMARK(BM_MergeFullListOfNewer)->Unit(benchmark::kMicrosecond);

// The upload body of a full list (built after the locks are released).
void BM_UploadBody(benchmark::State& state)
{
    auto list = sessions(0, 2000);
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::sorted_body(vx::progress_rows(list, 1, "Dino", 1'700'000'000'123, "user-1")));
}
BENCHMARK(BM_UploadBody)->Unit(benchmark::kMicrosecond);

} // namespace
