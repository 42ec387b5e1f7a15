#pragma once
// Starting, checking and ending processes, and the locks that keep one
// guardian per data folder.

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class EndOutcome {
    ended,  // the process is gone now because we ended it
    gone,   // it was gone already
    failed, // it could not be ended (no rights, or it outlived the attempt)
};

// An exclusive lock on a file, held while the object lives. The lock is
// not inherited by programs the holder starts.
class FileLock {
public:
    virtual ~FileLock() = default;
};

class ProcessControl {
public:
    virtual ~ProcessControl() = default;

    virtual std::uint32_t current_pid() const = 0;
    // The running program's executable.
    virtual std::expected<std::filesystem::path, std::string> current_exe() const = 0;

    // True when process `pid` runs under `image_name` (ASCII letters in any
    // case). Process 0 is never alive.
    virtual bool process_alive(std::uint32_t pid, std::string_view image_name) = 0;
    // Ends process `pid` at once and waits briefly until it is gone.
    virtual EndOutcome end_process(std::uint32_t pid) = 0;
    // Starts `program` with `args` detached from this process (own session,
    // no terminal, output dropped), without waiting for it.
    virtual std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                            const std::vector<std::string>& args)
        = 0;

    // Takes the exclusive lock of `file` (created when missing); null when
    // another process holds it or it cannot be taken.
    virtual std::unique_ptr<FileLock> try_lock(const std::filesystem::path& file) = 0;
    // Whether another process holds the lock of `file`: false when the file
    // is missing; none when it cannot be tested.
    virtual std::optional<bool> lock_held(const std::filesystem::path& file) = 0;
};

// The system's process control. `exe_override` stands in for the running
// executable (tests start stand-ins instead of themselves).
std::unique_ptr<ProcessControl> make_process_control(std::optional<std::filesystem::path> exe_override = std::nullopt);

} // namespace vx
