#pragma once
// Semantic versions ("1.4.0", "2.0.0-rc.1+build.5") and their precedence,
// for telling whether a release in the update feed is newer than the
// running program.

#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::updater {

struct Version {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease; // dot-separated identifiers after "-"
    std::string build;                   // after "+"; plays no part in precedence
};

// Strict semantic-version text: no leading zeros in numbers, no empty
// identifiers, only ASCII letters, digits and "-" in them.
std::optional<Version> parse_version(std::string_view text);

// Precedence: numbers first, then a version without pre-release ranks above
// one with; build metadata is ignored.
std::strong_ordering compare_versions(const Version& a, const Version& b);

} // namespace vx::updater
