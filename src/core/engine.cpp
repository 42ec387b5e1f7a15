/*
 * Drives every clock-based step of a session: starting scheduled sessions, warning when site
 * blocking has no live extension, keeping the marker file fresh, and moving pomodoro phases
 * forward or ending sessions. focus_engine_tick calls these steps at fixed tick ratios.
 * run_focus_engine numbers the ticks from 1, and the thread sleeps 500 ms between them. Each step
 * takes Core's locks one at a time and sends notifications only after releasing them, since notify
 * takes the settings lock.
 */
#include "core/engine.h"

#include <chrono>
#include <thread>

#include "core/block_lists.h"
#include "core/core.h"
#include "core/hosts_driver.h"
#include "core/schedule_match.h"
#include "core/settings_change.h"
#include "util/clock.h"
#include "util/lang.h"

namespace vx {
namespace {

// A phase must be at least 20,000 ms old before the warning can fire.
constexpr std::uint64_t kWarnAfterMs = 19'999;

// Whether any extension has spoken within the bridge's liveness limit.
bool any_live_extension(Core& core, std::uint64_t now)
{
    return !live_bridge_connections(*core.bridge, now).empty();
}

} // namespace

void check_schedules(Core& core)
{
    // A running session blocks any scheduled start.
    if (core.session.with([](const SessionInfo& s) { return s.running; }))
        return;
    std::uint64_t now = core.now_ms();
    // No scheduled session starts before scheduled_until.
    if (now < core.scheduled_until.copy())
        return;

    LocalTime local = core.services.clock->local_time(now);
    auto match = core.settings.with([&](const Settings& s) { return match_schedule(s.schedules, s.profiles, local); });
    if (!match)
        return;
    // Example: a rule ending at minute 600 with local time 9:30:15 gives minutes_left 30 and
    // seconds_left 1,800 - 15 = 1,785. A negative result is clamped to 0.
    std::int64_t minutes_left = std::int64_t(match->end_minute) - (local.hour * 60 + local.minute);
    std::int64_t seconds_left = std::max<std::int64_t>(0, minutes_left * 60 - local.second);
    std::uint64_t now1 = core.now_ms();

    // The profile switch happens before the session lock is taken, since settings and session are
    // never held together.
    change_settings_if(core, [&](Settings& s) {
        if (s.activeProfile == match->rule.profileId)
            return false;
        s.activeProfile = match->rule.profileId;
        return true;
    });

    {
        // Checked again under the lock, because a session may have started since the first check.
        auto session = core.session.lock();
        if (session->running)
            return;
        std::uint64_t now2 = core.now_ms();
        // ends counts from now1, read before the profile change. focusMin is the whole minutes
        // from now2 to ends, so 1,785 s gives 29.
        std::uint64_t ends = now1 + static_cast<std::uint64_t>(seconds_left) * 1000;
        *session = SessionInfo{
            .running = true,
            .kind = "scheduled",
            .phase = "focus",
            .startedAtMs = now2,
            .phaseStartedMs = now2,
            .endsAtMs = ends,
            .focusAccumMs = 0,
            .focusMin = static_cast<std::uint32_t>(ends > now2 ? (ends - now2) / kMinuteMs : 0),
            .breakMin = 0,
            .cycle = 1,
            .label = match->rule.name,
        };
        // set_session and the event run under the session lock, which comes before guard, watcher,
        // bridge and event delivery in the lock order.
        core.set_session(*session);
        emit_session_changed(core, *session);
    }
    // Sent only after the session lock is released, because notify takes the settings lock.
    notify(core, std::string(localize("Takvim: quor başladı", "Schedule: focus started")),
           fill("{} ({} - {})", {match->rule.name, match->rule.start, match->rule.end}));
}

void warn_missing_extension(Core& core)
{
    SessionInfo session = core.session.copy();
    if (!session.in_focus()) {
        // Leaving focus re-arms the warning, so each focus phase can warn once.
        core.ext_warned.store(false, std::memory_order_relaxed);
        return;
    }
    std::uint64_t now = core.now_ms();
    std::uint64_t into_phase = now > session.phaseStartedMs ? now - session.phaseStartedMs : 0;
    // ext_warned limits the warning to once per focus phase.
    if (into_phase <= kWarnAfterMs || core.ext_warned.load(std::memory_order_relaxed))
        return;
    bool blocks_sites = core.settings.with([](const Settings& s) { return !blocked_domains(s).empty(); });
    if (!blocks_sites || any_live_extension(core, now))
        return;
    core.ext_warned.store(true, std::memory_order_relaxed);
    notify(core, std::string(localize("Tarayıcı eklentisi bağlı değil", "Browser extension isn't connected")),
           std::string(localize("Site engelleme çalışmıyor. Siteler sekmesinden eklentiyi kur.",
                                "Site blocking isn't working. Install the extension from the Sites tab.")));
}

void refresh_session_marker(Core& core)
{
    core.guard.with([&](const GuardState& marker) {
        // While a session runs the marker is rewritten every time: its file
        // time tells crash recovery when the program was last alive. Without
        // one, an unchanged marker is left alone, so an idle disk can rest.
        if (!marker.session.running && read_session_json(core.data_dir) == marker)
            return;
        write_session_json(core.data_dir, marker);
        // This overload reads the system clock rather than services.clock.
        ensure_guardian(core.services.processes, core.data_dir, marker);
    });
}

void check_phase(Core& core)
{
    SessionInfo changed;
    {
        auto session = core.session.lock();
        std::uint64_t now = core.now_ms();
        // Nothing changes until the phase end is reached.
        if (!session->running || now < session->endsAtMs)
            return;
        bool was_focus = session->phase == "focus";
        // Focus time counts up to endsAtMs, not to now, so a late tick adds no extra focus.
        if (was_focus && session->endsAtMs > session->phaseStartedMs)
            session->focusAccumMs += session->endsAtMs - session->phaseStartedMs;
        // Example with focusMin 25 and breakMin 5: a finished focus becomes a break ending at now
        // + 300,000. The next switch turns the break back into focus, with cycle + 1 and 25
        // minutes.
        if (session->kind == "pomodoro") {
            std::uint32_t length = was_focus ? session->breakMin : session->focusMin;
            if (!was_focus)
                ++session->cycle;
            session->phase = was_focus ? "break" : "focus";
            session->phaseStartedMs = now;
            session->endsAtMs = now + std::uint64_t(length) * kMinuteMs;
        } else {
            // Every other kind of session ends when its time is up.
            session->running = false;
        }
        core.set_session(*session);
        changed = *session;
    }

    // running is still true only for a pomodoro that switched phase.
    if (changed.running) {
        emit_session_changed(core, changed);
        if (changed.phase == "focus")
            notify(core, std::string(localize("Quor başlıyor", "Focus starting")),
                   fill(localize("{}. tur: {} dk quor.", "Round {}: {} min of focus."),
                        {std::to_string(changed.cycle), std::to_string(changed.focusMin)}));
        else
            notify(core, std::string(localize("Mola zamanı", "Break time")),
                   fill(localize("{} dk mola. Engeller kalktı.", "{} min break. Blocks are off."),
                        {std::to_string(changed.breakMin)}));
        return;
    }

    // The ended session is recorded after the lock is released. A session too short to record
    // gives no outcome, and announce_pet_progress then does nothing.
    RecordOutcome outcome = core.record_session(changed);
    announce_pet_progress(core, outcome);
    emit_session_changed(core, changed);
    notify(core, std::string(localize("Quor oturumu bitti", "Focus session finished")),
           std::string(localize("Engeller kaldırıldı. Tebrikler!", "Blocks lifted. Well done!")));
}

void focus_engine_tick(Core& core, std::uint64_t tick)
{
    // Ticks start at 1, so this block runs at ticks 10, 20 and so on, every 5 s at 500 ms a tick.
    if (tick % 10 == 0) {
        check_schedules(core);
        warn_missing_extension(core);
        refresh_session_marker(core);
    }
    // Every 2 s at 500 ms a tick.
    if (tick % 4 == 0)
        drive_hosts(core);
    // The phase check comes before the stats flush in every tick.
    check_phase(core);
    flush_stats(core, Flush::when_due);
}

void run_focus_engine(Core& core, const std::function<bool()>& wait_for_tick)
{
    std::uint64_t tick = 0;
    while (wait_for_tick())
        focus_engine_tick(core, ++tick);
}

void focus_engine_thread_main(Core& core)
{
    run_focus_engine(core, [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(kEngineTickMs));
        return true;
    });
}

} // namespace vx
