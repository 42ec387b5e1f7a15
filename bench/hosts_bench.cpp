// The hosts-file rewrite and scan on a 10,000-line hosts file that already
// holds a block of 50 domains in its middle.
#include <benchmark/benchmark.h>

#include "enforce/hosts_text.h"

namespace vx {
namespace {

// Builds n names from tag0.example.com up to tag(n−1).example.com.
std::vector<std::string> domains(int n, const char* tag)
{
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::string(tag) + std::to_string(i) + ".example.com");
    return out;
}

std::string large_hosts_file()
{
    std::string text;
    for (int i = 0; i < 5'000; ++i)
        text += "10.1." + std::to_string(i / 250) + "." + std::to_string(i % 250) + " host" + std::to_string(i)
            + ".lan\n";
    text += hosts_block_text(domains(50, "old"));
    for (int i = 0; i < 4'698; ++i)
        text += "# note " + std::to_string(i) + "\r\n";
    return text;
}

void BM_HostsRewrite10kLines(benchmark::State& state)
{
    std::string text = large_hosts_file();
    auto wanted = domains(50, "new");
    // The input is never changed, so every iteration replaces the same old block with the 50 "new"
    // names.
    for (auto _ : state)
        benchmark::DoNotOptimize(rewrite_hosts_text(text, wanted));
    // Reports the size of the input text, not of the result.
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_HostsRewrite10kLines)->Unit(benchmark::kMicrosecond);

void BM_HostsScan10kLines(benchmark::State& state)
{
    std::string text = large_hosts_file();
    for (auto _ : state)
        benchmark::DoNotOptimize(scan_hosts_text(text));
}
BENCHMARK(BM_HostsScan10kLines)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace vx
