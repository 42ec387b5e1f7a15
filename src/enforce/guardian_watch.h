#pragma once
// The guardian mode's watch over a strict session.

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

class Clock;
class ProcessControl;

inline constexpr std::uint64_t kGuardianRestartSpacingMs = 8'000;

// Watches the session marker in `data_dir` (empty: the current folder) and
// starts the program again, with `--minimized`, whenever its process is
// gone while the marker asks for a guard; restarts come at least 8 s
// apart. Returns at once when another guardian holds the folder's lock;
// otherwise holds it, announces itself in "guardian.pid" (removed at the
// end), and returns when the marker no longer asks for a guard or can't be
// read. `sleep` waits one second (tests pass their own).
void run_guardian(const std::string& data_dir, ProcessControl& processes, const Clock& clock,
                  const std::function<void()>& sleep);

} // namespace vx
