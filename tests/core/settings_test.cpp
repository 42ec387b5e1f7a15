/*
 * Tests how Settings is saved and loaded. The defaults must serialize to one exact indented text,
 * and a fully populated record must come back equal after a save and a load. Every malformed file
 * must load as the defaults, with its bytes copied to settings.json.broken. Unusual but valid
 * inputs must load without being set aside. Each case gets its own TempDir, so no file carries
 * over from one case to the next.
 */
#include <gtest/gtest.h>

#include "core/settings.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

// The exact bytes the defaults must produce: two-space indentation, this key order, and no
// trailing newline. Any change to field order or whitespace in the writer breaks the first test.
constexpr std::string_view kDefaultText = R"({
  "profiles": [
    {
      "id": "default",
      "name": "Genel",
      "enabledAppPresets": [],
      "customApps": [],
      "enabledSitePresets": [],
      "customSites": []
    }
  ],
  "activeProfile": "default",
  "launchAtStartup": false,
  "strictMode": false,
  "notifications": true,
  "language": "tr",
  "theme": "system",
  "bridgeToken": "",
  "schedules": [],
  "onboarded": false,
  "dinoName": "Dino",
  "dinoSeenLevel": 0,
  "companionEnabled": true,
  "companionWhen": "background",
  "hostsMode": false
})";

// Builds a record that reaches every kind of field. It has a second profile whose name holds a
// quote and non-ASCII letters, and two custom apps with the optional fields empty on one and set
// on the other. It also has a tab inside a name, a schedule running past midnight from 22:00 to
// 02:00, and dinoSeenLevel at 255, the largest value the loader keeps (256 is among the rejected
// texts).
Settings full_settings()
{
    Settings s = Settings::defaults();
    s.profiles.push_back(Profile{
        .id = "6f1c1b1e-3f54-4c1e-9d55-0c7b0f5c2a11",
        .name = "İş \"odak\"",
        .enabledAppPresets = {"steam", "discord"},
        .customApps = {{"a1", "Oyun", "game.exe", "games\\", std::nullopt},
                       {"a2", "Tab\tbed", "x.exe", std::nullopt, "C:\\x\\x.exe"}},
        .enabledSitePresets = {"youtube"},
        .customSites = {"example.com"},
    });
    // The active profile points at the added profile, so the round trip must keep a choice that is
    // not the default.
    s.activeProfile = s.profiles[1].id;
    s.schedules.push_back({"s1", "Sabah", {0, 1, 6}, "22:00", "02:00", s.profiles[1].id, false});
    s.language = "en";
    s.bridgeToken = "00112233445566778899aabbccddeeff";
    s.dinoSeenLevel = 255;
    s.hostsMode = true;
    return s;
}

TEST(Settings, DefaultsSaveByteExact)
{
    // Comparing both the in-memory text and the saved file shows that save writes exactly to_text
    // and nothing more.
    EXPECT_EQ(Settings::defaults().to_text(), kDefaultText);
    TempDir dir;
    Settings::defaults().save(dir / "settings.json");
    EXPECT_EQ(read_text(dir / "settings.json"), kDefaultText);
}

TEST(Settings, SaveThenLoadGivesAnEqualRecord)
{
    TempDir dir;
    Settings s = full_settings();
    s.save(dir / "settings.json");
    EXPECT_EQ(Settings::load(dir / "settings.json"), s);
    std::string text = read_text(dir / "settings.json");
    // These searches pin the format: an empty optional is written as null rather than left out, a
    // tab is escaped, and array values sit one per line at their nesting depth.
    EXPECT_NE(text.find("\"pathContains\": null"), std::string::npos);
    EXPECT_NE(text.find("\"name\": \"Tab\\tbed\""), std::string::npos);
    EXPECT_NE(text.find("\"days\": [\n        0,\n        1,\n        6\n      ]"), std::string::npos);
}

TEST(Settings, InvalidFilesGiveDefaultsAndAreKeptAside)
{
    // Each text fails for its own reason. These include extra bytes before the object, trailing
    // text, a top level that is not an object, null where a boolean belongs, and dinoSeenLevel
    // outside 0..255 or not whole. Others are the old and new level keys together, a repeated key,
    // a schedule without enabled, and a custom app without exe. The rest are a day above a byte, a
    // positional array one value too long, null for an array, a number for a string, and a
    // malformed byte sequence inside a string.
    const char* invalid[] = {
        "\xEF\xBB\xBF{}",
        "{} x",
        "\"text\"",
        "42",
        "{\"notifications\":null}",
        "{\"dinoSeenLevel\":256}",
        "{\"dinoSeenLevel\":-1}",
        "{\"dinoSeenLevel\":1.5}",
        "{\"dinoSeenLevel\":1,\"dinoSeenStage\":2}",
        "{\"language\":\"en\",\"language\":\"tr\"}",
        "{\"schedules\":[{\"id\":\"s\",\"name\":\"n\",\"days\":[],\"start\":\"a\",\"end\":\"b\",\"profileId\":\"p\"}]}",
        "{\"profiles\":[{\"customApps\":[{\"id\":\"a\",\"name\":\"b\"}]}]}",
        "{\"schedules\":[{\"id\":\"s\",\"name\":\"n\",\"days\":[7,256],\"start\":\"a\",\"end\":\"b\",\"profileId\":"
        "\"p\",\"enabled\":true}]}",
        "[[],\"default\",false,false,true,\"tr\",\"system\",\"\",[],false,\"Dino\",0,true,\"background\",false,1]",
        "{\"profiles\":null}",
        "{\"theme\":1}",
        "{\"s\":\"\xC3\x28\"}",
    };
    for (const char* text : invalid) {
        TempDir dir;
        write_text(dir / "settings.json", text);
        // Streaming the text into the expectation names the failing case in the test output.
        EXPECT_EQ(Settings::load(dir / "settings.json"), Settings::defaults()) << text;
        EXPECT_EQ(read_text(dir / "settings.json.broken"), text);
    }
}

TEST(Settings, ValidOddities)
{
    // The check functions are plain function pointers, which works because none of the lambdas
    // capture anything.
    struct Case {
        const char* text;
        void (*check)(const Settings&);
    } cases[] = {
        {"{}", [](const Settings& s) { EXPECT_EQ(s, Settings::defaults()); }},
        {" {\"profiles\":[]} \n\n ", [](const Settings& s) { EXPECT_EQ(s.profiles, Settings::defaults().profiles); }},
        {"{\"profiles\":[{\"id\":\"a\"},{\"id\":\"b\"}],\"activeProfile\":\"c\"}",
         [](const Settings& s) { EXPECT_EQ(s.activeProfile, "a"); }},
        {"{\"dinoSeenStage\":3}",
         [](const Settings& s) {
             // A file holding only the older dinoSeenStage key has its value moved to
             // dinoSeenLevel, and only the new key is written back.
             EXPECT_EQ(s.dinoSeenLevel, 3);
             EXPECT_EQ(s.to_text().find("dinoSeenStage"), std::string::npos);
             EXPECT_NE(s.to_text().find("\"dinoSeenLevel\": 3"), std::string::npos);
         }},
        {"{\"profiles\":[{}]}",
         [](const Settings& s) {
             // One empty profile object loads as a default-constructed Profile, and the active id
             // falls back to that profile's empty id.
             ASSERT_EQ(s.profiles.size(), 1u);
             EXPECT_EQ(s.profiles[0], Profile{});
             EXPECT_EQ(s.activeProfile, "");
         }},
        {"{\"profiles\":[{\"id\":\"p\",\"customApps\":[{\"id\":\"a\",\"name\":\"b\",\"exe\":\"c.exe\"}]}]}",
         [](const Settings& s) {
             // An app missing both pathContains and path keeps them empty and writes them back as
             // null.
             const CustomApp& app = s.profiles[0].customApps[0];
             EXPECT_FALSE(app.pathContains);
             EXPECT_FALSE(app.path);
             EXPECT_NE(s.to_text().find("\"path\": null"), std::string::npos);
         }},
        {"{\"x\":{\"y\":[1,2]},\"schedules\":[{\"id\":\"s\",\"name\":\"n\",\"days\":[9],\"start\":\"99:99\","
         "\"end\":\"\",\"profileId\":\"none\",\"enabled\":true,\"extra\":null}]}",
         [](const Settings& s) {
             // Unknown keys are ignored at any depth. Day 9, a time of 99:99 and an unknown
             // profileId are all accepted, because only the byte range of days is enforced.
             ASSERT_EQ(s.schedules.size(), 1u);
             EXPECT_EQ(s.schedules[0].days, std::vector<std::uint8_t>{9});
         }},
        {"[[[\"p\",\"Pe\",[],[[\"a\",\"b\",\"c.exe\"]],[],[\"x.com\"]]],\"p\",true]",
         [](const Settings& s) {
             // A positional array may be shorter than the field list; the fields it does not reach
             // keep their defaults, so notifications stays true.
             EXPECT_EQ(s.profiles[0].name, "Pe");
             EXPECT_EQ(s.profiles[0].customApps[0].exe, "c.exe");
             EXPECT_EQ(s.profiles[0].customSites, std::vector<std::string>{"x.com"});
             EXPECT_TRUE(s.launchAtStartup);
             EXPECT_TRUE(s.notifications);
         }},
        {"{\"language\":\"EN\",\"theme\":\"neon\"}", [](const Settings& s) { EXPECT_EQ(s.language, "EN"); }},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_text(dir / "settings.json", c.text);
        SCOPED_TRACE(c.text);
        c.check(Settings::load(dir / "settings.json"));
        // No valid case may set its file aside.
        EXPECT_FALSE(std::filesystem::exists(dir / "settings.json.broken"));
    }
}

TEST(Settings, MissingFileGivesDefaultsWithoutWriting)
{
    TempDir dir;
    EXPECT_EQ(Settings::load(dir / "settings.json"), Settings::defaults());
    // A missing file yields the defaults, and loading creates nothing, so the folder stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(Settings, ActiveProfileFallsBackToTheFirst)
{
    Settings s = full_settings();
    EXPECT_EQ(s.active_profile().name, "İş \"odak\"");
    // An id that matches no profile makes active_profile return profiles[0], the default one.
    s.activeProfile = "gone";
    EXPECT_EQ(s.active_profile().id, "default");
}

} // namespace
} // namespace vx
