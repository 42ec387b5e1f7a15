/*
 * Tests the virtual pet. It covers level, stage and progress from total focus time, mood from the
 * time since the last session ended and from a running session, and the view's JSON. It also
 * covers name validation in Turkish and English, capping of the acknowledged level, and what
 * announce_pet_progress emits for a level change. Views come from make_dino_view with total focus,
 * last end time, session, name and current time, in that order. Tests that change the language set
 * Turkish back before they end.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/pet_progress.h"
#include "core/settings.h"
#include "core_with.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;

constexpr std::uint64_t kDayMs = 86'400'000;

TEST(PetLevel, BoundariesAndProgress)
{
    struct Case {
        std::uint64_t total_ms;
        std::uint32_t level;
        const char* stage;
        double progress;
        std::optional<std::uint64_t> next;
    };
    // Progress uses whole minutes, so 1,499,999 ms counts as 24 min and gives 24 / 25 = 0.96. The
    // cases put level 1 at 25 min, 2 at 90, 3 at 180, 11 at 2800 and 12, the last, at 3600. In
    // between, progress is (minutes − level start) / span; for example, 89 min in level 1 gives 64
    // / 65. The top level has progress 1 and no next level.
    const Case cases[] = {
        {0, 0, "egg", 0.0, 25},
        {1'499'999, 0, "egg", 0.96, 25},
        {1'500'000, 1, "hatchling", 0.0, 90},
        {5'399'999, 1, "hatchling", 64.0 / 65.0, 90},
        {5'400'000, 2, "hatchling", 0.0, 180},
        {240 * 60'000, 3, "hatchling", 0.5, 300},
        {215'999'999, 11, "hatchling", 799.0 / 800.0, 3600},
        {216'000'000, 12, "hatchling", 1.0, std::nullopt},
        {999'000'000'000, 12, "hatchling", 1.0, std::nullopt},
    };
    for (const Case& c : cases) {
        DinoView v = make_dino_view(c.total_ms, 0, SessionInfo{}, "Dino", 0);
        EXPECT_EQ(level_for_focus(c.total_ms), c.level) << c.total_ms;
        EXPECT_EQ(v.level, c.level) << c.total_ms;
        EXPECT_EQ(v.stage, c.stage) << c.total_ms;
        EXPECT_EQ(v.stageIndex, c.level == 0 ? 0 : 1) << c.total_ms;
        EXPECT_DOUBLE_EQ(v.progress, c.progress) << c.total_ms;
        EXPECT_EQ(v.nextLevelMin, c.next) << c.total_ms;
        // Total minutes are truncated: 1,499,999 ms shows as 24.
        EXPECT_EQ(v.totalFocusMin, c.total_ms / 60'000);
    }
}

TEST(PetMood, DaysAwayAndSession)
{
    const std::uint64_t now = 100 * kDayMs;
    SessionInfo none;
    SessionInfo focus{.running = true, .kind = "pomodoro", .phase = "focus"};
    SessionInfo pause{.running = true, .kind = "pomodoro", .phase = "break"};
    SessionInfo ended{.running = false, .kind = "quick", .phase = "focus"};
    struct Case {
        std::uint64_t last_end;
        const SessionInfo* session;
        const char* mood;
        std::uint64_t days_away;
    };
    // Days away are whole days since the last end: under 2 is happy, 2 and 3 are sleepy, 4 or more
    // is sad. A last end of 0 counts as none and gives 0 days. A running session sets the mood
    // from its phase, focus or break, whatever the days; a stopped one does not.
    const Case cases[] = {
        {0, &none, "happy", 0},
        {now - 2 * kDayMs + 1, &none, "happy", 1},
        {now - 2 * kDayMs, &none, "sleepy", 2},
        {now - 4 * kDayMs + 1, &none, "sleepy", 3},
        {now - 4 * kDayMs, &none, "sad", 4},
        {now - 30 * kDayMs, &ended, "sad", 30},
        {now - 30 * kDayMs, &pause, "relaxed", 30},
        {now - 30 * kDayMs, &focus, "focused", 30},
        {now + 5 * kDayMs, &none, "happy", 0}, // clock set back before the last end
    };
    for (const Case& c : cases) {
        DinoView v = make_dino_view(0, c.last_end, *c.session, "Dino", now);
        EXPECT_EQ(v.mood, c.mood) << c.last_end;
        EXPECT_EQ(v.daysAway, c.days_away) << c.last_end;
    }
}

TEST(PetView, JsonKeysInOrder)
{
    // The maximum level, where progress prints as 1.0 and nextLevelMin as null.
    DinoView v = make_dino_view(216'000'000, 0, SessionInfo{}, "Pıtırcık", 0);
    EXPECT_EQ(dump_compact(to_json(v)),
              R"({"stage":"hatchling","stageIndex":1,"level":12,"maxLevel":12,"totalFocusMin":3600,"progress":1.0,)"
              R"("nextLevelMin":null,"mood":"happy","name":"Pıtırcık","daysAway":0})");
}

TEST(DinoName, TrimsAndCountsCharacters)
{
    struct Case {
        std::string input;
        std::optional<std::string> stored;
    };
    // Leading and trailing ASCII and Unicode spaces are trimmed, and the 1–20 limit counts
    // characters, not bytes.
    const Case cases[] = {
        {"  Yirmi karakterli ad \t", "Yirmi karakterli ad"},
        {"\u00A0" + std::string(20, 'x') + "\u3000", std::string(20, 'x')},
        {"şşşşşşşşşşğğğğğğğğğğ", "şşşşşşşşşşğğğğğğğğğğ"}, // 20 characters, 40 bytes
        {"şşşşşşşşşşğğğğğğğğğğx", std::nullopt},
        {"    ", std::nullopt},
        {"", std::nullopt},
    };
    for (const char* lang : {"tr", "en"}) {
        for (const Case& c : cases) {
            // A fresh fixture per case, so a name stored by one case cannot hide a rejection in
            // the next, which must leave the default name.
            CoreFixture f;
            set_language_from(lang);
            auto result = set_dino_name(*f.core, c.input);
            std::string name = f.core->settings.copy().dinoName;
            if (c.stored) {
                EXPECT_TRUE(result) << c.input;
                EXPECT_EQ(name, *c.stored);
                EXPECT_EQ(Settings::load(f.core->settings_path).dinoName, *c.stored);
            } else {
                ASSERT_FALSE(result) << c.input;
                EXPECT_EQ(result.error(),
                          std::string(lang) == "en" ? "The name must be 1 to 20 characters"
                                                    : "Ad 1 ile 20 karakter arasında olmalı");
                EXPECT_EQ(name, "Dino");
            }
        }
    }
    set_language_from("tr");
}

TEST(DinoLevelAck, CapsAtTwelve)
{
    CoreFixture f;
    // One fixture serves all pairs, so each call overwrites the stored level. Values above 12 are
    // stored as 12, and a lower value after a higher one is stored as given.
    for (auto [given, stored] : {std::pair<int, int>{3, 3}, {12, 12}, {200, 12}, {0, 0}}) {
        ack_dino_level(*f.core, static_cast<std::uint8_t>(given));
        EXPECT_EQ(f.core->settings.copy().dinoSeenLevel, stored);
        EXPECT_EQ(Settings::load(f.core->settings_path).dinoSeenLevel, stored);
    }
}

TEST(PetAnnouncement, EventsSyncAndNotification)
{
    struct Case {
        RecordOutcome outcome;
        std::vector<std::string> events; // name + payload
        int syncs;
        std::vector<std::string> titles;
    };
    // No outcome emits nothing. Any level change emits celebrate and pet-changed and spawns one
    // sync. An unchanged level stops there. A rise from level 0 adds a hatched event and
    // notification, and a later rise adds a level-up event and notification carrying the new
    // level.
    const Case cases[] = {
        {std::nullopt, {}, 0, {}},
        {LevelChange{1, 1}, {R"(dino-event {"kind":"celebrate"})", "pet-changed null"}, 1, {}},
        {LevelChange{0, 2},
         {R"(dino-event {"kind":"celebrate"})", "pet-changed null", R"(dino-event {"kind":"hatched","level":2})"},
         1,
         {"Yumurta çatladı"}},
        {LevelChange{2, 5},
         {R"(dino-event {"kind":"celebrate"})", "pet-changed null", R"(dino-event {"kind":"levelup","level":5})"},
         1,
         {"Rex Seviye 5 oldu"}},
    };
    for (const Case& c : cases) {
        CoreFixture f;
        f.core->settings.with([](Settings& s) { s.dinoName = "Rex"; });
        int syncs = 0;
        // Services are rebuilt after the name is set; the level-up title shows the name is kept.
        test::rebuild_core(f, [&](Services& s) { s.spawn_sync = [&](Core&) { ++syncs; }; });
        announce_pet_progress(*f.core, c.outcome);
        std::vector<std::string> events;
        for (const auto& e : f.events.events())
            events.push_back(e.name + " " + e.payload);
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(syncs, c.syncs);
        std::vector<std::string> titles;
        for (const auto& n : f.notifier.shown())
            titles.push_back(n.first);
        EXPECT_EQ(titles, c.titles);
    }
}

TEST(PetAnnouncement, HatchTextsInEnglish)
{
    CoreFixture f;
    set_language_from("en");
    // 0 → 1 gives the hatch texts and 1 → 2 the level-up texts, both with the default name.
    announce_pet_progress(*f.core, LevelChange{0, 1});
    announce_pet_progress(*f.core, LevelChange{1, 2});
    set_language_from("tr");
    auto shown = f.notifier.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0],
              (std::pair<std::string, std::string>{"The egg hatched",
                                                   "Dino is born. Keep focusing to level up and unlock new items."}));
    EXPECT_EQ(shown[1],
              (std::pair<std::string, std::string>{"Dino reached Level 2",
                                                   "You may have unlocked new items in the wardrobe."}));
}

} // namespace
} // namespace vx
