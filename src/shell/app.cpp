#include "shell/app.h"

#include "shell/program.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "core/settings.h"
#include "platform/environment.h"
#include "platform/file_io.h"
#include "platform/path_text.h"
#include "shell/threads.h"
#include "shell/toolkit.h"
#include "shell/tray.h"
#include "webview/app.h"
#include "webview/assets.h"
#include "webview/config.h"
#include "webview/single_instance.h"

namespace vx {

std::span<const unsigned char> logo_png();

namespace {

// The context is built on a thread of its own with an 8 MiB stack. Gives
// the exit code when that fails.
std::expected<AppContext, int> build_context_on_big_stack()
{
    std::optional<AppContext> context;
    auto ran = run_on_thread_and_wait(
        [&context] {
            try {
                context = build_generated_context(embedded_assets(), logo_png());
            } catch (...) {
                context.reset();
            }
        },
        8 * 1024 * 1024);
    if (!ran) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s\n", ran.error().c_str());
        return std::unexpected(1);
    }
    if (!context) {
        std::fputs("failed to create the generated application context\n", stderr);
        return std::unexpected(101);
    }
    return std::move(*context);
}

// End-to-end tests name a file here; each answered get_state adds a line.
void mark_for_tests(std::string_view window)
{
    static const std::optional<std::string> marker = environment_value("VORNELIX_TEST_MARKER");
    if (!marker || marker->empty())
        return;
    (void)append_to_file(path_from_text(*marker), "get_state " + std::string(window) + "\n");
}

} // namespace

int run_normal(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();

    // Plugins, in their order: single instance, opener, updater, dialog,
    // notification, autostart. The opener and dialog answer page calls
    // inside the application; the updater takes its configuration from the
    // context.
    Program* running = nullptr;
    auto [role, single] = SingleInstance::acquire(SingleInstance::default_socket_path(kAppIdentifier), args, cwd,
                                                  [&running](std::vector<std::string>, std::string) {
                                                      if (running)
                                                          on_second_instance(*running);
                                                  });
    if (role == SingleInstance::Outcome::handed_over)
        return 0;
    if (role == SingleInstance::Outcome::refused) {
        std::fputs("Vornelix is already running and did not take this start's arguments (more than 1 MiB, or the "
                   "hand-over was cut off or not answered); this start ends\n",
                   stderr);
        return 1;
    }

    auto context = build_context_on_big_stack();
    if (!context)
        return context.error();
    // Only the command line of the process that becomes the running
    // instance turns automation on; a second start's arguments never do.
    context->automation = std::ranges::find(args, std::string_view("--automation")) != args.end();

    if (!start_toolkit(argc, argv)) {
        std::fputs("error while running the application: cannot open a display\n", stderr);
        return 1;
    }
    App app(std::move(*context));
    Program program(app);
    running = &program;
    if (single)
        single->answer_quit_requests([&program] { return on_quit_request(program); });
    app.set_setup([&program, &args](App&) -> std::expected<void, std::string> { return setup_app(program, args); });
    app.set_window_event_handler(
        [&program](std::string_view label, WindowEvent& event) { on_window_event(program, label, event); });
    app.set_command_handler(
        [&program](std::string_view window, std::string_view name, const Json& arguments) {
            CommandResult result = invoke_handler(program, window, name, arguments);
            if (name == "get_state" && result)
                mark_for_tests(window);
            return result;
        },
        [&program](std::string_view name) { return runs_as_task(program, name); });
    int code = app.run();
    // The process ends here, as the event loop asked: the quit handler has
    // done the bookkeeping, and the threads started at set-up (and commands
    // still at work) are not waited for nor left to meet a half-destroyed
    // Program.
    single.reset(); // the next start needn't find our socket gone stale
    if (program.tray)
        program.tray->flush(); // the quit item's reply, still queued
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace vx
