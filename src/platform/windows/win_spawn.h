#pragma once
// Starting programs with CreateProcessW, never through a shell. Internal to
// the Windows platform layer.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::win {

// One argument as the C runtime's command-line parser reads it back
// unchanged: quoted when empty or holding white space or a quote, with the
// backslashes before a quote doubled.
std::wstring quote_argument(std::wstring_view argument);

// The program (quoted the same way) and the UTF-8 arguments.
std::wstring command_line(const std::filesystem::path& program, const std::vector<std::string>& args);

enum class Detach { no, yes };

// A started process: its id and, unless it was detached, its handle.
class Started {
public:
    Started(unsigned long pid, void* handle) : pid_(pid), handle_(handle) { }
    Started(Started&& other) noexcept : pid_(other.pid_), handle_(other.handle_) { other.handle_ = nullptr; }
    Started& operator=(Started&&) = delete;
    ~Started();

    unsigned long pid() const { return pid_; }
    // Waits for the process without a time limit; its exit code.
    std::expected<int, std::string> wait_exit();

private:
    unsigned long pid_;
    void* handle_;
};

// Starts `program` with `args`, no console window, no handle of ours
// inherited. Detach::yes: a process group of its own, out of our job where
// the job allows it, and no handle kept. `environment` adds NAME=value
// pairs to ours.
std::expected<Started, std::string> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                          Detach detach,
                                          const std::vector<std::pair<std::string, std::string>>& environment = {});

// The system folder (System32) joined with `name`.
std::filesystem::path system_program(std::wstring_view name);

} // namespace vx::win
