#pragma once
// Launching the guardian of a strict session: a copy of the program,
// started in its guardian mode (enforce/guardian_watch.h), that starts the
// program again when it is ended from outside. One guardian per data folder: it holds the lock file
// "guardian.lock" there while it runs, and announces its id in
// "guardian.pid".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/session_marker.h"

namespace vx {

class ProcessControl;

inline constexpr std::string_view kGuardianImageName = "VornelixGuardian.exe";

std::filesystem::path guardian_copy_path(const std::filesystem::path& data_dir);
std::filesystem::path guardian_pid_path(const std::filesystem::path& data_dir);
std::filesystem::path guardian_lock_path(const std::filesystem::path& data_dir);

// A strict session runs, its end lies ahead of `now_ms` and the program has
// not quit cleanly: the marker asks for a guard.
bool guardian_wanted(const GuardState& marker, std::uint64_t now_ms);

// The text of "guardian.pid": white space around it, an optional "+", then
// an unsigned 32-bit decimal number and nothing else.
std::optional<std::uint32_t> parse_guardian_pid(std::string_view text);

// True while a guardian holds the lock of `data_dir`. Where the lock can't
// be tested, a live process named VornelixGuardian.exe under the id in
// "guardian.pid" counts.
bool guardian_running(ProcessControl& processes, const std::filesystem::path& data_dir);

// Makes the guardian copy the same file as the running executable: copied
// (through a temporary sibling) when missing or different in content.
// False when the copy is not there afterwards.
bool refresh_guardian_copy(const std::filesystem::path& exe, const std::filesystem::path& copy);

} // namespace vx
