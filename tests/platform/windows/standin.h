#pragma once
// Starting and reading the stand-in program in the Windows tests.

#include <windows.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace vx::test {

// One start noted by the stand-in.
struct StandinStart {
    std::uint32_t pid = 0;
    long long ms = 0;
    std::vector<std::string> args;
    std::vector<std::string> variables; // "NAME=value"
};

inline std::vector<StandinStart> read_standin_log(const std::filesystem::path& log)
{
    std::vector<StandinStart> starts;
    std::ifstream in(log, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // A variable line that comes before any start line has no record to join and is dropped.
        if (line.starts_with("=")) {
            if (!starts.empty())
                starts.back().variables.push_back(line.substr(1));
            continue;
        }
        StandinStart start;
        std::istringstream fields(line);
        std::string field;
        // With "1234 56789\t--minimized", the first field "1234 56789" gives pid 1234 and ms
        // 56789, and the arguments are {"--minimized"}.
        std::getline(fields, field, '\t');
        std::istringstream(field) >> start.pid >> start.ms;
        while (std::getline(fields, field, '\t'))
            start.args.push_back(field);
        starts.push_back(start);
    }
    return starts;
}

inline std::vector<StandinStart> wait_for_starts(const std::filesystem::path& log, std::size_t count, int ms)
{
    auto starts = read_standin_log(log);
    // The log is read again every 50 ms, so a limit of 2'000 ms allows up to 40 rereads; on
    // timeout the caller gets fewer than `count` starts.
    for (int waited = 0; waited < ms && starts.size() < count; waited += 50) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        starts = read_standin_log(log);
    }
    return starts;
}

// Sets an environment variable for this process and the programs it starts
// while the object lives.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : name_(name)
    {
        wchar_t buffer[32768];
        DWORD length = GetEnvironmentVariableW(name, buffer, 32768);
        if (length > 0 && length < 32768)
            old_ = std::wstring(buffer, length);
        // GetEnvironmentVariableW returns 0 for an unset variable, so had_ stays false and the
        // destructor passes nullptr, which deletes the variable.
        had_ = length > 0;
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(name_, had_ ? old_.c_str() : nullptr); }

private:
    // Only the pointer is kept, so the caller's name string must outlive this object.
    const wchar_t* name_;
    std::wstring old_;
    bool had_ = false;
};

} // namespace vx::test
