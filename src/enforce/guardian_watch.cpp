/*
 * Runs the guardian loop: each round it sleeps, reads the session marker, and restarts the program
 * minimized when its process is gone. It stops once the marker can't be read or no longer wants a
 * guard. The folder lock is held for the whole function and the pid file brackets the loop.
 */
#include "enforce/guardian_watch.h"

#include "core/guardian_launch.h"
#include "core/session_marker.h"
#include "platform/executable_name.h"
#include "platform/file_io.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "util/clock.h"
#include "util/unicode.h"

namespace vx {

void run_guardian(const std::string& data_dir_text, ProcessControl& processes, const Clock& clock,
                  const std::function<void()>& sleep)
{
    const std::filesystem::path data_dir = path_from_text(data_dir_text);
    // One guardian per data folder: the lock decides, and dies with us.
    auto lock = processes.try_lock(guardian_lock_path(data_dir));
    if (!lock)
        return;
    const auto pid_file = guardian_pid_path(data_dir);
    (void)write_whole_file(pid_file, std::to_string(processes.current_pid()));

    std::uint64_t last_restart = 0;
    for (;;) {
        sleep();
        auto marker = read_session_json(data_dir);
        if (!marker)
            break;
        std::uint64_t now = clock.now_ms();
        if (!guardian_wanted(*marker, now))
            break;
        std::string image = sanitize_utf8(executable_image_name(marker->exe));
        if (processes.process_alive(marker->pid, image))
            continue;
        // Guards against a clock that went back: `since` becomes 0, so restarts wait until `now`
        // is again at least the spacing past the last restart.
        std::uint64_t since = now > last_restart ? now - last_restart : 0;
        if (since < kGuardianRestartSpacingMs)
            continue;
        (void)processes.spawn_detached(path_from_text(marker->exe), {"--minimized"});
        last_restart = now;
    }

    std::error_code ec;
    std::filesystem::remove(pid_file, ec);
}

} // namespace vx
