/*
 * Keeps a guardian process alive for strict sessions. The session marker goes to session.json.
 * ensure_guardian starts a guardian only when the marker asks for one and neither the lock file
 * nor the pid file shows one already running. It starts a copy of the running executable kept in
 * the data folder's guardian directory, or the executable itself when no copy is there.
 */
#include "core/guardian_launch.h"

#include "platform/file_io.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "util/clock.h"
#include "util/decimal.h"
#include "util/unicode.h"

namespace vx {

std::filesystem::path guardian_copy_path(const std::filesystem::path& data_dir)
{
    return data_dir / "guardian" / kGuardianImageName;
}

std::filesystem::path guardian_pid_path(const std::filesystem::path& data_dir)
{
    return data_dir / "guardian.pid";
}

std::filesystem::path guardian_lock_path(const std::filesystem::path& data_dir)
{
    return data_dir / "guardian.lock";
}

void write_session_json(const std::filesystem::path& data_dir, const GuardState& marker)
{
    // The guardian reads the last marker that reached the disk; the next
    // change writes it again.
    (void)write_file_atomic(data_dir / "session.json", dump_compact(to_json(marker)));
}

std::optional<GuardState> read_session_json(const std::filesystem::path& data_dir)
{
    auto text = read_whole_file(data_dir / "session.json", kSessionMarkerMaxBytes);
    if (!text)
        return std::nullopt;
    return parse_session_json(*text);
}

bool guardian_wanted(const GuardState& marker, std::uint64_t now_ms)
{
    return marker.strict && marker.session.running && now_ms < marker.session.endsAtMs && !marker.cleanExit;
}

std::optional<std::uint32_t> parse_guardian_pid(std::string_view text)
{
    return parse_decimal_u32(trim_white_space(text));
}

bool guardian_running(ProcessControl& processes, const std::filesystem::path& data_dir)
{
    // lock_held answers only where the lock can be tested, and its answer is final even when it is
    // false.
    if (auto held = processes.lock_held(guardian_lock_path(data_dir)))
        return *held;
    // The pid file is read with a 64-byte limit.
    auto text = read_whole_file(guardian_pid_path(data_dir), 64);
    if (!text)
        return false;
    auto pid = parse_guardian_pid(*text);
    // The image name is checked along with the id, so a live process with that id but another name
    // does not count.
    return pid && processes.process_alive(*pid, kGuardianImageName);
}

bool refresh_guardian_copy(const std::filesystem::path& exe, const std::filesystem::path& copy)
{
    std::error_code ec;
    // Errors go into ec and are ignored; the result rests on exists alone.
    std::filesystem::create_directories(copy.parent_path(), ec);
    if (!same_file_content(exe, copy)) {
        // A new file renamed over the old one: the old copy may be running,
        // and a half-written copy must never be started.
        auto temp = copy;
        temp += ".tmp";
        if (std::filesystem::copy_file(exe, temp, std::filesystem::copy_options::overwrite_existing, ec))
            std::filesystem::rename(temp, copy, ec);
        // A failed copy or rename removes the temporary file. An older copy may remain, and it is
        // then the one started.
        if (ec)
            std::filesystem::remove(temp, ec);
    }
    return std::filesystem::exists(copy, ec);
}

void ensure_guardian(ProcessControl* processes, const std::filesystem::path& data_dir, const GuardState& marker,
                     std::uint64_t now_ms)
{
    if (!processes || !guardian_wanted(marker, now_ms))
        return;
    if (guardian_running(*processes, data_dir))
        return;
    auto exe = processes->current_exe();
    if (!exe)
        return;
    auto copy = guardian_copy_path(data_dir);
    // When no copy is there, the running executable itself is started.
    std::filesystem::path program = refresh_guardian_copy(*exe, copy) ? copy : *exe;
    (void)processes->spawn_detached(program, {"--guardian", exact_path_text(data_dir)});
}

void ensure_guardian(ProcessControl* processes, const std::filesystem::path& data_dir, const GuardState& marker)
{
    ensure_guardian(processes, data_dir, marker, SystemClock().now_ms());
}

} // namespace vx
