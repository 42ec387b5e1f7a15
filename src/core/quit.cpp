/*
 * Handles the tray's quit. In strict mode during a focus phase it only notifies and refuses;
 * otherwise it stops and records the session, flushes statistics, marks a clean exit in the
 * session marker and calls the given hosts remover.
 */
#include "core/quit.h"

#include "core/core.h"
#include "util/lang.h"

namespace vx {

QuitOutcome quit_from_tray(Core& core, const std::function<void(Core&)>& remove_hosts_block)
{
    // Settings and session are never held together.
    bool strict = core.settings.with([](const Settings& s) { return s.strictMode; });
    bool in_focus = core.session.with([](const SessionInfo& s) { return s.in_focus(); });
    if (strict && in_focus) {
        notify(core, std::string(localize("Sıkı mod açık", "Strict mode is on")),
               std::string(localize("Quor oturumu sürerken uygulama kapatılamaz.",
                                    "The app can't be closed during a focus session.")));
        return QuitOutcome::refused;
    }

    // Stopping first records the session, so the flush that follows writes it. cleanExit then
    // makes record_unfinished_session skip this marker on the next start.
    core.stop_session();
    flush_stats(core, Flush::now);
    core.guard.with([&](GuardState& marker) {
        marker.cleanExit = true;
        write_session_json(core.data_dir, marker);
        ensure_guardian(core.services.processes, core.data_dir, marker);
    });
    if (remove_hosts_block)
        remove_hosts_block(core);
    return QuitOutcome::quit;
}

} // namespace vx
