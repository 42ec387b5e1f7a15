/*
 * Carries out the settings commands. Each checks its input and, when refused, returns localized
 * text before any settings lock is taken. Otherwise it changes the settings through
 * change_settings, which applies and writes them. Several commands then pass the change on to the
 * desktop service when one is present. prepare_update instead writes a clean-exit mark into the
 * session marker.
 */
#include "core/settings_commands.h"

#include "core/settings_change.h"
#include "platform/desktop.h"
#include "util/lang.h"

namespace vx {
namespace {

void sync_companion(Core& core)
{
    // Without a desktop service nothing is spawned. Called after onboarding and companion changes
    // so the companion follows the new settings.
    if (core.services.desktop)
        core.services.desktop->spawn_companion_sync();
}

} // namespace

void set_onboarded(Core& core, bool done)
{
    change_settings(core, [&](Settings& s) { s.onboarded = done; });
    sync_companion(core);
}

std::expected<void, std::string> set_language(Core& core, std::string_view language)
{
    // Only "tr" and "en" are accepted; anything else is refused before the settings are touched.
    if (language != "tr" && language != "en")
        return localized_failure("Desteklenmeyen dil", "Unsupported language");
    change_settings(core, [&](Settings& s) { s.language = std::string(language); });
    if (core.services.desktop)
        core.services.desktop->set_tray_texts(std::string(localize("Aç", "Open")),
                                              std::string(localize("Çık", "Quit")));
    return {};
}

std::expected<void, std::string> set_launch_at_startup(Core& core, bool enabled)
{
    if (Desktop* desktop = core.services.desktop) {
        // The system's autostart is changed first. If that fails, its own error text is returned
        // and launchAtStartup is left as it was, so the stored flag does not disagree with the
        // system.
        auto done = enabled ? desktop->enable_autostart() : desktop->disable_autostart();
        if (!done)
            return std::unexpected(done.error());
    }
    change_settings(core, [&](Settings& s) { s.launchAtStartup = enabled; });
    return {};
}

std::expected<void, std::string> set_hosts_mode(Core& core, bool enabled)
{
    // Only turning hosts mode off is guarded. In strict mode it is refused while any session runs,
    // breaks included, unlike set_strict_mode, which checks only for a focus phase.
    if (!enabled) {
        bool strict = core.settings.with([](const Settings& s) { return s.strictMode; });
        if (strict && core.session.with([](const SessionInfo& live) { return live.running; }))
            return localized_failure("Sıkı mod: oturum sürerken ek koruma kapatılamaz",
                                     "Strict mode: extra protection can't be turned off during a session");
    }
    change_settings(core, [&](Settings& s) { s.hostsMode = enabled; });
    return {};
}

std::expected<void, std::string> set_companion(Core& core, bool enabled, std::string_view when)
{
    if (when != "always" && when != "background")
        return localized_failure("Geçersiz yoldaş ayarı", "Invalid companion setting");
    change_settings(core, [&](Settings& s) {
        s.companionEnabled = enabled;
        s.companionWhen = std::string(when);
    });
    sync_companion(core);
    return {};
}

void show_main_window(Core& core)
{
    if (core.services.desktop)
        core.services.desktop->show_main_window();
}

std::expected<void, std::string> prepare_update(Core& core)
{
    // The session lock is held until the marker is written, so a session
    // started meanwhile can't be left marked as cleanly exited.
    auto live = core.session.lock();
    if (live->running)
        return localized_failure("Quor oturumu sürerken güncelleme kurulamaz",
                                 "Can't install an update during a focus session");
    // With cleanExit set, start-up's session_to_resume returns nothing for this marker, and the
    // guardian is rechecked against the new marker.
    core.guard.with([&](GuardState& marker) {
        marker.cleanExit = true;
        write_session_json(core.data_dir, marker);
        ensure_guardian(core.services.processes, core.data_dir, marker);
    });
    return {};
}

std::expected<void, std::string> set_theme(Core& core, std::string_view theme)
{
    if (theme != "system" && theme != "light" && theme != "dark")
        return localized_failure("Desteklenmeyen tema", "Unsupported theme");
    change_settings(core, [&](Settings& s) { s.theme = std::string(theme); });
    return {};
}

std::expected<void, std::string> set_strict_mode(Core& core, bool enabled)
{
    // Turning strict mode on is always allowed. Turning it off is refused only during a focus
    // phase, so it can be done during a break.
    if (!enabled && core.session.with([](const SessionInfo& live) { return live.in_focus(); }))
        return localized_failure("Oturum sürerken sıkı mod kapatılamaz",
                                 "Strict mode can't be turned off during a session");
    change_settings(core, [&](Settings& s) { s.strictMode = enabled; });
    return {};
}

void set_notifications(Core& core, bool enabled)
{
    change_settings(core, [&](Settings& s) { s.notifications = enabled; });
}

} // namespace vx
