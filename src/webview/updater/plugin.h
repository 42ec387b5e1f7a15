#pragma once
// The updater's commands for the page, registered with the plugin
// commands (webview/plugin_commands.h), all on the pool:
//   "plugin:updater|check": null, or {version, currentVersion, date, body}
//   "plugin:updater|download" {version}: downloads and verifies the
//       package, reporting "Started" and "Progress" on the event
//       "update-download" (event_name::kUpdateDownload); null
//   "plugin:updater|install": installs the verified package and replaces
//       the program with its new version
//   "plugin:updater|download_and_install" {version}: the two in one call,
//       with the same events; null
// The install is also a step of its own so that the session check can come
// between the download and the install.

#include <expected>
#include <string>
#include <string_view>

#include "platform/event_sink.h"
#include "util/json.h"

namespace vx {
class PluginCommands;
}

namespace vx::updater {

class Updater;

// `updater` must outlive the table.
void register_updater_commands(PluginCommands& table, Updater& updater);

// Runs one of those commands through its registration, as the page's call
// would after the capability check, on the calling thread.
std::expected<OrderedJson, std::string> updater_command(Updater& updater, std::string_view name, const Json& args,
                                                        EventSink& events);

} // namespace vx::updater
