// The program pickers' queries on this machine: the installed-programs
// scan and one batch of 50 icons, as the programs page asks for them.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <set>

#include "pickers/pickers.h"

namespace {

// 50 program paths of this machine: installed and running programs first,
// then programs of /usr/bin.
std::vector<std::string> fifty_program_paths()
{
    std::set<std::string> seen;
    std::vector<std::string> paths;
    auto add = [&](const std::string& path) {
        if (paths.size() < 50 && seen.insert(path).second)
            paths.push_back(path);
    };
    for (const auto& entry : vx::list_installed_apps_json())
        add(entry.at("path"));
    for (const auto& entry : vx::list_running_apps_json())
        add(entry.at("path"));
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/bin", error)) {
        if (entry.is_regular_file())
            add(entry.path().string());
    }
    return paths;
}

void BM_ListInstalledApps(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::list_installed_apps_json());
}
BENCHMARK(BM_ListInstalledApps)->Unit(benchmark::kMillisecond);

void BM_ListRunningApps(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(vx::list_running_apps_json());
}
BENCHMARK(BM_ListRunningApps)->Unit(benchmark::kMillisecond);

void BM_GetAppIcons50(benchmark::State& state)
{
    auto paths = fifty_program_paths();
    std::size_t icons = 0;
    for (auto _ : state)
        icons = vx::get_app_icons_json(paths).size();
    state.counters["paths"] = static_cast<double>(paths.size());
    state.counters["icons"] = static_cast<double>(icons);
}
BENCHMARK(BM_GetAppIcons50)->Unit(benchmark::kMillisecond);

} // namespace
