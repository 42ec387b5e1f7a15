#pragma once
// What a profile blocks: domains for the bridge and the hosts block, program
// rules for the watcher. The Settings forms use the active profile.

#include <string>
#include <vector>

#include "core/settings.h"
#include "core/watch_state.h"

namespace vx {

// The enabled site presets' domains and the custom sites, sorted byte by
// byte, each once.
std::vector<std::string> blocked_domains(const Profile& profile);
// One rule per process of each enabled program preset (catalogue order),
// then one per custom program; nothing sorted or merged.
std::vector<WatchRule> blocked_app_rules(const Profile& profile);

std::vector<std::string> blocked_domains(const Settings& settings);
std::vector<WatchRule> blocked_app_rules(const Settings& settings);

} // namespace vx
