#pragma once
// The updater's commands for the page:
//   "plugin:updater|check": null, or {version, currentVersion, date, body}
//   "plugin:updater|download" {version}: downloads and verifies the
//       package, reporting "Started" and "Progress" on the event
//       "update-download"; null
//   "plugin:updater|install": installs the verified package and replaces
//       the program with its new version
// Each may take long: call them off the main thread. The install is a step
// of its own so that the session check can come between; a combined
// download-and-install is refused.

#include <expected>
#include <string>
#include <string_view>

#include "platform/event_sink.h"
#include "util/json.h"

namespace vx::updater {

class Updater;

inline constexpr std::string_view kDownloadEvent = "update-download";

std::expected<OrderedJson, std::string> updater_command(Updater& updater, std::string_view name, const Json& args,
                                                        EventSink& events);

} // namespace vx::updater
