/*
 * Starts and stops focus sessions and records their focus time into the statistics, reporting the
 * level before and after. Core::stop_session records a running session, resets it and clears any
 * emergency-exit prompt under the session lock, then announces pet progress once that lock is
 * released. record_unfinished_session records, from the saved marker, a session left running by a
 * run that did not exit cleanly.
 */
#include "core/session.h"

#include <algorithm>
#include <chrono>

#include "core/core.h"
#include "core/session_marker.h"
#include "util/clock.h"
#include "util/lang.h"

namespace vx {
namespace {

std::string range_error()
{
    return std::string(localize("Süre 1 ile 600 dk arasında, mola 1 ile 120 dk arasında olmalı",
                                "Focus must be 1 to 600 min and break 1 to 120 min"));
}

} // namespace

std::expected<void, std::string> start_session(Core& core, bool pomodoro, std::uint32_t focus_min,
                                               std::uint32_t break_min)
{
    // Ranges are checked before the lock. The running check and the new state are then made under
    // one session lock, so two starts can't both pass.
    if (focus_min < 1 || focus_min > kMaxFocusMin || break_min < 1 || break_min > kMaxBreakMin)
        return std::unexpected(range_error());

    auto session = core.session.lock();
    if (session->running)
        return std::unexpected(std::string(localize("Zaten bir oturum çalışıyor", "A session is already running")));
    std::uint64_t now = core.now_ms();
    *session = SessionInfo{
        .running = true,
        .kind = pomodoro ? "pomodoro" : "quick",
        .phase = "focus",
        .startedAtMs = now,
        .phaseStartedMs = now,
        .endsAtMs = now + std::uint64_t(focus_min) * kMinuteMs,
        .focusAccumMs = 0,
        .focusMin = focus_min,
        .breakMin = break_min,
        .cycle = 1,
        .label = "",
    };
    core.set_session(*session);
    emit_session_changed(core, *session);
    return {};
}

// Refused in strict mode during a focus phase; the strict flag and the session are read under
// separate locks.
std::expected<void, std::string> stop_session(Core& core)
{
    bool strict = core.settings.with([](const Settings& s) { return s.strictMode; });
    if (strict && core.session.with([](const SessionInfo& s) { return s.in_focus(); }))
        return std::unexpected(std::string(
            localize("Sıkı mod açık: oturum bitmeden durdurulamaz. Acil çıkışı kullan.",
                     "Strict mode is on: the session can't be stopped before it ends. Use the emergency exit.")));
    core.stop_session();
    return {};
}

void Core::stop_session()
{
    RecordOutcome outcome;
    {
        auto live = session.lock();
        // Only a running session is recorded; the reset, the prompt clearing and the publishing
        // below happen either way.
        if (live->running) {
            outcome = record_session(*live);
            // A stopped scheduled session leaves its planned end in scheduled_until.
            if (live->kind == "scheduled")
                scheduled_until.with([&](std::uint64_t& until) { until = live->endsAtMs; });
        }
        *live = SessionInfo{};
        emergency.with([](std::optional<EmergencyExitPrompt>& prompt) { prompt.reset(); });
        set_session(*live);
        emit_session_changed(*this, *live);
    }
    // Runs after the lock block ends; outcome stays empty when nothing was recorded.
    announce_pet_progress(*this, outcome);
}

std::uint64_t counted_focus_ms(const SessionInfo& live, std::uint64_t at_ms)
{
    if (!live.in_focus())
        return live.focusAccumMs;
    // Focus time counts only up to the planned end. For example, a phase from 1000 that ends at
    // 61000, read at 90000, adds 60000. A read time before the phase start adds 0 instead of
    // wrapping.
    std::uint64_t until = std::min(live.endsAtMs, at_ms);
    std::uint64_t running = until > live.phaseStartedMs ? until - live.phaseStartedMs : 0;
    return live.focusAccumMs + running;
}

RecordOutcome record_session_at(Core& core, const SessionInfo& live, std::uint64_t at_ms)
{
    std::uint64_t focus = counted_focus_ms(live, at_ms);
    // Sessions below the minimum leave the statistics untouched and give no level change.
    if (focus < kMinRecordedFocusMs)
        return std::nullopt;

    auto stats = core.stats.lock();
    LevelChange change{.before = level_for_focus(stats->total_focus_ms)};
    // The block count is the number of stored events stamped at or after the session's start.
    auto blocks = std::count_if(stats->events.begin(), stats->events.end(),
                                [&](const BlockEvent& e) { return e.ts_ms >= live.startedAtMs; });
    stats->total_focus_ms += focus;
    // The max keeps an older session recorded late from moving the last end back.
    stats->last_session_end_ms = std::max(stats->last_session_end_ms, at_ms);
    // A session counts as completed when its focus reached focusMin minutes; a focusMin of 0 never
    // completes.
    stats->add_session(SessionRecord{
        .start_ms = live.startedAtMs,
        .end_ms = at_ms,
        .focus_ms = focus,
        .kind = live.kind,
        .blocks = static_cast<std::uint32_t>(blocks),
        .completed = live.focusMin != 0 && focus >= std::uint64_t(live.focusMin) * kMinuteMs,
    });
    save_stats_now(core, *stats);
    change.after = level_for_focus(stats->total_focus_ms);
    return change;
}

RecordOutcome Core::record_session(const SessionInfo& live)
{
    return record_session_at(*this, live, now_ms());
}

RecordOutcome record_unfinished_session(Core& core, const GuardState& marker, std::uint64_t marker_written_ms)
{
    const SessionInfo& live = marker.session;
    // Only a running session without a clean exit whose planned end has passed is recorded. Its
    // end is capped at the marker's write time, so no time after the marker's last write counts.
    if (!live.running || marker.cleanExit || core.now_ms() < live.endsAtMs)
        return std::nullopt;
    return record_session_at(core, live, std::min(live.endsAtMs, marker_written_ms));
}

std::optional<std::uint64_t> session_marker_written_ms(const std::filesystem::path& data_dir)
{
    std::error_code ec;
    auto written = std::filesystem::last_write_time(data_dir / "session.json", ec);
    if (ec)
        return std::nullopt;
    auto since_epoch = std::chrono::file_clock::to_sys(written).time_since_epoch();
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    // Any error reading the file time gives none, and times before the epoch become 0.
    return ms < 0 ? 0 : static_cast<std::uint64_t>(ms);
}

} // namespace vx
