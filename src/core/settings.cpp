/*
 * Reads and writes the user's settings as JSON. read_settings parses strictly into a copy of
 * Settings::defaults(), so an absent key keeps its default and a bad value refuses the whole text.
 * fix_up then makes sure there is at least one profile and that activeProfile names one of them.
 * load and parse_or_default both end in fix_up, which is what lets active_profile fall back to
 * profiles.front(). The to_json overloads write every field back under the same names the readers
 * accept.
 */
#include "core/settings.h"

#include <array>

#include "platform/file_io.h"
#include "util/json_list.h"

namespace vx {
namespace {

// dinoSeenStage is not in this list; read_settings looks it up separately on object roots.
constexpr std::array<std::string_view, 15> kSettingsKeys{
    "profiles", "activeProfile", "launchAtStartup",  "strictMode",    "notifications",
    "language", "theme",         "bridgeToken",      "schedules",     "onboarded",
    "dinoName", "dinoSeenLevel", "companionEnabled", "companionWhen", "hostsMode"};
constexpr std::array<std::string_view, 6> kProfileKeys{
    "id", "name", "enabledAppPresets", "customApps", "enabledSitePresets", "customSites"};
constexpr std::array<std::string_view, 5> kCustomAppKeys{"id", "name", "exe", "pathContains", "path"};
constexpr std::array<std::string_view, 7> kScheduleKeys{"id", "name", "days", "start", "end", "profileId", "enabled"};

// An absent key keeps the default list.
template <class T, class ReadOne>
bool read_list(const Json* value, std::vector<T>& out, ReadOne read_one)
{
    // The !value test short-circuits, so an absent list leaves out exactly as the caller set it:
    // for Settings that is the single default profile from defaults().
    return !value || read_record_list(*value, out, read_one);
}

bool read_custom_app(const Json& value, CustomApp& app)
{
    auto view = RecordView::of(value, kCustomAppKeys);
    // id, name and exe must be present. pathContains and path are not required here.
    if (!view || !view->has("id") || !view->has("name") || !view->has("exe"))
        return false;
    return read_string(view->get("id"), app.id) && read_string(view->get("name"), app.name)
        && read_string(view->get("exe"), app.exe) && read_optional_string(view->get("pathContains"), app.pathContains)
        && read_optional_string(view->get("path"), app.path);
}

bool read_profile(const Json& value, Profile& profile)
{
    // Unlike read_custom_app and read_schedule, no key is required to be present here.
    auto view = RecordView::of(value, kProfileKeys);
    if (!view)
        return false;
    return read_string(view->get("id"), profile.id) && read_string(view->get("name"), profile.name)
        && read_string_list(view->get("enabledAppPresets"), profile.enabledAppPresets)
        && read_list(view->get("customApps"), profile.customApps, read_custom_app)
        && read_string_list(view->get("enabledSitePresets"), profile.enabledSitePresets)
        && read_string_list(view->get("customSites"), profile.customSites);
}

// Wraps read_uint in the (const Json&, T&) shape that read_list expects for each element.
bool read_day(const Json& value, std::uint8_t& day)
{
    return read_uint(&value, day);
}

bool read_schedule(const Json& value, Schedule& schedule)
{
    auto view = RecordView::of(value, kScheduleKeys);
    if (!view)
        return false;
    // Every key in kScheduleKeys must be present. One incomplete schedule makes read_list fail,
    // and with it the whole settings text.
    for (auto key : kScheduleKeys) {
        if (!view->has(key))
            return false;
    }
    return read_string(view->get("id"), schedule.id) && read_string(view->get("name"), schedule.name)
        && read_list(view->get("days"), schedule.days, read_day) && read_string(view->get("start"), schedule.start)
        && read_string(view->get("end"), schedule.end) && read_string(view->get("profileId"), schedule.profileId)
        && read_bool(view->get("enabled"), schedule.enabled);
}

std::optional<Settings> read_settings(std::string_view text)
{
    // The file must hold an object (or an array by position): nothing else may start it.
    std::size_t first = text.find_first_not_of(" \t\n\r");
    // Text made only of spaces, tabs and newlines finds no position and is refused as well.
    if (first == std::string_view::npos || (text[first] != '{' && text[first] != '['))
        return std::nullopt;
    auto root = parse_json_strict(text);
    if (!root)
        return std::nullopt;
    auto view = RecordView::of(*root, kSettingsKeys);
    if (!view)
        return std::nullopt;

    const Json* seen_level = view->get("dinoSeenLevel");
    // dinoSeenStage is read as another name for dinoSeenLevel. This is done only for an object
    // root, since an array by position carries no names.
    if (root->is_object()) {
        if (auto stage = root->find("dinoSeenStage"); stage != root->end()) {
            if (seen_level)
                return std::nullopt; // the two names are one key given twice
            seen_level = &*stage;
        }
    }

    // Starting from defaults() is what makes absent keys keep their default values.
    Settings s = Settings::defaults();
    // The && chain stops at the first failing field, and the partly filled Settings is discarded
    // rather than returned.
    bool ok = read_list(view->get("profiles"), s.profiles, read_profile)
        && read_string(view->get("activeProfile"), s.activeProfile)
        && read_bool(view->get("launchAtStartup"), s.launchAtStartup)
        && read_bool(view->get("strictMode"), s.strictMode) && read_bool(view->get("notifications"), s.notifications)
        && read_string(view->get("language"), s.language) && read_string(view->get("theme"), s.theme)
        && read_string(view->get("bridgeToken"), s.bridgeToken)
        && read_list(view->get("schedules"), s.schedules, read_schedule)
        && read_bool(view->get("onboarded"), s.onboarded) && read_string(view->get("dinoName"), s.dinoName)
        && read_uint(seen_level, s.dinoSeenLevel) && read_bool(view->get("companionEnabled"), s.companionEnabled)
        && read_string(view->get("companionWhen"), s.companionWhen) && read_bool(view->get("hostsMode"), s.hostsMode);
    if (!ok)
        return std::nullopt;
    return s;
}

// Example: activeProfile "work" with only the profile "default" ends with activeProfile "default".
// A profiles list left empty first gets default_profile() back.
void fix_up(Settings& s)
{
    if (s.profiles.empty())
        s.profiles.push_back(default_profile());
    bool known = false;
    // Once a match is found, || keeps known true; the loop still visits every profile.
    for (const Profile& p : s.profiles)
        known = known || p.id == s.activeProfile;
    if (!known)
        s.activeProfile = s.profiles.front().id;
}

} // namespace

Profile default_profile()
{
    return Profile{.id = "default", .name = "Genel"};
}

Settings Settings::defaults()
{
    Settings s;
    s.profiles.push_back(default_profile());
    return s;
}

// *valid reports only whether the text parsed. The result is fixed up either way, so even valid
// text can come back with activeProfile changed.
Settings Settings::parse_or_default(std::string_view text, bool* valid)
{
    auto parsed = read_settings(text);
    if (valid)
        *valid = parsed.has_value();
    Settings s = parsed ? std::move(*parsed) : defaults();
    fix_up(s);
    return s;
}

Settings Settings::load(const std::filesystem::path& path)
{
    // Generous for every list a person keeps; far below what would slow the start.
    constexpr std::size_t max_file_bytes = std::size_t(4) << 20;
    // On a missing or unreadable file, the result is defaults(); a file over the cap or failing
    // read_settings is kept aside.
    Settings s = load_or_keep_aside<Settings>(path, max_file_bytes, read_settings, defaults());
    fix_up(s);
    return s;
}

OrderedJson to_json(const CustomApp& app)
{
    OrderedJson j = OrderedJson::object();
    j["id"] = app.id;
    j["name"] = app.name;
    j["exe"] = app.exe;
    // An empty optional is written as JSON null rather than left out, so both keys are always
    // present in the output.
    j["pathContains"] = app.pathContains ? OrderedJson(*app.pathContains) : OrderedJson(nullptr);
    j["path"] = app.path ? OrderedJson(*app.path) : OrderedJson(nullptr);
    return j;
}

OrderedJson to_json(const Profile& profile)
{
    OrderedJson apps = OrderedJson::array();
    for (const CustomApp& app : profile.customApps)
        apps.push_back(to_json(app));
    OrderedJson j = OrderedJson::object();
    j["id"] = profile.id;
    j["name"] = profile.name;
    j["enabledAppPresets"] = profile.enabledAppPresets;
    j["customApps"] = std::move(apps);
    j["enabledSitePresets"] = profile.enabledSitePresets;
    j["customSites"] = profile.customSites;
    return j;
}

OrderedJson to_json(const Schedule& schedule)
{
    OrderedJson days = OrderedJson::array();
    for (std::uint8_t d : schedule.days)
        days.push_back(static_cast<unsigned>(d));
    OrderedJson j = OrderedJson::object();
    j["id"] = schedule.id;
    j["name"] = schedule.name;
    j["days"] = std::move(days);
    j["start"] = schedule.start;
    j["end"] = schedule.end;
    j["profileId"] = schedule.profileId;
    j["enabled"] = schedule.enabled;
    return j;
}

OrderedJson to_json(const Settings& s)
{
    OrderedJson profiles = OrderedJson::array();
    for (const Profile& p : s.profiles)
        profiles.push_back(to_json(p));
    OrderedJson schedules = OrderedJson::array();
    for (const Schedule& rule : s.schedules)
        schedules.push_back(to_json(rule));
    OrderedJson j = OrderedJson::object();
    j["profiles"] = std::move(profiles);
    j["activeProfile"] = s.activeProfile;
    j["launchAtStartup"] = s.launchAtStartup;
    j["strictMode"] = s.strictMode;
    j["notifications"] = s.notifications;
    j["language"] = s.language;
    j["theme"] = s.theme;
    j["bridgeToken"] = s.bridgeToken;
    j["schedules"] = std::move(schedules);
    j["onboarded"] = s.onboarded;
    j["dinoName"] = s.dinoName;
    j["dinoSeenLevel"] = static_cast<unsigned>(s.dinoSeenLevel);
    j["companionEnabled"] = s.companionEnabled;
    j["companionWhen"] = s.companionWhen;
    j["hostsMode"] = s.hostsMode;
    return j;
}

std::string Settings::to_text() const
{
    return dump_pretty(to_json(*this));
}

void Settings::save(const std::filesystem::path& path) const
{
    // The state in memory stays right and the next change writes it again;
    // a failed write leaves the old file whole.
    (void)write_file_atomic(path, to_text());
}

const Profile& Settings::active_profile() const
{
    for (const Profile& p : profiles) {
        if (p.id == activeProfile)
            return p;
    }
    // Falls back to the first profile. fix_up after load and parse_or_default guarantees there is
    // one.
    return profiles.front();
}

Profile& Settings::active_profile()
{
    // Reuses the const search and casts the const away, which works because this object itself is
    // not const.
    return const_cast<Profile&>(std::as_const(*this).active_profile());
}

} // namespace vx
