#pragma once
// A Core over a temporary folder whose services include a desktop double.

#include <expected>
#include <filesystem>
#include <string>

#include "support/fake_desktop.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx::test {

struct DesktopFixture : CoreFixture {
    explicit DesktopFixture(Settings settings = Settings::defaults()) : CoreFixture(settings)
    {
        Services with_desktop = services();
        with_desktop.desktop = &desktop;
        core = std::make_unique<Core>(CoreInit{
            .data_dir = dir.path(),
            .services = with_desktop,
            .watch = watch,
            .bridge = bridge,
            .settings = std::move(settings),
            .stats = {},
            .pet = {},
            .hosts_applied = {},
        });
        set_language_from(core->settings.copy().language);
    }

    Settings settings() { return core->settings.copy(); }
    Profile active() { return settings().active_profile(); }
    // Removes the settings file, so a test can see whether a command wrote it.
    void forget_file() { std::filesystem::remove(core->settings_path); }
    bool file_written() { return std::filesystem::exists(core->settings_path); }
    void set_session(bool running, const char* phase)
    {
        core->session.with([&](SessionInfo& s) {
            s.running = running;
            s.kind = "pomodoro";
            s.phase = phase;
        });
    }

    FakeDesktop desktop;
};

// The error text of a result; empty on success.
template <class T>
std::string error_of(const std::expected<T, std::string>& result)
{
    return result ? std::string() : result.error();
}

// Settings with a second profile "p2" beside the default one.
inline Settings two_profiles()
{
    Settings s = Settings::defaults();
    s.profiles.push_back(Profile{.id = "p2", .name = "Two"});
    return s;
}

} // namespace vx::test
