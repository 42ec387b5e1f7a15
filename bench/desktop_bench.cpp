// The running program as a user meets it: start-up time from launch to the
// first answered get_state, and the native process's resident memory and
// CPU time while idle. Runs the real program under a virtual display
// (started here when there is none) with temporary HOME and XDG folders.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "support/fakes.h"

namespace {

using namespace std::chrono;
namespace fs = std::filesystem;

const fs::path kProgram = fs::path(VX_BINARY_DIR) / "vornelix";

// One virtual display for all runs, unless a display is there already.
struct Display {
    pid_t xvfb = 0;
    Display()
    {
        if (std::getenv("DISPLAY"))
            return;
        xvfb = fork();
        if (xvfb == 0) {
            execlp("Xvfb", "Xvfb", ":97", "-screen", "0", "1280x800x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        setenv("DISPLAY", ":97", 1);
        std::this_thread::sleep_for(milliseconds(800));
    }
    ~Display()
    {
        if (xvfb > 0) {
            kill(xvfb, SIGTERM);
            waitpid(xvfb, nullptr, 0);
        }
    }
};

Display& display()
{
    static Display d;
    return d;
}

struct Running {
    vx::test::TempDir dir;
    pid_t pid = 0;
    fs::path marker = dir / "marker";

    Running()
    {
        for (const char* sub : {"home", "data", "config", "cache", "runtime"})
            fs::create_directories(dir / sub);
        fs::permissions(dir / "runtime", fs::perms::owner_all);
        pid = fork();
        if (pid == 0) {
            setenv("HOME", (dir / "home").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
            setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
            setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (dir / "runtime").c_str(), 1);
            setenv("VORNELIX_TEST_MARKER", marker.c_str(), 1);
            freopen("/dev/null", "w", stderr);
            execl(kProgram.c_str(), kProgram.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    // Waits for the first answered get_state; false after 30 s.
    bool wait_ready() const
    {
        auto deadline = steady_clock::now() + seconds(30);
        while (steady_clock::now() < deadline) {
            std::error_code ec;
            if (fs::file_size(marker, ec) > 0 && !ec)
                return true;
            std::this_thread::sleep_for(milliseconds(5));
        }
        return false;
    }
    ~Running()
    {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
};

void BM_StartupToFirstState(benchmark::State& state)
{
    display();
    for (auto _ : state) {
        auto start = steady_clock::now();
        Running running;
        if (!running.wait_ready()) {
            state.SkipWithError("get_state was not answered");
            return;
        }
        state.SetIterationTime(duration<double>(steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_StartupToFirstState)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

long ticks_used(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            utime = std::stol(field);
        if (i == 15) {
            stime = std::stol(field);
            break;
        }
    }
    return utime + stime;
}

// One "Name:   N kB" line of a /proc file, in KiB.
long kib_field(pid_t pid, const char* file, std::string_view name)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/" + file);
    for (std::string line; std::getline(in, line);) {
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
            return std::stol(line.substr(name.size() + 1));
    }
    return 0;
}

// 60 s idle after the page has loaded: CPU share of one core and the
// native process's memory at the end: resident in all, its own (anonymous)
// pages, and its proportional share. Most resident pages are the web
// engine's libraries mapped from disk and shared with its helper processes.
void BM_IdleMinute(benchmark::State& state)
{
    display();
    for (auto _ : state) {
        Running running;
        if (!running.wait_ready()) {
            state.SkipWithError("get_state was not answered");
            return;
        }
        long before = ticks_used(running.pid);
        std::this_thread::sleep_for(seconds(60));
        long used = ticks_used(running.pid) - before;
        state.counters["cpu_percent"] = 100.0 * used / sysconf(_SC_CLK_TCK) / 60.0;
        state.counters["rss_mib"] = kib_field(running.pid, "status", "VmRSS") / 1024.0;
        state.counters["anon_mib"] = kib_field(running.pid, "status", "RssAnon") / 1024.0;
        state.counters["pss_mib"] = kib_field(running.pid, "smaps_rollup", "Pss") / 1024.0;
    }
}
BENCHMARK(BM_IdleMinute)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace
