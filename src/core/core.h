#pragma once
// The program's shared state while it runs.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/bridge_state.h"
#include "core/emergency.h"
#include "core/hosts_state.h"
#include "core/pet_progress.h"
#include "core/pet_state.h"
#include "core/services.h"
#include "core/session_info.h"
#include "core/session_marker.h"
#include "core/settings.h"
#include "core/stats.h"
#include "core/watch_state.h"
#include "util/guarded.h"

namespace vx {

struct AppState;

struct CoreInit {
    std::filesystem::path data_dir;
    Services services;
    std::shared_ptr<Guarded<WatchState>> watch;
    std::shared_ptr<BridgeState> bridge;
    Settings settings;
    Stats stats;
    PetState pet;
    std::vector<std::string> hosts_applied;
};

// Each part marked "own lock" is reached only through its Guarded lock.
//
// Lock order (a thread holds one lock at a time except in this order):
//   hosts, session, stats, settings,
//   then the leaves pet, scheduled_until, emergency, guard,
//   then the watcher's lock, then the bridge's locks in their own order
//   (bridge_state.h), then event delivery.
// settings and session are never held together.
struct Core {
    explicit Core(CoreInit init);
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    const std::filesystem::path settings_path;
    const std::filesystem::path data_dir;
    const std::filesystem::path stats_path;
    const std::filesystem::path pet_path;
    const std::shared_ptr<Guarded<WatchState>> watch;
    const std::shared_ptr<BridgeState> bridge;

    Guarded<Settings> settings;                            // own lock
    Guarded<SessionInfo> session;                          // own lock
    Guarded<Stats> stats;                                  // own lock
    StatsPace stats_pace;                                  // under the stats lock
    Guarded<PetState> pet;                                 // own lock
    Guarded<std::optional<EmergencyExitPrompt>> emergency; // own lock
    Guarded<std::uint64_t> scheduled_until;                // own lock
    Guarded<GuardState> guard;                             // own lock
    Guarded<HostsState> hosts;                             // own lock
    std::atomic<bool> ext_warned{false};                   // focus engine only

    const Services services;

    std::uint64_t now_ms() const;

    // The follow-up of every settings change, made under the settings lock
    // the caller holds (see change_settings in settings_change.h).
    void apply_settings(Guarded<Settings>::Locked& settings);
    // The follow-up of every change of the live session, already stored in
    // `session` by the caller (who normally holds the session lock).
    void set_session(const SessionInfo& session);

    // Ends whatever session is live (recording it when it had at least 10 s
    // of focus), resets it to the empty session and announces the change.
    // Never call it with the session lock held. (session.cpp)
    void stop_session();
    // Turns a finished session into a statistics record; none when it had
    // less than 10 s of focus. (session.cpp)
    RecordOutcome record_session(const SessionInfo& live);
    // The pet's level from the recorded focus time. (pet_progress.cpp)
    std::uint32_t dino_level();

    // The whole state as the page sees it, each part copied under its own
    // lock in the program's lock order. (app_state.cpp)
    AppState snapshot();
};

// Shows a desktop notification when the user allows them. Takes the
// settings lock: never call it with a lock of Core held.
void notify(Core& core, const std::string& title, const std::string& body);
// Tells every window that the session changed.
void emit_session_changed(Core& core, SessionInfo session);

} // namespace vx
