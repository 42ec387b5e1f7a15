/*
 * Turns a profile into what the blockers consume: a sorted, duplicate-free list of domains and a
 * flat list of program watch rules. A preset contributes only when its id is in the profile's
 * enabled lists; custom sites and programs are always included. The Settings overloads pass on the
 * active profile.
 */
#include "core/block_lists.h"

#include <algorithm>

#include "core/presets.h"

namespace vx {
namespace {

// A linear search, so each preset costs one pass over the enabled ids.
bool listed(const std::vector<std::string>& ids, const std::string& id)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

} // namespace

std::vector<std::string> blocked_domains(const Profile& profile)
{
    std::vector<std::string> domains;
    for (const SitePreset& preset : site_presets())
        if (listed(profile.enabledSitePresets, preset.id))
            domains.insert(domains.end(), preset.domains.begin(), preset.domains.end());
    domains.insert(domains.end(), profile.customSites.begin(), profile.customSites.end());
    // Sorting then unique drops repeats, such as a custom site that one preset already lists or a
    // domain shared by two presets.
    std::sort(domains.begin(), domains.end());
    domains.erase(std::unique(domains.begin(), domains.end()), domains.end());
    return domains;
}

std::vector<WatchRule> blocked_app_rules(const Profile& profile, const std::optional<std::filesystem::path>& data_dir)
{
    std::vector<WatchRule> rules;
    for (const AppPreset& preset : app_presets(data_dir))
        if (listed(profile.enabledAppPresets, preset.id))
            for (const ProcSpec& proc : preset.processes)
                rules.push_back({preset.id, preset.name, proc.exe, proc.pathContains});
    // Custom programs follow the presets, with their stored pathContains; entries added through
    // insert_custom_app have none.
    for (const CustomApp& app : profile.customApps)
        rules.push_back({app.id, app.name, app.exe, app.pathContains});
    return rules;
}

std::vector<std::string> blocked_domains(const Settings& settings)
{
    return blocked_domains(settings.active_profile());
}

std::vector<WatchRule> blocked_app_rules(const Settings& settings, const std::optional<std::filesystem::path>& data_dir)
{
    return blocked_app_rules(settings.active_profile(), data_dir);
}

} // namespace vx
