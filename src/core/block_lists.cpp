#include "core/block_lists.h"

namespace vx {

std::vector<std::string> blocked_domains(const Settings& settings)
{
    return settings.active_profile().customSites;
}

std::vector<WatchRule> blocked_app_rules(const Settings& settings)
{
    std::vector<WatchRule> rules;
    for (const CustomApp& app : settings.active_profile().customApps)
        rules.push_back({app.id, app.name, app.exe, app.pathContains});
    return rules;
}

} // namespace vx
