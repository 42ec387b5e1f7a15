/*
 * Carries out the commands on profiles and schedule rules. Checks on the input alone, such as a
 * blank name or a bad time, run before settings are touched. Checks that depend on the current
 * settings run inside change_settings_if, whose error leaves settings as they were. Session state
 * is read under its own lock and never while settings are held. Refusals come from
 * localized_failure in the current language.
 */
#include "core/profiles.h"

#include <algorithm>

#include "core/schedule_match.h"
#include "core/settings_change.h"
#include "util/lang.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace vx {
namespace {

std::unexpected<std::string> empty_name()
{
    return localized_failure("Profil adı boş olamaz", "Profile name can't be empty");
}

std::unexpected<std::string> profile_not_found()
{
    return localized_failure("Profil bulunamadı", "Profile not found");
}

// A linear search by id. It is used inside the settings closures, so it sees the list that is
// being changed.
bool has_profile(const Settings& s, std::string_view id)
{
    return std::any_of(s.profiles.begin(), s.profiles.end(), [&](const Profile& p) { return p.id == id; });
}

// Strict mode and the session are read one lock at a time, never together.
bool strict_focus_runs(Core& core)
{
    // The session lock is taken only when strict mode is on, and only after the settings read has
    // released its lock.
    bool strict = core.settings.with([](const Settings& s) { return s.strictMode; });
    return strict && core.session.with([](const SessionInfo& live) { return live.in_focus(); });
}

} // namespace

// Only surrounding white space is dropped from the name, and a name already in use is accepted. A
// failed UUID makes the command fail with the generator's text before settings change.
std::expected<void, std::string> create_profile(Core& core, std::string_view name)
{
    std::string_view trimmed = trim_white_space(name);
    if (trimmed.empty())
        return empty_name();
    auto id = uuid_v4_hyphenated();
    if (!id)
        return std::unexpected(id.error());
    change_settings(
        core, [&](Settings& s) { s.profiles.push_back(Profile{.id = std::move(*id), .name = std::string(trimmed)}); });
    return {};
}

std::expected<void, std::string> rename_profile(Core& core, std::string_view id, std::string_view name)
{
    std::string_view trimmed = trim_white_space(name);
    if (trimmed.empty())
        return empty_name();
    // An unknown id is not an error: the command reports success and renames nothing.
    change_settings(core, [&](Settings& s) {
        auto it = std::find_if(s.profiles.begin(), s.profiles.end(), [&](const Profile& p) { return p.id == id; });
        if (it != s.profiles.end())
            it->name = std::string(trimmed);
    });
    return {};
}

std::expected<void, std::string> delete_profile(Core& core, std::string_view id)
{
    return change_settings_if(core, [&](Settings& s) -> std::expected<void, std::string> {
        // Both refusals are judged on the settings as they stand inside the change. An id that
        // matches no profile, while more than one profile remains, erases nothing and succeeds.
        if (s.profiles.size() == 1)
            return localized_failure("Son profil silinemez", "The last profile can't be deleted");
        if (s.activeProfile == id)
            return localized_failure("Aktif profil silinemez; önce başka bir profile geç",
                                     "The active profile can't be deleted; switch to another one first");
        std::erase_if(s.profiles, [&](const Profile& p) { return p.id == id; });
        // The profile's schedule rules go with it, so no rule is left naming a removed profile.
        std::erase_if(s.schedules, [&](const Schedule& r) { return r.profileId == id; });
        return {};
    });
}

std::expected<void, std::string> set_active_profile(Core& core, std::string_view id)
{
    // Any running session blocks the switch, whatever its phase and whatever the strict setting.
    if (core.session.with([](const SessionInfo& live) { return live.running; }))
        return localized_failure("Oturum sürerken profil değiştirilemez",
                                 "The profile can't be changed during a session");
    return change_settings_if(core, [&](Settings& s) -> std::expected<void, std::string> {
        if (!has_profile(s, id))
            return profile_not_found();
        s.activeProfile = std::string(id);
        return {};
    });
}

std::expected<void, std::string> add_schedule(Core& core, std::string_view name, const std::vector<std::uint8_t>& days,
                                              std::string_view start, std::string_view end, std::string_view profile_id)
{
    auto from = parse_hhmm(start);
    auto to = parse_hhmm(end);
    // A start later than the end is allowed and makes a window across midnight, for example 22:00
    // to 06:00.
    if (!from || !to)
        return localized_failure("Saat biçimi SS:DD olmalı", "Time format must be HH:MM");
    if (*from == *to)
        return localized_failure("Başlangıç ve bitiş saati aynı olamaz", "Start and end time can't be the same");
    // Days are 0..6. An out-of-range day gives the same message as an empty list, and repeated
    // days are kept.
    if (days.empty() || std::any_of(days.begin(), days.end(), [](std::uint8_t d) { return d > 6; }))
        return localized_failure("En az bir gün seç", "Pick at least one day");
    auto id = uuid_v4_hyphenated();
    if (!id)
        return std::unexpected(id.error());

    std::string_view trimmed = trim_white_space(name);
    // Start and end are stored as given, untrimmed, and an empty or blank name is built from them.
    Schedule rule{
        .id = std::move(*id),
        .name = trimmed.empty() ? fill("{} - {}", {start, end}) : std::string(trimmed),
        .days = days,
        .start = std::string(start),
        .end = std::string(end),
        .profileId = std::string(profile_id),
        .enabled = true,
    };
    return change_settings_if(core, [&](Settings& s) -> std::expected<void, std::string> {
        // Whether the profile exists is checked under the settings lock after the UUID is made, so
        // a refusal here still changes nothing.
        if (!has_profile(s, profile_id))
            return profile_not_found();
        s.schedules.push_back(std::move(rule));
        return {};
    });
}

std::expected<void, std::string> remove_schedule(Core& core, std::string_view id)
{
    // Refused only in strict mode during a focus phase; otherwise an unknown id succeeds and
    // removes nothing.
    if (strict_focus_runs(core))
        return localized_failure("Sıkı mod: oturum sürerken takvim kuralı silinemez",
                                 "Strict mode: schedule rules can't be deleted during a session");
    change_settings(core,
                    [&](Settings& s) { std::erase_if(s.schedules, [&](const Schedule& r) { return r.id == id; }); });
    return {};
}

std::expected<void, std::string> set_schedule_enabled(Core& core, std::string_view id, bool enabled)
{
    // Switching a rule on is never refused; only switching it off is guarded.
    if (!enabled && strict_focus_runs(core))
        return localized_failure("Sıkı mod: oturum sürerken takvim kuralı kapatılamaz",
                                 "Strict mode: schedule rules can't be turned off during a session");
    change_settings(core, [&](Settings& s) {
        auto it = std::find_if(s.schedules.begin(), s.schedules.end(), [&](const Schedule& r) { return r.id == id; });
        if (it != s.schedules.end())
            it->enabled = enabled;
    });
    return {};
}

} // namespace vx
