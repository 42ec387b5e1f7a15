#pragma once
// The focus engine: one thread that drives everything that depends on the
// clock. Each tick is a plain function so tests drive it on fake time.

#include <cstdint>
#include <functional>

namespace vx {

struct Core;

inline constexpr std::uint64_t kEngineTickMs = 500;

// One tick, numbered from 1: every 10th the schedule check, the extension
// warning and the marker refresh; every 4th the hosts driver; every tick
// the phase check and then the write of statistics that a burst of block
// reports held back, in this order.
void focus_engine_tick(Core& core, std::uint64_t tick);

// The parts of a tick, each taking Core's locks one at a time.
void check_schedules(Core& core);
void warn_missing_extension(Core& core);
// Rewrites the marker while a session runs; otherwise only when it differs
// from the file.
void refresh_session_marker(Core& core);
void check_phase(Core& core);

// Runs ticks until `wait_for_tick` returns false; it waits for the next
// tick (the thread sleeps 500 ms, tests release ticks by hand).
void run_focus_engine(Core& core, const std::function<bool()>& wait_for_tick);
// The engine thread's entry: ticks every 500 ms for the life of the program.
void focus_engine_thread_main(Core& core);

} // namespace vx
