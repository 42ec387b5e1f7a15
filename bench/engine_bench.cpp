// One focus-engine tick with nothing to do, and the statistics at their caps.
#include <benchmark/benchmark.h>

#include "core/core.h"
#include "core/core_with.h"
#include "core/engine.h"
#include "core/stats.h"
#include "support/fakes.h"
#include "util/clock.h"

namespace vx {
namespace {

// A tick that is neither the 4th nor the 10th: only the phase check, with no
// session running.
void BM_EngineIdleTick(benchmark::State& state)
{
    test::CoreFixture f;
    std::uint64_t tick = 1;
    for (auto _ : state) {
        focus_engine_tick(*f.core, tick);
        tick = tick % 20 == 19 ? 21 : tick + 2; // odd ticks only
    }
}
BENCHMARK(BM_EngineIdleTick);

// A tick with the hosts driver (every 4th) and a running session that isn't over.
void BM_EngineHostsTick(benchmark::State& state)
{
    test::CoreFixture f;
    f.core->session.with([&](SessionInfo& s) {
        s = SessionInfo{.running = true,
                        .kind = "quick",
                        .phase = "focus",
                        .startedAtMs = f.clock.now_ms(),
                        .phaseStartedMs = f.clock.now_ms(),
                        .endsAtMs = f.clock.now_ms() + 3'600'000,
                        .cycle = 1};
    });
    for (auto _ : state)
        focus_engine_tick(*f.core, 4);
}
BENCHMARK(BM_EngineHostsTick);

// Full statistics, all within the last week (every one needs a local date).
Stats full_stats(std::uint64_t now)
{
    Stats s;
    for (std::size_t i = 0; i < Stats::kMaxEvents; ++i)
        s.events.push_back({now - i * 100'000, i % 3 ? "site" : "app", "name" + std::to_string(i % 40) + ".example"});
    for (std::size_t i = 0; i < Stats::kMaxSessions; ++i)
        s.sessions.push_back({now - i * 300'000 - 60'000, now - i * 300'000, 60'000, "quick", 3, true});
    s.total_focus_ms = 2000 * 60'000;
    s.last_session_end_ms = now;
    return s;
}

void BM_GetStatsAtCaps(benchmark::State& state)
{
    SystemClock clock; // the real local-time conversion
    test::CoreFixture f;
    std::uint64_t now = clock.now_ms();
    f.core->stats.with([&](Stats& s) { s = full_stats(now); });
    test::rebuild_core(f, [&](Services& s) { s.clock = &clock; });
    for (auto _ : state)
        benchmark::DoNotOptimize(get_stats(*f.core));
}
BENCHMARK(BM_GetStatsAtCaps)->Unit(benchmark::kMicrosecond);

void BM_BuildStatsViewAtCaps(benchmark::State& state)
{
    SystemClock clock;
    std::uint64_t now = clock.now_ms();
    Stats s = full_stats(now);
    for (auto _ : state)
        benchmark::DoNotOptimize(build_stats_view(s, now, clock));
}
BENCHMARK(BM_BuildStatsViewAtCaps)->Unit(benchmark::kMicrosecond);

void BM_StatsLoadAtCaps(benchmark::State& state)
{
    test::TempDir dir;
    full_stats(1'700'000'000'000).save(dir / "stats.json");
    for (auto _ : state)
        benchmark::DoNotOptimize(Stats::load(dir / "stats.json"));
}
BENCHMARK(BM_StatsLoadAtCaps)->Unit(benchmark::kMicrosecond);

void BM_StatsSaveAtCaps(benchmark::State& state)
{
    test::TempDir dir;
    Stats s = full_stats(1'700'000'000'000);
    for (auto _ : state)
        s.save(dir / "stats.json");
}
BENCHMARK(BM_StatsSaveAtCaps)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vx
