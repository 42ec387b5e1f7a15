/*
 * Tests the profile and schedule commands against a DesktopFixture built from given Settings. Each
 * case checks three things: the error text from error_of, whether the settings file was written,
 * and the profiles or schedules left afterwards. forget_file clears the fixture's write flag, so
 * file_written reports only what the command under test did. The tests build their settings in
 * English so the expected messages are English, and TearDown sets the language back to "tr" so one
 * test's language does not carry into the next.
 */
#include <gtest/gtest.h>

#include "core/command_fixture.h"
#include "core/profiles.h"

namespace vx {
namespace {

using test::DesktopFixture;
using test::error_of;
using test::two_profiles;

// Returns a copy with the language set to "en", so every error the commands return matches the
// English strings expected below.
Settings english(Settings s)
{
    s.language = "en";
    return s;
}

class ProfilesTest : public ::testing::Test {
protected:
    void TearDown() override { set_language_from("tr"); }
};

TEST_F(ProfilesTest, CreateAndRename)
{
    DesktopFixture f(english(Settings::defaults()));
    // Clears the write flag so the check after the rejected create shows that a refusal writes
    // nothing.
    f.forget_file();
    // The name holds only a space, a tab and an ideographic space (U+3000). Trimming therefore
    // covers Unicode whitespace as well as ASCII, and the name counts as empty.
    EXPECT_EQ(error_of(create_profile(*f.core, " \t\u3000")), "Profile name can't be empty");
    EXPECT_FALSE(f.file_written());

    // Surrounding spaces are trimmed, so "  Work  " is stored as "Work".
    ASSERT_TRUE(create_profile(*f.core, "  Work  "));
    auto s = f.settings();
    ASSERT_EQ(s.profiles.size(), 2u);
    EXPECT_EQ(s.profiles[1].name, "Work");
    // A 36-character id with '4' at index 14 is the version digit of a UUID in its 8-4-4-4-12
    // layout, so each new profile gets a random version-4 UUID.
    EXPECT_EQ(s.profiles[1].id.size(), 36u);
    EXPECT_EQ(s.profiles[1].id[14], '4');
    // Creating a profile does not switch to it; "default" stays active.
    EXPECT_EQ(s.activeProfile, "default");
    // Duplicate names are accepted, and each duplicate still gets its own fresh id.
    ASSERT_TRUE(create_profile(*f.core, "Work"));
    EXPECT_NE(f.settings().profiles[2].id, s.profiles[1].id);

    EXPECT_EQ(error_of(rename_profile(*f.core, s.profiles[1].id, "  ")), "Profile name can't be empty");
    f.forget_file();
    Settings before = f.settings();
    // An unknown id is not an error: nothing changes, yet the file is still written.
    ASSERT_TRUE(rename_profile(*f.core, "no-such-id", "Other"));
    EXPECT_EQ(f.settings(), before);
    EXPECT_TRUE(f.file_written());
    ASSERT_TRUE(rename_profile(*f.core, s.profiles[1].id, " Deep work "));
    EXPECT_EQ(f.settings().profiles[1].name, "Deep work");
}

TEST_F(ProfilesTest, DeleteProfile)
{
    // One row per delete attempt: the starting settings, the id to delete, the expected error (""
    // for success), and the profile and schedule ids expected afterwards, in order.
    struct Case {
        const char* what;
        Settings settings;
        const char* id;
        const char* error;
        std::vector<std::string> profiles_after;
        std::vector<std::string> schedules_after;
    };
    // A single profile plus a rule that points at the unknown id "gone", so the last-profile check
    // can be shown to run before any id lookup.
    Settings one = Settings::defaults();
    one.schedules
        = {Schedule{.id = "r", .name = "R", .days = {0}, .start = "09:00", .end = "10:00", .profileId = "gone"}};
    Settings two = two_profiles();
    // A third profile keeps more than one profile left after "p2" is deleted. Rule r4 points at no
    // profile at all.
    two.profiles.push_back(Profile{.id = "p3", .name = "Three"});
    two.schedules = {
        Schedule{.id = "r1", .name = "R1", .days = {0}, .start = "09:00", .end = "10:00", .profileId = "p2"},
        Schedule{.id = "r2", .name = "R2", .days = {1}, .start = "09:00", .end = "10:00", .profileId = "default"},
        Schedule{.id = "r3", .name = "R3", .days = {2}, .start = "09:00", .end = "10:00", .profileId = "p2"},
        Schedule{.id = "r4", .name = "R4", .days = {3}, .start = "09:00", .end = "10:00", .profileId = "gone"},
    };
    // clang-format off
    const Case cases[] = {
        {"last profile, even for an unknown id", one, "gone", "The last profile can't be deleted", {"default"}, {"r"}},
        {"last profile, its own id", one, "default", "The last profile can't be deleted", {"default"}, {"r"}},
        {"the active one", two, "default", "The active profile can't be deleted; switch to another one first",
         {"default", "p2", "p3"}, {"r1", "r2", "r3", "r4"}},
        {"another one, with its rules", two, "p2", "", {"default", "p3"}, {"r2", "r4"}},
        {"unknown id still drops its rules", two, "gone", "", {"default", "p2", "p3"}, {"r1", "r2", "r3"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        DesktopFixture f(english(c.settings));
        f.forget_file();
        EXPECT_EQ(error_of(delete_profile(*f.core, c.id)), c.error) << c.what;
        // The file is written exactly when the delete succeeds, so an expected "" error means a
        // write is expected.
        EXPECT_EQ(f.file_written(), std::string(c.error).empty()) << c.what;
        std::vector<std::string> profiles, schedules;
        // Ids are collected in order, so the comparisons also check that deletion keeps the order
        // of the remaining entries.
        for (const Profile& p : f.settings().profiles)
            profiles.push_back(p.id);
        for (const Schedule& r : f.settings().schedules)
            schedules.push_back(r.id);
        EXPECT_EQ(profiles, c.profiles_after) << c.what;
        EXPECT_EQ(schedules, c.schedules_after) << c.what;
    }
}

TEST_F(ProfilesTest, SetActiveProfile)
{
    Settings s = english(two_profiles());
    // Gives p2 one custom app so the switch can be seen in the watcher's rules.
    s.profiles[1].customApps = {{"x", "X", "x.exe", std::nullopt, std::nullopt}};
    DesktopFixture f(s);

    // Any running session refuses it, break and strict mode off included.
    f.set_session(true, "break");
    EXPECT_EQ(error_of(set_active_profile(*f.core, "p2")), "The profile can't be changed during a session");
    f.set_session(false, "");
    // Profile ids are matched case-sensitively: "P2" is not "p2", and the failed switch leaves
    // "default" active.
    EXPECT_EQ(error_of(set_active_profile(*f.core, "P2")), "Profile not found");
    EXPECT_EQ(f.settings().activeProfile, "default");

    ASSERT_TRUE(set_active_profile(*f.core, "p2"));
    EXPECT_EQ(f.settings().activeProfile, "p2");
    // Switching rebuilds the watcher's rules from the new profile's custom apps.
    EXPECT_EQ(f.watch->copy().rules, (std::vector<WatchRule>{{"x", "X", "x.exe", std::nullopt}}));
    // Reloading from disk shows the switch is persisted, not just held in memory.
    EXPECT_EQ(Settings::load(f.core->settings_path).activeProfile, "p2");
}

TEST_F(ProfilesTest, AddScheduleChecksInOrder)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> days;
        const char* start;
        const char* end;
        const char* profile;
        const char* error;
        // Left as "" in the error rows, where no rule is stored.
        const char* stored_name = "";
    };
    // The success rows pin down the parsing. "9:5" is a valid start, so single-digit hours and
    // minutes are allowed. A blank name becomes "start - end" built from the raw strings, which
    // gives " +8:00  - 08:01". Days are stored as given, so {2, 0, 2} keeps its duplicate and its
    // order. Ranges that wrap past midnight, such as 22:00 to 06:00, are accepted.
    const Case cases[] = {
        {"Sabah", {0}, "9:5", "17:00", "default", "", "Sabah"},
        {"", {2, 0, 2}, "22:00", "06:00", "default", "", "22:00 - 06:00"},
        {"  ", {6}, " +8:00 ", "08:01", "p2", "", " +8:00  - 08:01"},
        {"  Late  ", {3}, "23:59", "00:00", "default", "", "Late"},
        {"x", {0}, "24:00", "10:00", "default", "Time format must be HH:MM"},
        {"x", {0}, "10:00", "12:60", "default", "Time format must be HH:MM"},
        {"x", {0}, "12", "13:00", "default", "Time format must be HH:MM"},
        {"x", {0}, "12:00:00", "13:00", "default", "Time format must be HH:MM"},
        {"x", {0}, "-1:00", "13:00", "default", "Time format must be HH:MM"},
        {"x", {0}, "08:00", "8:00", "default", "Start and end time can't be the same"},
        {"x", {7}, "08:00", "09:00", "default", "Pick at least one day"},
        {"x", {}, "08:00", "09:00", "default", "Pick at least one day"},
        {"x", {1, 255}, "08:00", "09:00", "default", "Pick at least one day"},
        {"x", {1}, "08:00", "09:00", "nope", "Profile not found"},
        // The first failing check wins.
        {"x", {}, "bad", "09:00", "nope", "Time format must be HH:MM"},
        {"x", {}, "09:00", "9:00", "nope", "Start and end time can't be the same"},
        {"x", {9}, "09:00", "10:00", "nope", "Pick at least one day"},
    };
    for (const Case& c : cases) {
        // A fresh fixture per case, so an empty schedule list after an error proves nothing was
        // added.
        DesktopFixture f(english(two_profiles()));
        f.forget_file();
        auto result = add_schedule(*f.core, c.name, c.days, c.start, c.end, c.profile);
        std::string want_error = c.error;
        EXPECT_EQ(error_of(result), want_error) << c.start << " " << c.end;
        auto rules = f.settings().schedules;
        EXPECT_EQ(f.file_written(), want_error.empty());
        if (!want_error.empty()) {
            EXPECT_TRUE(rules.empty());
            continue;
        }
        ASSERT_EQ(rules.size(), 1u);
        EXPECT_EQ(rules[0].name, c.stored_name);
        EXPECT_EQ(rules[0].days, c.days);
        // The start and end strings are stored exactly as passed, including "9:5" and " +8:00 ",
        // not normalised.
        EXPECT_EQ(rules[0].start, c.start);
        EXPECT_EQ(rules[0].end, c.end);
        EXPECT_EQ(rules[0].profileId, c.profile);
        // A new rule is always stored enabled.
        EXPECT_TRUE(rules[0].enabled);
        EXPECT_EQ(rules[0].id.size(), 36u);
    }
}

TEST_F(ProfilesTest, StrictModeMatrixForScheduleRules)
{
    struct Case {
        bool strict;
        bool running;
        const char* phase;
        // True when turning a rule off and removing a rule are both refused. Turning one on is
        // never refused.
        bool refused; // remove and switch-off
    };
    // Only strict mode with a running focus session refuses. A break, an idle app, or strict mode
    // off all allow it. The last row shows that the phase alone is not enough: running must also
    // be set.
    const Case cases[] = {
        {true, true, "focus", true},   {true, true, "break", false},  {true, false, "", false},
        {false, true, "focus", false}, {false, true, "break", false}, {false, false, "", false},
        {true, false, "focus", false}, // a finished session keeps its phase
    };
    for (const Case& c : cases) {
        Settings s = english(Settings::defaults());
        s.strictMode = c.strict;
        s.schedules = {Schedule{.id = "r1",
                                .name = "R1",
                                .days = {0},
                                .start = "09:00",
                                .end = "10:00",
                                .profileId = "default",
                                .enabled = true},
                       Schedule{.id = "r2",
                                .name = "R2",
                                .days = {0},
                                .start = "11:00",
                                .end = "12:00",
                                .profileId = "default",
                                .enabled = false}};
        DesktopFixture f(s);
        f.set_session(c.running, c.phase);
        // The order matters: r2 is switched on before the attempt to remove it. A refused removal
        // therefore leaves both rules enabled, and an allowed one leaves only r1, now disabled.
        auto off = set_schedule_enabled(*f.core, "r1", false);
        auto on = set_schedule_enabled(*f.core, "r2", true);
        auto removed = remove_schedule(*f.core, "r2");
        std::string where = std::string(c.strict ? "strict " : "") + (c.running ? "running " : "") + c.phase;
        EXPECT_TRUE(on) << where;
        if (c.refused) {
            EXPECT_EQ(error_of(off), "Strict mode: schedule rules can't be turned off during a session") << where;
            EXPECT_EQ(error_of(removed), "Strict mode: schedule rules can't be deleted during a session") << where;
            auto rules = f.settings().schedules;
            ASSERT_EQ(rules.size(), 2u);
            EXPECT_TRUE(rules[0].enabled);
            EXPECT_TRUE(rules[1].enabled);
        } else {
            EXPECT_TRUE(off) << where;
            EXPECT_TRUE(removed) << where;
            auto rules = f.settings().schedules;
            ASSERT_EQ(rules.size(), 1u);
            EXPECT_FALSE(rules[0].enabled);
        }
    }
}

TEST_F(ProfilesTest, UnknownScheduleIdsChangeNothingButSave)
{
    Settings s = Settings::defaults();
    s.schedules
        = {Schedule{.id = "r1", .name = "R1", .days = {0}, .start = "09:00", .end = "10:00", .profileId = "default"}};
    DesktopFixture f(s);
    f.forget_file();
    // "R1" is the rule's name, not its id. Ids are matched exactly, so nothing is removed, but the
    // file is still written.
    ASSERT_TRUE(remove_schedule(*f.core, "R1"));
    EXPECT_TRUE(f.file_written());
    f.forget_file();
    ASSERT_TRUE(set_schedule_enabled(*f.core, "nope", false));
    EXPECT_TRUE(f.file_written());
    EXPECT_EQ(f.settings().schedules, s.schedules);
}

} // namespace
} // namespace vx
