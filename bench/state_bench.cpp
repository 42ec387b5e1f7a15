// What the page pays for the state it reloads after every change and every
// 10 seconds: the snapshot (presets read from their text), its JSON, and the
// whole get_state call.

#include <benchmark/benchmark.h>

#include "core/app_state.h"
#include "core/commands.h"
#include "support/fakes.h"

namespace vx {
namespace {

Settings busy_settings()
{
    Settings s = Settings::defaults();
    s.profiles[0].enabledAppPresets = {"steam", "riot", "epic"};
    s.profiles[0].enabledSitePresets = {"youtube", "x", "reddit"};
    for (int i = 0; i < 20; ++i) {
        s.profiles[0].customSites.push_back("site" + std::to_string(i) + ".example");
        s.profiles[0].customApps.push_back(
            {"id" + std::to_string(i), "App", "app" + std::to_string(i) + ".exe", std::nullopt, std::nullopt});
    }
    return s;
}

void BM_Snapshot(benchmark::State& state)
{
    test::CoreFixture f(busy_settings());
    for (auto _ : state)
        benchmark::DoNotOptimize(f.core->snapshot());
}
BENCHMARK(BM_Snapshot);

void BM_GetStateText(benchmark::State& state)
{
    test::CoreFixture f(busy_settings());
    for (auto _ : state) {
        auto result = invoke_command(*f.core, "get_state", Json::object());
        benchmark::DoNotOptimize(dump_compact(*result));
    }
}
BENCHMARK(BM_GetStateText);

void BM_PresetCatalogues(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(app_presets(std::nullopt));
        benchmark::DoNotOptimize(site_presets());
    }
}
BENCHMARK(BM_PresetCatalogues);

} // namespace
} // namespace vx
