#pragma once
// The set-up hook as an order of steps. The program relies on the order
// (the state before anything that reads it, Core registered before the
// sync and the threads, the companion last), so it lives here, apart from
// the steps' bodies, where it can be checked with a recording double.

#include <expected>
#include <span>
#include <string>

namespace vx {

class SetupSteps {
public:
    virtual ~SetupSteps() = default;

    // Data folder, settings, token, shared records, extension folders,
    // statistics, pet, hosts scan, Core, resume decision, marker, guardian.
    // A failure there ends the start before any later step.
    virtual std::expected<void, std::string> start_state() = 0;
    virtual void start_bridge_listener() = 0;
    // From here on commands and the sync reach Core.
    virtual void register_core() = 0;
    virtual void spawn_sync() = 0;
    virtual void start_watcher() = 0;
    virtual void start_engine() = 0;
    // Tells about a session of an earlier run that was recorded at start.
    virtual void announce_recovered_session() = 0;
    virtual std::expected<void, std::string> create_tray() = 0;
    virtual void hide_main_window() = 0;
    virtual bool launch_at_startup_wanted() = 0;
    // The system's error when it cannot say.
    virtual std::expected<bool, std::string> autostart_registered() = 0;
    virtual void register_autostart() = 0;
    virtual void sync_companion() = 0;
};

// Runs the steps in order. Only the state and the tray can fail; an error
// ends the start before the later steps.
std::expected<void, std::string> run_setup(SetupSteps& steps, std::span<const std::string> args);

} // namespace vx
