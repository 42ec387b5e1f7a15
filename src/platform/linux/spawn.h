#pragma once
// Starting programs without a shell. Internal to the Linux platform layer.

#include <expected>
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace vx::linux_spawn {

enum class Detach { no, yes };
enum class Search { exact_path, in_path };

// Starts `program` with `args` (argv[0] is the program itself), standard
// input on /dev/null, every signal at its default. Standard output and
// error go to `output_fd` and `error_fd` when given, else to /dev/null. With
// Detach::yes the child gets a session of its own, away from our terminal.
std::expected<pid_t, std::string> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                        Detach detach, Search search = Search::exact_path, int error_fd = -1,
                                        int output_fd = -1);

// Waits for `child`; its exit code, or 128 + the signal that ended it.
std::expected<int, std::string> wait_exit(pid_t child);

// Reaps `child` on a thread of its own, so that no zombie stays behind.
void reap_in_background(pid_t child);

} // namespace vx::linux_spawn
