/*
 * Tests the built-in site and app preset catalogues, and how a profile, alone or through the
 * Settings that hold it, becomes a sorted list of blocked domains and a list of process watch
 * rules. An apps.json in a given data folder can replace the built-in app catalogue; the override
 * cases show which files qualify, and that the ten built-ins stay in every other case. The profile
 * helper builds a profile with id "p" from preset ids, custom sites and custom apps.
 */
#include <gtest/gtest.h>

#include "core/block_lists.h"
#include "core/presets.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::TempDir;
using test::write_text;
using Strings = std::vector<std::string>;

Profile profile(Strings apps, Strings sites, Strings custom_sites = {}, std::vector<CustomApp> custom_apps = {})
{
    return Profile{.id = "p",
                   .name = "P",
                   .enabledAppPresets = std::move(apps),
                   .customApps = std::move(custom_apps),
                   .enabledSitePresets = std::move(sites),
                   .customSites = std::move(custom_sites)};
}

TEST(Presets, BuiltInCatalogues)
{
    auto sites = site_presets();
    Strings site_ids;
    std::size_t domains = 0;
    for (const SitePreset& p : sites) {
        site_ids.push_back(p.id);
        domains += p.domains.size();
        for (const std::string& d : p.domains) {
            EXPECT_EQ(d.find("www."), std::string::npos) << d;
            EXPECT_EQ(d.find('/'), std::string::npos) << d;
        }
    }
    EXPECT_EQ(site_ids,
              (Strings{"youtube", "instagram", "tiktok", "x", "reddit", "twitch", "facebook", "netflix", "kick"}));
    EXPECT_EQ(domains, 11u);
    EXPECT_EQ(sites[3].name, "X / Twitter");

    auto apps = app_presets(std::nullopt);
    Strings app_ids;
    for (const AppPreset& p : apps)
        app_ids.push_back(p.id);
    EXPECT_EQ(app_ids,
              (Strings{"steam", "riot", "epic", "xbox", "battlenet", "ea", "ubisoft", "gog", "rockstar", "discord"}));
    // Index 1 is riot, with eleven processes; index 8 is rockstar.
    EXPECT_EQ(apps[1].processes.size(), 11u);
    EXPECT_EQ(apps[8].name, "Rockstar Games (GTA / RDR)");
    EXPECT_EQ(apps[8].processes[1], (ProcSpec{"LauncherPatcher.exe", "Rockstar Games"}));
    // A process without a path filter serializes pathContains as null.
    EXPECT_EQ(dump_compact(to_json(apps[4])),
              R"({"id":"battlenet","name":"Battle.net","processes":[{"exe":"Battle.net.exe","pathContains":null},)"
              R"({"exe":"Agent.exe","pathContains":"Battle.net"}]})");
    EXPECT_EQ(dump_compact(to_json(sites[0])),
              R"({"id":"youtube","name":"YouTube","domains":["youtube.com","youtu.be"]})");
}

// Domains are the union of enabled site presets and custom sites, each once, sorted by byte value.
// Exact duplicates merge, but Reddit.com and reddit.com stay two, and uppercase sorts before
// lowercase. Unknown preset ids and app presets add nothing.
TEST(BlockedDomains, EdgeCases)
{
    struct Case {
        const char* what;
        Profile profile;
        Strings want;
    };
    // clang-format off
    const Case cases[] = {
        {"nothing enabled", profile({}, {}), {}},
        {"preset plus its own first domain as custom", profile({}, {"youtube"}, {"youtube.com"}), {"youtu.be", "youtube.com"}},
        {"x in byte order", profile({}, {"x"}), {"twitter.com", "x.com"}},
        {"case differs: kept apart", profile({}, {"reddit"}, {"Reddit.com"}), {"Reddit.com", "reddit.com"}},
        {"preset listed twice, unknown id", profile({}, {"kick", "kick", "nope"}), {"kick.com"}},
        {"sorted by bytes", profile({}, {}, {"\xc3\xa7.com", "z.com", "a.com", "z.com"}), {"a.com", "z.com", "\xc3\xa7.com"}},
        {"app presets do not count", profile({"steam"}, {}), {}},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(blocked_domains(c.profile), c.want) << c.what;
}

TEST(BlockedAppRules, EdgeCases)
{
    auto exes = [](const std::vector<WatchRule>& rules) {
        Strings out;
        for (const WatchRule& r : rules)
            out.push_back(r.id + ":" + r.exe);
        return out;
    };
    // Site presets yield no app rules.
    EXPECT_TRUE(blocked_app_rules(profile({}, {"youtube"}), std::nullopt).empty());

    auto battlenet = blocked_app_rules(profile({"battlenet"}, {}), std::nullopt);
    EXPECT_EQ(battlenet,
              (std::vector<WatchRule>{{"battlenet", "Battle.net", "Battle.net.exe", std::nullopt},
                                      {"battlenet", "Battle.net", "Agent.exe", "Battle.net"}}));

    // Rules follow the catalogue order, not the profile's. Riot's eleven rules fill indices 0–10
    // and rockstar's five start at 11, although the profile lists rockstar first.
    auto both = exes(blocked_app_rules(profile({"rockstar", "riot"}, {}), std::nullopt));
    ASSERT_EQ(both.size(), 16u);
    EXPECT_EQ(both[0], "riot:RiotClientServices.exe");
    EXPECT_EQ(both[10], "riot:VALORANT-Win64-Shipping.exe");
    EXPECT_EQ(both[11], "rockstar:Launcher.exe");

    // A preset listed twice gives its rules once.
    EXPECT_EQ(exes(blocked_app_rules(profile({"steam", "steam"}, {}), std::nullopt)),
              (Strings{"steam:steam.exe", "steam:steamwebhelper.exe"}));

    // A custom program beside a preset with the same executable gives a second
    // rule; its path is not carried over.
    CustomApp mine{"c1", "My Steam", "steam.exe", std::nullopt, "/games/steam.exe"};
    auto with_custom = blocked_app_rules(profile({"steam"}, {}, {}, {mine}), std::nullopt);
    ASSERT_EQ(with_custom.size(), 3u);
    // The custom rule comes after the preset's rules and carries no path filter.
    EXPECT_EQ(with_custom[2], (WatchRule{"c1", "My Steam", "steam.exe", std::nullopt}));

    // The Settings form reads the active profile, or the first.
    Settings s = Settings::defaults();
    s.profiles[0].enabledAppPresets = {"discord"};
    s.profiles.push_back(profile({"epic"}, {"twitch"}));
    s.activeProfile = "p";
    // Active profile "p" enables epic, which gives two rules, and twitch for the domains.
    EXPECT_EQ(blocked_app_rules(s, std::nullopt).size(), 2u);
    EXPECT_EQ(blocked_domains(s), Strings{"twitch.tv"});
    s.activeProfile = "gone";
    // With "gone", the rule comes from the first profile's discord preset.
    EXPECT_EQ(blocked_app_rules(s, std::nullopt)[0].exe, "Discord.exe");
}

TEST(AppPresetOverride, ReplacesTheCatalogueOnlyWhenItQualifies)
{
    TempDir dir;
    const std::string one
        = R"([{"id":"mine","name":"Mine","processes":[{"exe":"a.exe","extra":1},{"exe":"b.exe","pathContains":null}],"x":true}])";
    struct Case {
        const char* what;
        std::optional<std::string> text; // none: no file
        bool overrides;
    };
    // Only a non-empty JSON array replaces the catalogue, and every preset in it needs an id, a
    // name and a processes array. Each process must be an object with a string exe and a
    // pathContains that is a string, null or absent. Unknown keys are ignored and surrounding
    // white space is allowed. A duplicate key, a byte-order mark, bytes that are not UTF-8 or any
    // one bad entry makes the whole file fall back to the ten built-ins.
    const Case cases[] = {
        {"no file", std::nullopt, false},
        {"one valid preset", one, true},
        {"as bytes with white space", "\n " + one + " \n", true},
        {"empty array", "[]", false},
        {"invalid JSON", "[{", false},
        {"not an array", R"({"id":"mine","name":"Mine","processes":[]})", false},
        {"preset without processes", R"([{"id":"mine","name":"Mine"}])", false},
        {"process without exe", R"([{"id":"mine","name":"Mine","processes":[{"pathContains":"x"}]}])", false},
        {"exe of wrong type", R"([{"id":"mine","name":"Mine","processes":[{"exe":5}]}])", false},
        {"pathContains of wrong type", R"([{"id":"m","name":"M","processes":[{"exe":"a.exe","pathContains":1}]}])",
         false},
        {"key given twice", R"([{"id":"mine","id":"again","name":"Mine","processes":[]}])", false},
        {"byte-order mark", "\xef\xbb\xbf" + one, false},
        {"not UTF-8",
         R"([{"id":"m)"
         "\xff"
         R"(","name":"Mine","processes":[]}])",
         false},
        {"valid and one bad preset", R"([{"id":"a","name":"A","processes":[]},{"id":"b"}])", false},
    };
    for (const Case& c : cases) {
        // The file is cleared before each case; when there is no file, the remove is not an error.
        std::filesystem::remove(dir / "apps.json");
        if (c.text)
            write_text(dir / "apps.json", *c.text);
        auto presets = app_presets(dir.path());
        if (c.overrides) {
            ASSERT_EQ(presets.size(), 1u) << c.what;
            EXPECT_EQ(presets[0].id, "mine");
            // A missing pathContains and an explicit null both load as no filter.
            EXPECT_EQ(presets[0].processes, (std::vector<ProcSpec>{{"a.exe", std::nullopt}, {"b.exe", std::nullopt}}));
        } else {
            EXPECT_EQ(presets.size(), 10u) << c.what;
        }
    }

    // Without a data folder the override is not looked at.
    write_text(dir / "apps.json", one);
    EXPECT_EQ(app_presets(std::nullopt).size(), 10u);
}

TEST(AppPresetOverride, TheDataFolderGivenDrivesTheRules)
{
    TempDir dir;
    write_text(dir / "apps.json", R"([{"id":"mine","name":"Mine","processes":[{"exe":"mine.exe"}]}])");

    // Built-in ids a profile still lists now yield nothing.
    auto rules = blocked_app_rules(profile({"steam", "mine"}, {}), dir.path());
    // Only the override's preset gives rules.
    EXPECT_EQ(rules, (std::vector<WatchRule>{{"mine", "Mine", "mine.exe", std::nullopt}}));
    // The file is read anew on every call.
    std::filesystem::remove(dir / "apps.json");
    // Back on the built-in catalogue, steam's two rules return and "mine" matches nothing.
    EXPECT_EQ(blocked_app_rules(profile({"steam", "mine"}, {}), dir.path()).size(), 2u);
}

} // namespace
} // namespace vx
