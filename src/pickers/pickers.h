#pragma once
// The three desktop queries behind the program pickers, with the machine's
// own sources. Each runs for a while (process table, folder walks, icon
// files): call them on the blocking pool, never on the window thread. A
// fault inside gives the empty answer.

#include <string>
#include <vector>

#include "util/json.h"

namespace vx {

// The programs running now: a JSON array of entries {name, exe, path}.
OrderedJson list_running_apps_json();
// The installed programs: a JSON array of entries {name, exe, path}.
OrderedJson list_installed_apps_json();
// A JSON object from each given path to its 32 x 32 PNG icon in base64.
OrderedJson get_app_icons_json(const std::vector<std::string>& paths);

} // namespace vx
