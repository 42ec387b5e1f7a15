/*
 * Builds the shared runtime state from a CoreInit and holds the two follow-ups that every settings
 * change and every session change must run. Each follow-up rewrites the session marker, launches
 * the guardian if one is wanted, and then pushes the new state to the app watcher and the browser
 * bridge.
 */
#include "core/core.h"

#include "core/block_lists.h"
#include "platform/event_names.h"
#include "platform/event_sink.h"
#include "platform/notifier.h"
#include "util/clock.h"
#include "util/lang.h"

namespace vx {

Core::Core(CoreInit init)
    : settings_path(init.data_dir / "settings.json")
    , data_dir(init.data_dir)
    , stats_path(init.data_dir / "stats.json")
    , pet_path(init.data_dir / "pet.json")
    , watch(std::move(init.watch))
    , bridge(std::move(init.bridge))
    , settings(std::move(init.settings))
    , stats(std::move(init.stats))
    , pet(std::move(init.pet))
    , scheduled_until(0)
    , hosts(HostsState{.applied = std::move(init.hosts_applied), .failed = std::nullopt, .retryAtMs = 0, .busy = false})
    , services(init.services)
{
}

std::uint64_t Core::now_ms() const
{
    return services.clock->now_ms();
}

void Core::apply_settings(Guarded<Settings>::Locked& locked)
{
    Settings& s = *locked;
    set_language_from(s.language);
    s.save(settings_path);

    // strict is copied into the marker here, so turning strict on during a session launches a
    // guardian at once.
    guard.with([&](GuardState& marker) {
        marker.strict = s.strictMode;
        write_session_json(data_dir, marker);
        ensure_guardian(services.processes, data_dir, marker, now_ms());
    });

    auto rules = blocked_app_rules(s, data_dir);
    watch->with([&](WatchState& w) { w.rules = std::move(rules); });

    set_bridge_domains(*bridge, blocked_domains(s));
}

void Core::set_session(const SessionInfo& live)
{
    guard.with([&](GuardState& marker) {
        marker.session = live;
        // Every session change clears cleanExit, which guardian_wanted needs to be false.
        marker.cleanExit = false;
        write_session_json(data_dir, marker);
        ensure_guardian(services.processes, data_dir, marker, now_ms());
    });

    bool focus = live.in_focus();
    watch->with([&](WatchState& w) {
        w.focus = focus;
        w.phaseStartedMs = live.phaseStartedMs;
    });
    bridge->state.with([&](BridgeFocus& b) {
        b.focus = focus;
        b.endsAtMs = live.endsAtMs;
    });
    broadcast_bridge_state(*bridge);
}

void notify(Core& core, const std::string& title, const std::string& body)
{
    // The settings lock is released before the notification is shown.
    bool allowed = core.settings.with([](const Settings& s) { return s.notifications; });
    if (!allowed || !core.services.notifier)
        return;
    core.services.notifier->show(title, body);
}

void emit_session_changed(Core& core, SessionInfo session)
{
    if (core.services.events)
        core.services.events->emit(event_name::kSessionChanged, to_json(session));
}

} // namespace vx
