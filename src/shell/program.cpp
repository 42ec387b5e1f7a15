/*
 * Builds and runs the desktop program around the App. The Program constructor wires the notifier,
 * process control, autostart, the command table and the companion-sync hooks, and setup_app then
 * drives ProgramSetup through run_setup's fixed step order to start Core, the bridge, the worker
 * threads and the tray. After set-up, the window, tray and quit-request handlers share Program's
 * state: core, empty until start_state succeeds, and quitting, which keeps a quit from running
 * twice. Companion syncs read settings away from the main thread through companion_syncs and post
 * the window work back to sync_companion_window.
 */
#include "shell/program.h"

#include <cstdio>
#include <cstdlib>

#include "account/commands.h"
#include "core/core.h"
#include "core/engine.h"
#include "core/pet_progress.h"
#include "core/presets.h"
#include "core/quit.h"
#include "core/settings.h"
#include "core/startup.h"
#include "enforce/bridge_listener.h"
#include "enforce/browsers.h"
#include "enforce/extension_files.h"
#include "enforce/hosts_block.h"
#include "enforce/hosts_worker.h"
#include "enforce/watcher.h"
#include "pickers/picked_program_check.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "platform/user_data_folder.h"
#include "shell/companion_rules.h"
#include "shell/program_commands.h"
#include "shell/setup_order.h"
#include "shell/threads.h"
#include "shell/tray.h"
#include "util/lang.h"
#include "webview/main_thread.h"
#include "webview/notification.h"
#include "webview/opener.h"

namespace vx {

namespace {

// The per-user application data folder joined with the identifier.
std::expected<std::filesystem::path, std::string> resolve_data_dir()
{
    auto folder = user_data_folder();
    // A missing user data folder passes its error on; otherwise the identifier becomes a subfolder
    // of it.
    if (!folder)
        return std::unexpected(folder.error());
    return *folder / kAppIdentifier;
}

CompanionSettings companion_settings(Core& core)
{
    // The lambda builds a CompanionSettings value, so the caller holds a snapshot of the three
    // fields and no reference into Settings.
    return core.settings.with(
        [](const Settings& s) { return CompanionSettings{s.companionEnabled, s.onboarded, s.companionWhen}; });
}

WindowConfig companion_window_config()
{
    WindowConfig config;
    config.label = "companion";
    config.url = "index.html";
    config.title = "Vornelix Dino";
    config.width = kCompanionWidth;
    config.height = kCompanionHeight;
    config.resizable = false;
    // Created hidden so that it can be moved onto the primary monitor before it first appears.
    config.visible = false;
    config.focus = false;
    config.focusable = false;
    config.decorations = false;
    config.transparent = true;
    config.always_on_top = true;
    config.skip_taskbar = true;
    config.init_script = kCompanionInitScript;
    return config;
}

// Runs on the main thread: every window question is answered there.
void sync_companion_window(Program& program, CompanionSettings settings, std::optional<bool> main_focused)
{
    App& app = program.app;
    MainWindowView main;
    main.exists = app.has_window("main");
    // Only an existing main window is queried; otherwise the view keeps MainWindowView's defaults.
    if (main.exists) {
        main.visible = app.is_visible("main");
        main.minimized = app.is_minimized("main");
        main.focused = app.is_focused("main");
    }
    // decide_companion chooses from the settings, whether a companion exists, the main window's
    // view and the reported focus; each case below only carries out that choice.
    switch (decide_companion(settings, app.has_window("companion"), main, main_focused)) {
    case CompanionAction::nothing:
        return;
    case CompanionAction::destroy:
        app.destroy_window("companion");
        return;
    case CompanionAction::hide:
        app.hide_window("companion");
        return;
    case CompanionAction::show:
        // is_visible answers with an optional; an unknown answer counts as hidden, so show is
        // called then too.
        if (!app.is_visible("companion").value_or(false))
            app.show_window("companion");
        return;
    case CompanionAction::create:
        // Placement and showing wait for the creation callback, so they run only once the window
        // exists.
        app.create_window(companion_window_config(), [&app](std::expected<void, std::string> created) {
            if (!created)
                return; // a second creation is refused: the first window stays
            // Without a primary monitor the window is shown wherever the toolkit put it.
            if (auto monitor = app.primary_monitor()) {
                WindowPosition at
                    = place_companion({monitor->x, monitor->y, monitor->width, monitor->height}, monitor->scale);
                app.move_window("companion", at.left, at.top);
            }
            app.show_window("companion");
        });
        return;
    }
}

// The default window icon as the tray wants it.
IconPixels tray_icon(const App& app)
{
    const auto& icon = app.default_icon();
    // No default icon gives an empty IconPixels.
    if (!icon)
        return {};
    return {icon->width, icon->height, icon->rgba};
}

} // namespace

// Members start in declaration order, so processes exists before autostart asks it for the current
// exe (an empty path when unknown). The command table's getter loads registered_core, which stays
// null until set-up's register_core; read_settings dereferences core, which spawn_companion_sync
// checks before any request.
Program::Program(App& application)
    : app(application)
    , notifier(make_desktop_notifier())
    , processes(make_process_control())
    , autostart(make_autostart({std::string(kAppIdentifier), std::string(kProductName),
                                processes->current_exe().value_or(std::filesystem::path())}))
    , commands(program_commands([this] { return registered_core.load(); }))
    , companion_syncs({
          .start_thread = [](std::function<void()> body) { start_program_thread("companion", std::move(body)); },
          .post_to_main = post_to_main,
          .read_settings = [this] { return companion_settings(*core); },
          .sync_windows
          = [this](const CompanionSettings& settings,
                   std::optional<bool> main_focused) { sync_companion_window(*this, settings, main_focused); },
      })
{
}

Program::~Program() = default;

void ProgramEvents::emit(std::string_view event, const OrderedJson& payload)
{
    program_.app.emit(event, payload);
}

std::expected<bool, std::string> ProgramDesktop::autostart_enabled()
{
    return program_.autostart->is_enabled();
}

std::expected<void, std::string> ProgramDesktop::enable_autostart()
{
    return program_.autostart->enable();
}

std::expected<void, std::string> ProgramDesktop::disable_autostart()
{
    return program_.autostart->disable();
}

void ProgramDesktop::show_main_window()
{
    // Posted because window calls are made on the main thread; only the Program's address is
    // captured.
    post_to_main([program = &program_] { vx::show_main_window(*program); });
}

void ProgramDesktop::set_tray_texts(const std::string& show, const std::string& quit)
{
    // show and quit are copied into the closure, as the caller's references need not outlive this
    // call; with no tray yet the texts are dropped.
    post_to_main([program = &program_, show, quit] {
        if (program->tray)
            program->tray->set_item_texts(show, quit);
    });
}

void ProgramDesktop::spawn_companion_sync()
{
    // The requests are numbered on the main thread, where the commands
    // that ask for a sync run.
    if (on_main_thread())
        vx::spawn_companion_sync(program_, std::nullopt);
    else
        post_to_main([program = &program_] { vx::spawn_companion_sync(*program, std::nullopt); });
}

std::expected<void, std::string> ProgramDesktop::open_with_default(const std::string& target)
{
    std::error_code ec;
    // A target naming an existing directory opens as a folder; anything else, including a target
    // whose check fails into ec, goes to the default handler.
    if (std::filesystem::path folder = path_from_text(target); std::filesystem::is_directory(folder, ec))
        return open_folder(folder);
    return open_with_default_handler(target);
}

std::expected<void, std::string> ProgramDesktop::start_program(const std::string& path,
                                                               const std::vector<std::string>& args)
{
    return program_.processes->spawn_detached(path_from_text(path), args);
}

void show_main_window(Program& program)
{
    program.app.show_window("main");
}

void on_second_instance(Program& program)
{
    show_main_window(program);
}

void spawn_companion_sync(Program& program, std::optional<bool> main_focused)
{
    // Before set-up sets core no sync is requested, since reading the settings needs Core.
    if (!program.core)
        return;
    // The settings are read off the main thread; the window work is posted back to it.
    program.companion_syncs.request(main_focused);
}

namespace {

// The tray's quit: false when it was refused (strict mode during a focus
// phase, told with a notification) or is already under way.
bool quit_program(Program& program)
{
    // Refused before Core exists and while a quit is already under way.
    if (!program.core || program.quitting)
        return false;
    // quit_from_tray decides, given the hosts-block removal to run at quit; any other outcome
    // leaves quitting unset.
    if (quit_from_tray(*program.core, remove_hosts_block_at_quit) != QuitOutcome::quit)
        return false;
    // The loop ends only after this handler. A quit that comes in meanwhile
    // must not run again: the hosts state stays claimed by this one, and a
    // second removal would wait for it forever.
    program.quitting = true;
    program.app.exit(0);
    return true;
}

// Closing hides the window into the tray. With no tray host on the desktop
// (stock GNOME has none) a hidden window could never come back and the
// program could not be quit, so closing quits there instead, unless a
// session runs: that must go on, and a second start brings the window back.
bool close_quits(Program& program)
{
    // A tray that can bring the window back keeps close as a hide.
    if (program.tray && program.tray->window_can_come_back())
        return false;
    // Without Core nothing can be quit, so close hides.
    if (!program.core)
        return false;
    // Quits only when no session is running.
    return !program.core->session.with([](const SessionInfo& s) { return s.running; });
}

} // namespace

void on_window_event(Program& program, std::string_view window, WindowEvent& event)
{
    // Only the main window's events are handled here.
    if (window != "main")
        return;
    switch (event.kind) {
    case WindowEventKind::close_requested:
        // Set first so the toolkit never closes the window itself: it is hidden, or the whole loop
        // exits.
        event.prevent_close = true;
        // A refused quit, or one already under way, falls through to the usual hide.
        if (close_quits(program) && quit_program(program))
            return;
        program.app.hide_window("main");
        // The hidden main window counts as not focused for the companion's decision.
        spawn_companion_sync(program, false);
        return;
    case WindowEventKind::focus_changed:
        // The reported focus is passed on so the companion can react to the main window gaining or
        // losing it.
        spawn_companion_sync(program, event.focused);
        return;
    }
}

void on_tray_menu_event(Program& program, std::string_view id)
{
    if (id == kTrayShowId) {
        show_main_window(program);
        return;
    }
    // Any other id is ignored.
    if (id == kTrayQuitId)
        quit_program(program);
}

SingleInstance::QuitAnswer on_quit_request(Program& program)
{
    // not_ready until set-up has created Core.
    if (!program.core)
        return SingleInstance::QuitAnswer::not_ready;
    // A quit already under way answers quitting without running again.
    if (program.quitting || quit_program(program))
        return SingleInstance::QuitAnswer::quitting;
    return SingleInstance::QuitAnswer::refused;
}

bool runs_as_task(const Program& program, std::string_view name)
{
    const CommandTable::Entry* entry = program.commands.find(name);
    // A name not in the table is never a task.
    return entry && entry->run == CommandRun::task;
}

std::expected<OrderedJson, std::string> invoke_handler(Program& program, std::string_view, std::string_view name,
                                                       const Json& args)
{
    // The window name is ignored; core is dereferenced, so this relies on set-up having set it
    // before the loop handles any command.
    return program.commands.invoke(*program.core, name, args);
}

namespace {

// The set-up hook's steps on the running program.
class ProgramSetup final : public SetupSteps {
public:
    explicit ProgramSetup(Program& program) : program_(program) { }

    std::expected<void, std::string> start_state() override
    {
        auto data_dir = resolve_data_dir();
        // A missing data folder fails set-up, which ends the program.
        if (!data_dir)
            return std::unexpected("veri klasörü bulunamadı: " + data_dir.error());

        // Core gets the program's own objects by pointer and the free functions it calls for its
        // side effects.
        Services services;
        services.clock = &program_.clock;
        services.notifier = program_.notifier.get();
        services.events = &program_.events;
        services.processes = program_.processes.get();
        services.desktop = &program_.desktop;
        services.detect_browsers = [] { return detect_browsers(); };
        services.write_extension_folders = write_extension_folders;
        services.start_hosts_worker = start_hosts_worker;
        services.resolve_picked_program = picked_program_check();
        install_account_hooks(services);

        auto exe = program_.processes->current_exe();
        // An unknown exe path passes an empty string; the hosts file's current block is scanned
        // before Core starts.
        auto started = start_core(StartupInputs{
            .data_dir = *data_dir,
            .services = std::move(services),
            .exe_path = exe ? exe->string() : std::string(),
            .pid = program_.processes->current_pid(),
            .hosts_block = scan_hosts_block(hosts_file_path()),
        });
        if (!started)
            return std::unexpected("vornelix: " + started.error());
        // recovered_ keeps the startup's outcome for announce_recovered_session, which runs later
        // in run_setup.
        program_.core = started->core;
        recovered_ = started->recovered;
        // The saved theme is applied before the first screen is shown.
        program_.app.set_theme(program_.core->settings.with([](const Settings& s) { return s.theme; }));
        // Up to 22 small files: off the main loop, so a busy disk never holds
        // the first screen; mostly nothing is written, as they rarely change.
        start_program_thread(
            "extension folders", [dir = *data_dir] { (void)write_extension_folders(dir); }, 256u << 10);
        return {};
    }

    // On the first free port; the program runs on without one.
    void start_bridge_listener() override
    {
        Core& core = *program_.core;
        // Without a free port the bridge port stays unset and no server starts; set-up goes on.
        if (auto listener = bind_first_free_bridge_port()) {
            // The port is stored in core.bridge before the server starts.
            core.bridge->port.store(listener->port());
            program_.bridge_server = BridgeServer::start(
                std::move(*listener), BridgeLink{core.bridge, &program_.events, &program_.clock, &core});
        } else {
            std::fputs("köprü: boş port bulunamadı\n", stderr);
        }
    }

    // Published through the atomic so the command table's getter sees Core from here on.
    void register_core() override { program_.registered_core.store(program_.core.get()); }

    void spawn_sync() override
    {
        Core& core = *program_.core;
        // spawn_sync is an optional hook; an empty one skips the sync.
        if (core.services.spawn_sync)
            core.services.spawn_sync(core);
    }

    void start_watcher() override
    {
        Core& core = *program_.core;
        // Captures core by reference; these detached threads end the whole process when they can't
        // start.
        start_program_thread("watcher", [&core] { watcher_thread_main(core, core.watch); });
    }

    void start_engine() override
    {
        Core& core = *program_.core;
        start_program_thread("engine", [&core] { focus_engine_thread_main(core); });
    }

    void announce_recovered_session() override
    {
        // An outcome that tests false announces nothing.
        if (recovered_)
            announce_pet_progress(*program_.core, recovered_);
    }

    std::expected<void, std::string> create_tray() override
    {
        Program& program = program_;
        TrayConfig tray;
        tray.icon = tray_icon(program.app);
        tray.items = tray_menu_items();
        // Both callbacks hold Program by reference: a left click shows the main window, and menu
        // ids go through on_tray_menu_event.
        tray.on_left_click = [&program] { show_main_window(program); };
        tray.on_menu_item = [&program](std::string_view id) { on_tray_menu_event(program, id); };
        auto created = vx::create_tray(std::move(tray));
        // A tray that can't be created fails set-up.
        if (!created)
            return std::unexpected(created.error());
        program.tray = std::move(*created);
        return {};
    }

    void hide_main_window() override { program_.app.hide_window("main"); }

    bool launch_at_startup_wanted() override
    {
        return program_.core->settings.with([](const Settings& s) { return s.launchAtStartup; });
    }

    std::expected<bool, std::string> autostart_registered() override { return program_.autostart->is_enabled(); }

    // A failed enable is ignored here; run_setup checks the registration again at the next start.
    void register_autostart() override { (void)program_.autostart->enable(); }

    void sync_companion() override { spawn_companion_sync(program_, std::nullopt); }

private:
    Program& program_;
    // Value-initialized until start_state stores the startup's outcome.
    RecordOutcome recovered_{};
};

} // namespace

std::expected<void, std::string> setup_app(Program& program, const std::vector<std::string>& args)
{
    // steps lives only for this run_setup call.
    ProgramSetup steps(program);
    return run_setup(steps, args);
}

} // namespace vx
