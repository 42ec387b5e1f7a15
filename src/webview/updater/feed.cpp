/*
 * Reads the update feed's JSON into a Release for one platform, checking the fields in a fixed
 * order and returning an error that names the first one found wrong. newer_release then keeps that
 * release only when its parsed version is strictly greater than the running one. A Release
 * returned by parse_feed always has a parsed version, an https address and a non-empty signature.
 */
#include "webview/updater/feed.h"

#include "util/json.h"

namespace vx::updater {

namespace {

// Gives a pointer to the named member, or null when the object has none, so a caller tests
// presence and type in one condition.
const Json* member(const Json& object, std::string_view name)
{
    auto it = object.find(name);
    return it == object.end() ? nullptr : &*it;
}

} // namespace

std::expected<Release, std::string> parse_feed(std::string_view text, std::string_view platform)
{
    // A parse failure and a top-level value that is not an object, such as an array, give the same
    // error.
    auto root = parse_json_strict(text);
    if (!root || !root->is_object())
        return std::unexpected(std::string("the update feed is not a JSON object"));
    Release release;
    const Json* version = member(*root, "version");
    if (!version || !read_string(version, release.version))
        return std::unexpected(std::string("the update feed has no version"));
    // Version text that does not parse rejects the whole feed.
    auto parsed = parse_version(release.version);
    if (!parsed)
        return std::unexpected("the update feed's version is not a semantic version: " + release.version);
    release.parsed = std::move(*parsed);
    // Absent or null notes and date read as empty.
    if (const Json* notes = member(*root, "notes"); notes && !notes->is_null() && !read_string(notes, release.notes))
        return std::unexpected(std::string("the update feed's notes are not text"));
    if (const Json* date = member(*root, "pub_date"); date && !date->is_null() && !read_string(date, release.pub_date))
        return std::unexpected(std::string("the update feed's pub_date is not text"));
    const Json* platforms = member(*root, "platforms");
    if (!platforms || !platforms->is_object())
        return std::unexpected(std::string("the update feed has no platforms"));
    const Json* entry = member(*platforms, platform);
    if (!entry || !entry->is_object())
        return std::unexpected("the update feed has no release for " + std::string(platform));
    if (!read_string(member(*entry, "url"), release.url) || !release.url.starts_with("https://"))
        return std::unexpected("the update feed's address for " + std::string(platform) + " is not https");
    // Only that signature text is present and non-empty is checked here; its format is not parsed.
    if (!read_string(member(*entry, "signature"), release.signature) || release.signature.empty())
        return std::unexpected("the update feed has no signature for " + std::string(platform));
    return release;
}

std::optional<Release> newer_release(Release release, const Version& running)
{
    // Only strictly greater passes: a running 0.4.0 against a feed's 0.4.0 or 0.3.9 gives none.
    if (compare_versions(release.parsed, running) != std::strong_ordering::greater)
        return std::nullopt;
    return release;
}

} // namespace vx::updater
