#pragma once
// The companion's syncs in the order they were asked for. Each reads the
// settings on a thread of its own and posts its window work back to the
// main thread, so two quick focus changes of the main window can post in
// reverse order; only the newest request's post acts there, or the older
// focus value would win.

#include <cstdint>
#include <functional>
#include <optional>

#include "shell/companion_rules.h"
#include "webview/main_thread.h"

namespace vx {

class CompanionSyncs {
public:
    struct Hooks {
        // Runs the body on a thread of its own; returns at once.
        std::function<void(std::function<void()>)> start_thread;
        std::function<void(MainTask)> post_to_main;
        // Off the main thread: the companion settings as they are now.
        std::function<CompanionSettings()> read_settings;
        // Main thread: brings the windows in line.
        std::function<void(const CompanionSettings&, std::optional<bool> main_focused)> sync_windows;
    };

    explicit CompanionSyncs(Hooks hooks) : hooks_(std::move(hooks)) { }

    // Main thread only: numbers the request and starts its thread.
    // `main_focused` as decide_companion takes it.
    void request(std::optional<bool> main_focused);

private:
    Hooks hooks_;
    std::uint64_t newest_ = 0; // main thread only
};

} // namespace vx
