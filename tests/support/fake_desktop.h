/*
 * Stands in for Desktop in tests. Each call is recorded in public vectors that a test reads
 * afterwards. Autostart and program-start requests are answered from public fields that a test
 * sets beforehand. Enable and disable share one path that logs the call before checking the
 * scripted error, so a refused request is still recorded and leaves the autostart flag as it was.
 */
#pragma once
// A desktop double that records what the commands asked of it.

#include <expected>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"

namespace vx::test {

class FakeDesktop final : public Desktop {
public:
    // What the next enable/disable answers; empty text means success.
    std::string autostart_error;
    bool autostart = false;
    // When this text is not empty, start_program fails with it and adds nothing to started.
    std::string start_error;

    // Names of the argument-less calls, in the order they were made.
    std::vector<std::string> calls;
    std::vector<std::pair<std::string, std::string>> tray_texts;
    std::vector<std::string> opened;
    std::vector<std::pair<std::string, std::vector<std::string>>> started;

    // Reports the flag, whether a test set it directly or a successful enable or disable did.
    std::expected<bool, std::string> autostart_enabled() override { return autostart; }
    std::expected<void, std::string> enable_autostart() override { return set_autostart(true); }
    std::expected<void, std::string> disable_autostart() override { return set_autostart(false); }
    void show_main_window() override { calls.push_back("show_main_window"); }
    void set_tray_texts(const std::string& show, const std::string& quit) override
    {
        tray_texts.emplace_back(show, quit);
    }
    void spawn_companion_sync() override { calls.push_back("companion_sync"); }
    std::expected<void, std::string> open_with_default(const std::string& target) override
    {
        opened.push_back(target);
        return {};
    }
    std::expected<void, std::string> start_program(const std::string& path,
                                                   const std::vector<std::string>& args) override
    {
        if (!start_error.empty())
            return std::unexpected(start_error);
        started.emplace_back(path, args);
        return {};
    }

private:
    std::expected<void, std::string> set_autostart(bool on)
    {
        calls.push_back(on ? "enable_autostart" : "disable_autostart");
        if (!autostart_error.empty())
            return std::unexpected(autostart_error);
        autostart = on;
        return {};
    }
};

} // namespace vx::test
