#pragma once
// What a profile blocks: domains for the bridge and the hosts block, program
// rules for the watcher. The Settings forms use the active profile.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/settings.h"
#include "core/watch_state.h"

namespace vx {

// The enabled site presets' domains and the custom sites, sorted byte by
// byte, each once.
std::vector<std::string> blocked_domains(const Profile& profile);
// One rule per process of each enabled program preset (catalogue order),
// then one per custom program; nothing sorted or merged. The program
// catalogue is the data folder's override when it has one (presets.h).
std::vector<WatchRule> blocked_app_rules(const Profile& profile, const std::optional<std::filesystem::path>& data_dir);

std::vector<std::string> blocked_domains(const Settings& settings);
std::vector<WatchRule> blocked_app_rules(const Settings& settings,
                                         const std::optional<std::filesystem::path>& data_dir);

} // namespace vx
