/*
 * Turns catalogue text, a JSON array of preset objects, into site and program presets, and turns
 * presets back into JSON. The built-in catalogues are constants parsed again on every call; if one
 * fails to parse, the program prints the reason and aborts, so a broken built-in text shows at its
 * first use. The program catalogue can come instead from "apps.json" in the data folder, which is
 * used only when it reads, parses and holds at least one preset. Each parser stops at the first
 * fault and returns its text.
 */
#include "core/presets.h"

#include <array>
#include <cstdio>
#include <cstdlib>

#include "platform/file_io.h"

namespace vx {
namespace {

// Each object needs a text id and name and a "domains" list of text; site_presets parses this on
// every call and aborts if it stops parsing.
constexpr std::string_view kBuiltinSites = R"json([
  {"id": "youtube", "name": "YouTube", "domains": ["youtube.com", "youtu.be"]},
  {"id": "instagram", "name": "Instagram", "domains": ["instagram.com"]},
  {"id": "tiktok", "name": "TikTok", "domains": ["tiktok.com"]},
  {"id": "x", "name": "X / Twitter", "domains": ["x.com", "twitter.com"]},
  {"id": "reddit", "name": "Reddit", "domains": ["reddit.com"]},
  {"id": "twitch", "name": "Twitch", "domains": ["twitch.tv"]},
  {"id": "facebook", "name": "Facebook", "domains": ["facebook.com"]},
  {"id": "netflix", "name": "Netflix", "domains": ["netflix.com"]},
  {"id": "kick", "name": "Kick", "domains": ["kick.com"]}
])json";

// Parsed by app_presets whenever no usable "apps.json" is found; each process needs a text "exe",
// and "pathContains" must be text or null.
constexpr std::string_view kBuiltinApps = R"json([
  {"id": "steam", "name": "Steam", "processes": [
    {"exe": "steam.exe"}, {"exe": "steamwebhelper.exe"}]},
  {"id": "riot", "name": "Riot Games / League / Valorant", "processes": [
    {"exe": "RiotClientServices.exe"}, {"exe": "RiotClientUx.exe"}, {"exe": "RiotClientUxRender.exe"},
    {"exe": "Riot Client.exe"}, {"exe": "TFTClient.exe"}, {"exe": "LeagueClient.exe"},
    {"exe": "LeagueClientUx.exe"}, {"exe": "LeagueClientUxRender.exe"}, {"exe": "League of Legends.exe"},
    {"exe": "VALORANT.exe"}, {"exe": "VALORANT-Win64-Shipping.exe"}]},
  {"id": "epic", "name": "Epic Games", "processes": [
    {"exe": "EpicGamesLauncher.exe"}, {"exe": "EpicWebHelper.exe"}]},
  {"id": "xbox", "name": "Xbox", "processes": [
    {"exe": "XboxPcApp.exe"}, {"exe": "XboxApp.exe"}]},
  {"id": "battlenet", "name": "Battle.net", "processes": [
    {"exe": "Battle.net.exe"}, {"exe": "Agent.exe", "pathContains": "Battle.net"}]},
  {"id": "ea", "name": "EA app", "processes": [
    {"exe": "EADesktop.exe"}, {"exe": "EABackgroundService.exe"}]},
  {"id": "ubisoft", "name": "Ubisoft Connect", "processes": [
    {"exe": "upc.exe"}, {"exe": "UbisoftConnect.exe"}, {"exe": "UplayWebCore.exe"}]},
  {"id": "gog", "name": "GOG Galaxy", "processes": [
    {"exe": "GalaxyClient.exe"}, {"exe": "GalaxyClient Helper.exe"}]},
  {"id": "rockstar", "name": "Rockstar Games (GTA / RDR)", "processes": [
    {"exe": "Launcher.exe", "pathContains": "Rockstar Games"},
    {"exe": "LauncherPatcher.exe", "pathContains": "Rockstar Games"},
    {"exe": "PlayGTAV.exe"}, {"exe": "GTA5.exe"}, {"exe": "RDR2.exe"}]},
  {"id": "discord", "name": "Discord", "processes": [
    {"exe": "Discord.exe"}]}
])json";

// The keys RecordView::of is given for each kind of object; they are the members the readers below
// look up.
constexpr std::array<std::string_view, 3> kSiteKeys{"id", "name", "domains"};
constexpr std::array<std::string_view, 3> kAppKeys{"id", "name", "processes"};
constexpr std::array<std::string_view, 2> kProcKeys{"exe", "pathContains"};

// A required string member.
bool read_required(const RecordView& view, std::string_view key, std::string& out)
{
    // False both when the key is absent and when read_string rejects its value; callers turn
    // either case into one error text.
    const Json* value = view.get(key);
    return value && read_string(value, out);
}

// The first fault in a process object becomes the error of the whole catalogue, and
// parse_app_presets passes it up unchanged.
std::expected<ProcSpec, std::string> parse_proc(const Json& value)
{
    auto view = RecordView::of(value, kProcKeys);
    if (!view)
        return std::unexpected("process is not an object");
    ProcSpec proc;
    if (!read_required(*view, "exe", proc.exe))
        return std::unexpected("process without a text exe");
    if (!read_optional_string(view->get("pathContains"), proc.pathContains))
        return std::unexpected("pathContains is neither text nor null");
    return proc;
}

// Used only for the built-in texts: prints the catalogue's name and the parser's reason to
// standard error and aborts, so site_presets and app_presets never return from a failed built-in
// parse.
[[noreturn]] void broken_catalogue(std::string_view name, const std::string& why)
{
    std::fprintf(stderr, "%.*s bozuk: %s\n", int(name.size()), name.data(), why.c_str());
    std::abort();
}

} // namespace

// Strict JSON that must be an array; the first bad item rejects the whole text, while an empty
// array gives an empty list rather than an error.
std::expected<std::vector<SitePreset>, std::string> parse_site_presets(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root)
        return std::unexpected("not valid JSON");
    if (!root->is_array())
        return std::unexpected("not a JSON array");
    std::vector<SitePreset> presets;
    for (const Json& item : *root) {
        auto view = RecordView::of(item, kSiteKeys);
        if (!view)
            return std::unexpected("preset is not an object");
        SitePreset preset;
        if (!read_required(*view, "id", preset.id) || !read_required(*view, "name", preset.name))
            return std::unexpected("preset without a text id or name");
        const Json* domains = view->get("domains");
        // A missing "domains" member and one that read_string_list rejects give the same error.
        if (!domains || !read_string_list(domains, preset.domains))
            return std::unexpected("preset without a list of domains");
        presets.push_back(std::move(preset));
    }
    return presets;
}

// Same outer checks as parse_site_presets, then each preset's processes are read one by one; one
// bad process fails the whole catalogue.
std::expected<std::vector<AppPreset>, std::string> parse_app_presets(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root)
        return std::unexpected("not valid JSON");
    if (!root->is_array())
        return std::unexpected("not a JSON array");
    std::vector<AppPreset> presets;
    for (const Json& item : *root) {
        auto view = RecordView::of(item, kAppKeys);
        if (!view)
            return std::unexpected("preset is not an object");
        AppPreset preset;
        if (!read_required(*view, "id", preset.id) || !read_required(*view, "name", preset.name))
            return std::unexpected("preset without a text id or name");
        const Json* processes = view->get("processes");
        // An absent "processes" and a non-array one share one message; an empty array passes and
        // gives a preset with no processes.
        if (!processes || !processes->is_array())
            return std::unexpected("preset without a list of processes");
        for (const Json& value : *processes) {
            auto proc = parse_proc(value);
            if (!proc)
                return std::unexpected(proc.error());
            preset.processes.push_back(std::move(*proc));
        }
        presets.push_back(std::move(preset));
    }
    return presets;
}

std::vector<SitePreset> site_presets()
{
    auto presets = parse_site_presets(kBuiltinSites);
    if (!presets)
        broken_catalogue("sites.json", presets.error());
    return std::move(*presets);
}

// Every failure of the override falls back silently to the built-in list: a file that can't be
// read, text that doesn't parse, or an empty array. For example, an "apps.json" holding "[]" gives
// the built-in catalogue.
std::vector<AppPreset> app_presets(const std::optional<std::filesystem::path>& dir)
{
    if (dir) {
        if (auto text = read_whole_file(*dir / "apps.json")) {
            auto presets = parse_app_presets(*text);
            if (presets && !presets->empty())
                return std::move(*presets);
        }
    }
    auto presets = parse_app_presets(kBuiltinApps);
    if (!presets)
        broken_catalogue("apps.json", presets.error());
    return std::move(*presets);
}

// Writes the three keys parse_site_presets reads, so the output has that catalogue's form.
OrderedJson to_json(const SitePreset& preset)
{
    OrderedJson j = OrderedJson::object();
    j["id"] = preset.id;
    j["name"] = preset.name;
    j["domains"] = preset.domains;
    return j;
}

OrderedJson to_json(const AppPreset& preset)
{
    OrderedJson processes = OrderedJson::array();
    for (const ProcSpec& proc : preset.processes) {
        OrderedJson p = OrderedJson::object();
        p["exe"] = proc.exe;
        // An absent pathContains is written as null rather than left out, so each process object
        // carries both keys; parse_proc's error text names null as an accepted value.
        p["pathContains"] = proc.pathContains ? OrderedJson(*proc.pathContains) : OrderedJson(nullptr);
        processes.push_back(std::move(p));
    }
    OrderedJson j = OrderedJson::object();
    j["id"] = preset.id;
    j["name"] = preset.name;
    j["processes"] = std::move(processes);
    return j;
}

} // namespace vx
