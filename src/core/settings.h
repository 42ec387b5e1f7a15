#pragma once
// The user's configuration and its file "settings.json".

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vx {

struct CustomApp {
    std::string id;
    std::string name;
    std::string exe;
    std::optional<std::string> pathContains;
    std::optional<std::string> path;
    friend bool operator==(const CustomApp&, const CustomApp&) = default;
};

struct Profile {
    std::string id;
    std::string name;
    std::vector<std::string> enabledAppPresets;
    std::vector<CustomApp> customApps;
    std::vector<std::string> enabledSitePresets;
    std::vector<std::string> customSites;
    friend bool operator==(const Profile&, const Profile&) = default;
};

struct Schedule {
    std::string id;
    std::string name;
    std::vector<std::uint8_t> days; // 0 = Monday .. 6 = Sunday
    std::string start;              // "HH:MM", local time
    std::string end;
    std::string profileId;
    bool enabled = true;
    friend bool operator==(const Schedule&, const Schedule&) = default;
};

struct Settings {
    std::vector<Profile> profiles;
    std::string activeProfile = "default";
    bool launchAtStartup = false;
    bool strictMode = false;
    bool notifications = true;
    std::string language = "tr";
    std::string theme = "system";
    std::string bridgeToken;
    std::vector<Schedule> schedules;
    bool onboarded = false;
    std::string dinoName = "Dino";
    std::uint8_t dinoSeenLevel = 0;
    bool companionEnabled = true;
    std::string companionWhen = "background";
    bool hostsMode = false;

    friend bool operator==(const Settings&, const Settings&) = default;

    static Settings defaults();
    // Never fails: a missing file gives the defaults; a file that cannot be
    // read by the strict rules gives the defaults and is kept aside.
    static Settings load(const std::filesystem::path& path);
    // The text form, and its atomic write. Failures are not reported.
    static Settings parse_or_default(std::string_view text, bool* valid = nullptr);
    std::string to_text() const;
    void save(const std::filesystem::path& path) const;

    // The profile whose id is activeProfile, else the first.
    const Profile& active_profile() const;
    Profile& active_profile();
};

Profile default_profile();

OrderedJson to_json(const CustomApp& app);
OrderedJson to_json(const Profile& profile);
OrderedJson to_json(const Schedule& schedule);
OrderedJson to_json(const Settings& settings);

} // namespace vx
