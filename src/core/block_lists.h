#pragma once
// What the active profile blocks: domains for the bridge and the hosts
// block, program rules for the watcher.

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/watch_state.h"

namespace vx {

std::vector<std::string> blocked_domains(const Settings& settings);
std::vector<WatchRule> blocked_app_rules(const Settings& settings);

} // namespace vx
