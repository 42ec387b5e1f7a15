#pragma once
// Commands of the settings screens and the update dialog. The error is the
// finished text of the current language (the start-up service's own text
// for set_launch_at_startup); a refused command changes and writes nothing.

#include <expected>
#include <string>
#include <string_view>

namespace vx {

struct Core;

void set_onboarded(Core& core, bool done);
std::expected<void, std::string> set_language(Core& core, std::string_view language);
std::expected<void, std::string> set_launch_at_startup(Core& core, bool enabled);
std::expected<void, std::string> set_hosts_mode(Core& core, bool enabled);
std::expected<void, std::string> set_companion(Core& core, bool enabled, std::string_view when);
void show_main_window(Core& core);
// Marks a clean exit in the session marker before an update is installed;
// refused while a session runs.
std::expected<void, std::string> prepare_update(Core& core);

std::expected<void, std::string> set_theme(Core& core, std::string_view theme);
std::expected<void, std::string> set_strict_mode(Core& core, bool enabled);
void set_notifications(Core& core, bool enabled);

} // namespace vx
