#pragma once
// The running desktop program: the state and services that live for the
// whole run, the set-up hook that builds them, and the window, tray and
// companion behaviour.

#include <atomic>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/command_table.h"
#include "core/services.h"
#include "platform/autostart.h"
#include "platform/desktop.h"
#include "platform/event_sink.h"
#include "shell/companion_sync.h"
#include "util/clock.h"
#include "webview/app.h"
#include "webview/single_instance.h"

namespace vx {

struct Core;
class BridgeServer;
class ProcessControl;
class Tray;
struct Program;

// Events go to every window; "blocked" also reaches the statistics once
// Core exists.
class ProgramEvents final : public EventSink {
public:
    explicit ProgramEvents(Program& program) : program_(program) { }
    void emit(std::string_view event, const OrderedJson& payload) override;

private:
    Program& program_;
};

class ProgramDesktop final : public Desktop {
public:
    explicit ProgramDesktop(Program& program) : program_(program) { }
    std::expected<bool, std::string> autostart_enabled() override;
    std::expected<void, std::string> enable_autostart() override;
    std::expected<void, std::string> disable_autostart() override;
    void show_main_window() override;
    void set_tray_texts(const std::string& show, const std::string& quit) override;
    void spawn_companion_sync() override;
    std::expected<void, std::string> open_with_default(const std::string& target) override;
    std::expected<void, std::string> start_program(const std::string& path,
                                                   const std::vector<std::string>& args) override;

private:
    Program& program_;
};

struct Program {
    explicit Program(App& app);
    ~Program();

    App& app;
    SystemClock clock;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<ProcessControl> processes;
    ProgramEvents events{*this};
    ProgramDesktop desktop{*this};
    std::unique_ptr<Autostart> autostart;
    // Set once by the set-up hook; read by every later handler.
    std::shared_ptr<Core> core;
    std::atomic<Core*> registered_core{nullptr};
    // Every command of the page; fixed before the loop runs.
    const CommandTable commands;
    std::unique_ptr<BridgeServer> bridge_server;
    std::unique_ptr<Tray> tray;
    // Main thread only: the tray's quit has run and the loop is ending.
    bool quitting = false;
    CompanionSyncs companion_syncs;
};

// The set-up hook: runs once on the main thread before the loop handles any
// event. An error ends the program.
std::expected<void, std::string> setup_app(Program& program, const std::vector<std::string>& args);

// Answers one command of the page.
std::expected<OrderedJson, std::string> invoke_handler(Program& program, std::string_view window, std::string_view name,
                                                       const Json& args);
bool runs_as_task(const Program& program, std::string_view name);

void on_window_event(Program& program, std::string_view window, WindowEvent& event);
void on_second_instance(Program& program);
void on_tray_menu_event(Program& program, std::string_view id);
// An installer's request to quit, run as the tray's quit (and refused as it
// is); main thread.
SingleInstance::QuitAnswer on_quit_request(Program& program);
void show_main_window(Program& program);

// Brings the companion window in line with the settings; returns at once.
// Main thread.
void spawn_companion_sync(Program& program, std::optional<bool> main_focused);

} // namespace vx
