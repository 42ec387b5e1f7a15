#pragma once
// The built-in catalogues of site and program presets, and the optional
// "apps.json" in the data folder that replaces the program catalogue.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vx {

struct SitePreset {
    std::string id;
    std::string name;
    std::vector<std::string> domains; // bare, lower case, no "www."
    friend bool operator==(const SitePreset&, const SitePreset&) = default;
};

struct ProcSpec {
    std::string exe;                         // image name as written, e.g. "steam.exe"
    std::optional<std::string> pathContains; // the executable's path must also hold it
    friend bool operator==(const ProcSpec&, const ProcSpec&) = default;
};

struct AppPreset {
    std::string id;
    std::string name; // also the name of every rule made from it
    std::vector<ProcSpec> processes;
    friend bool operator==(const AppPreset&, const AppPreset&) = default;
};

// The built-in site catalogue, read from its text on every call.
std::vector<SitePreset> site_presets();
// The data folder's override file's presets when it holds at least one,
// else the built-in program catalogue; read on every call. Without a data
// folder only the built-in catalogue counts.
std::vector<AppPreset> app_presets(const std::optional<std::filesystem::path>& data_dir);

// Readers of the catalogue form (a JSON array of preset objects). The error
// describes the first fault.
std::expected<std::vector<SitePreset>, std::string> parse_site_presets(std::string_view text);
std::expected<std::vector<AppPreset>, std::string> parse_app_presets(std::string_view text);

OrderedJson to_json(const SitePreset& preset);
OrderedJson to_json(const AppPreset& preset);

} // namespace vx
