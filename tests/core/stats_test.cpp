/*
 * Tests Stats: its compact file format with fixed key order, what the parser accepts and rejects,
 * and the caps on list sizes. It also covers the plausibility filter in record_block and how its
 * disk writes are paced by StatsPace::kGapMs across engine ticks and quitting. Finally it checks
 * build_stats_view: a seven-day window of local dates, the totals and the top-blocked ranking.
 * Local time comes from FakeClock's minute offset or from a clock whose offset changes at a
 * daylight-saving switch.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/core.h"
#include "core/engine.h"
#include "core/quit.h"
#include "core/stats.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::CoreFixture;
using test::FakeClock;
using test::read_text;
using test::TempDir;
using test::utc_ms;
using test::write_text;

TEST(StatsFile, SaveWritesCompactKeysInOrderAndLoadsBack)
{
    TempDir dir;
    Stats s;
    // A non-ASCII name is written as raw text, not escaped.
    s.events.push_back({5, "site", "ünï.example"});
    s.sessions.push_back({1, 2, 3, "quick", 4, true});
    s.total_focus_ms = 99;
    s.last_session_end_ms = 7;
    s.save(dir / "stats.json");
    EXPECT_EQ(read_text(dir / "stats.json"),
              R"({"events":[{"ts_ms":5,"kind":"site","name":"ünï.example"}],)"
              R"("sessions":[{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":"quick","blocks":4,"completed":true}],)"
              R"("total_focus_ms":99,"last_session_end_ms":7})");
    EXPECT_EQ(Stats::load(dir / "stats.json"), s);
    // A successful save leaves no stats.json.tmp behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "stats.json.tmp"));
}

TEST(StatsFile, ReaderCases)
{
    struct Case {
        const char* text;
        bool valid;
        std::uint64_t total;
        std::uint64_t last_end;
    };
    // Worked derivation for the first case: the total is 10 + 20 = 30, and the last end is the
    // largest end, 50, not the end of the last session listed (40). Among the rejects, 4294967296
    // is 2^32, one more than fits in blocks.
    const Case cases[] = {
        // Totals derive from the sessions when absent or zero; a non-zero total stays.
        {R"({"events":[],"sessions":[{"start_ms":1,"end_ms":50,"focus_ms":10,"kind":"quick"},)"
         R"({"start_ms":1,"end_ms":40,"focus_ms":20,"kind":"quick"}]})",
         true, 30, 50},
        {R"({"events":[],"sessions":[{"start_ms":1,"end_ms":50,"focus_ms":10,"kind":"quick"}],"total_focus_ms":0,"last_session_end_ms":0})",
         true, 10, 50},
        {R"({"events":[],"sessions":[{"start_ms":1,"end_ms":50,"focus_ms":10,"kind":"quick"}],"total_focus_ms":5000})",
         true, 5000, 50},
        {R"({"events":[],"sessions":[]})", true, 0, 0},
        {R"( {"events":[],"sessions":[],"extra":1} )", true, 0, 0},
        // Arrays by position, a session array stopping after four values.
        {R"([[[3,"app","x"]],[[1,2,7,"pomodoro"]]])", true, 7, 2},
        {R"([[],[],12,34])", true, 12, 34},
        // Anything wrong gives the empty record.
        {R"({"events":[]})", false, 0, 0},
        {R"({"sessions":[]})", false, 0, 0},
        {R"({"events":[],"sessions":[{"start_ms":1,"end_ms":50,"focus_ms":10}]})", false, 0, 0},
        {R"({"events":[{"ts_ms":1,"kind":"app"}],"sessions":[]})", false, 0, 0},
        {R"({"events":[],"sessions":[],"total_focus_ms":-1})", false, 0, 0},
        {R"({"events":[],"sessions":[],"total_focus_ms":1.5})", false, 0, 0},
        {R"({"events":[],"sessions":[],"total_focus_ms":18446744073709551616})", false, 0, 0},
        {R"({"events":[],"sessions":[{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":"quick","blocks":4294967296}]})",
         false, 0, 0},
        {R"({"events":[],"events":[],"sessions":[]})", false, 0, 0},
        {R"({"events":[],"sessions":[]} x)", false, 0, 0},
        {R"([[]])", false, 0, 0},
        {R"([[],[],1,2,3])", false, 0, 0},
        {"\xEF\xBB\xBF{\"events\":[],\"sessions\":[]}", false, 0, 0},
        {"not json", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto parsed = Stats::parse(c.text);
        ASSERT_EQ(parsed.has_value(), c.valid) << c.text;
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->total_focus_ms, c.total) << c.text;
        EXPECT_EQ(parsed->last_session_end_ms, c.last_end) << c.text;
    }
    // When blocks and completed are missing, they default to 0 and false.
    auto defaults = Stats::parse(R"({"events":[],"sessions":[{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":"quick"}]})");
    ASSERT_TRUE(defaults);
    EXPECT_EQ(defaults->sessions[0].blocks, 0u);
    EXPECT_FALSE(defaults->sessions[0].completed);
}

TEST(StatsFile, UnreadableFileIsKeptAsideNotLost)
{
    TempDir dir;
    // A missing file loads as the empty record and is not created.
    EXPECT_EQ(Stats::load(dir / "stats.json"), Stats{});
    EXPECT_FALSE(std::filesystem::exists(dir / "stats.json"));

    // This is valid JSON, but the session has no kind, so the file is rejected and its bytes are
    // copied aside.
    const char* broken
        = R"({"events":[],"sessions":[{"start_ms":1,"end_ms":2,"focus_ms":9000000}],"total_focus_ms":9000000})";
    write_text(dir / "stats.json", broken);
    EXPECT_EQ(Stats::load(dir / "stats.json"), Stats{});
    EXPECT_EQ(read_text(dir / "stats.json.broken"), broken);
}

TEST(StatsCaps, KeepTheNewest)
{
    Stats s;
    // Adding one event past kMaxEvents drops the oldest, so the front's ts_ms moves from 0 to 1;
    // sessions are capped the same way.
    for (std::uint64_t i = 0; i < Stats::kMaxEvents + 1; ++i)
        s.add_event({i, "app", "x"});
    ASSERT_EQ(s.events.size(), Stats::kMaxEvents);
    EXPECT_EQ(s.events.front().ts_ms, 1u);
    for (std::uint64_t i = 0; i < Stats::kMaxSessions + 1; ++i)
        s.add_session({i, i, 1, "quick", 0, false});
    ASSERT_EQ(s.sessions.size(), Stats::kMaxSessions);
    EXPECT_EQ(s.sessions.front().start_ms, 1u);
}

TEST(RecordBlock, RecordsPlausibleNamesOnly)
{
    CoreFixture f;
    f.clock.set(1234);
    // Events take their time from the core's clock. The first report is written at once, the
    // second is held, and the flush one gap later writes both, giving 2 on disk.
    record_block(*f.core, "app", "Steam");
    record_block(*f.core, "site", "youtube.com");
    EXPECT_EQ(f.core->stats.copy().events,
              (std::vector<BlockEvent>{{1234, "app", "Steam"}, {1234, "site", "youtube.com"}}));
    f.clock.set(1234 + StatsPace::kGapMs);
    flush_stats(*f.core, Flush::when_due);
    EXPECT_EQ(Stats::load(f.core->stats_path).events.size(), 2u);

    // The file is removed so that any write caused by a rejected name would show up as a new file.
    std::filesystem::remove(f.core->stats_path);
    struct Case {
        const char* kind;
        std::string name;
    };
    // Rejected names: empty, 254 bytes (one over the 253-byte limit), only spaces, a line break
    // inside, a site with a space, a site without a dot, and a site starting with a NUL byte.
    const Case implausible[] = {
        {"app", ""},
        {"app", std::string(254, 'a')},
        {"app", "   "},
        {"app", "bad\nname"},
        {"site", "a b.com"},
        {"site", "nodot"},
        {"site", std::string("\0x.com", 6)},
    };
    for (const Case& c : implausible) {
        record_block(*f.core, c.kind, c.name);
        EXPECT_EQ(f.core->stats.copy().events.size(), 2u) << c.kind << " " << c.name;
    }
    EXPECT_FALSE(std::filesystem::exists(f.core->stats_path));

    // 253 bytes is the longest name taken.
    const std::string longest = std::string(249, 'a') + ".com";
    // 249 + 4 = 253 bytes, exactly at the limit, so this name is kept.
    record_block(*f.core, "site", longest);
    EXPECT_EQ(f.core->stats.copy().events.back().name, longest);
    // App names may hold spaces and non-ASCII letters.
    EXPECT_TRUE(plausible_block_name("app", "Oyun Başlatıcı 2"));
}

TEST(RecordBlock, ABurstIsWrittenAFewTimesASecondAndNothingIsLost)
{
    CoreFixture f;
    auto on_disk = [&] { return Stats::load(f.core->stats_path).events.size(); };
    auto report = [&] { record_block(*f.core, "site", "a.com"); };
    const std::uint64_t t = 1'700'000'000'000;
    f.clock.set(t);
    // After a quiet period, the first report goes straight to disk. The 3000 that follow are held
    // until kGapMs has passed since that write.
    report();
    EXPECT_EQ(on_disk(), 1u) << "a single report is written at once";

    for (int i = 0; i < 3000; ++i)
        report();
    EXPECT_EQ(on_disk(), 1u) << "the burst waits for the gap";
    f.clock.set(t + StatsPace::kGapMs - 1);
    // One millisecond short of the gap, a tick writes nothing. At exactly the gap, the tick writes
    // all 1 + 3000 = 3001 events.
    focus_engine_tick(*f.core, 1);
    EXPECT_EQ(on_disk(), 1u);
    f.clock.set(t + StatsPace::kGapMs);
    focus_engine_tick(*f.core, 2);
    EXPECT_EQ(on_disk(), 3001u) << "the engine's next tick writes it";

    report();
    EXPECT_EQ(on_disk(), 3001u);
    ASSERT_EQ(quit_from_tray(*f.core, nullptr), QuitOutcome::quit);
    EXPECT_EQ(on_disk(), 3002u) << "quitting writes what is held back";

    // After a quiet gap the next report goes to the disk at once again.
    f.clock.set(t + 10 * StatsPace::kGapMs);
    report();
    EXPECT_EQ(on_disk(), 3003u);
}

TEST(StatsView, SevenLocalDatesAndTotals)
{
    // Local time is UTC+3; now is 2026-03-10 10:00 local.
    FakeClock clock(utc_ms(2026, 3, 10, 7), 180);
    std::uint64_t now = clock.now_ms();
    Stats s;
    s.total_focus_ms = 1'000'000;
    // Converts a local wall time to UTC by subtracting the three-hour offset (180 minutes).
    auto local = [](int d, int h, int m) { return utc_ms(2026, 3, d, h, m) - 180 * 60'000; };
    s.sessions = {
        {0, local(4, 23, 59), 100, "quick", 0, false}, // six days ago, last minute: first entry
        {0, local(3, 23, 59), 200, "quick", 0, false}, // seven days ago: no entry
        {0, local(10, 0, 1), 300, "quick", 0, false},  // today
        {0, local(10, 0, 2), 400, "quick", 0, false},
    };
    s.events = {
        {local(2, 12, 0), "app", "Steam"}, // eight days ago: counts only in the totals
        {local(10, 9, 0), "site", "x.com"},
        {local(9, 9, 0), "site", "x.com"},
    };
    // Days run oldest first. Mar 4 holds 100, Mar 3 falls outside the window, and today holds 300
    // + 400 = 700, so the week is 800. The total comes from total_focus_ms, not from summing
    // sessions. sessionsTotal counts all 4 sessions, and blocksTotal counts the eight-day-old
    // event as well.
    StatsView v = build_stats_view(s, now, clock);
    ASSERT_EQ(v.days.size(), 7u);
    EXPECT_EQ(v.days.front(), (DayStat{"2026-03-04", 100, 0}));
    EXPECT_EQ(v.days[5], (DayStat{"2026-03-09", 0, 1}));
    EXPECT_EQ(v.days.back(), (DayStat{"2026-03-10", 700, 1}));
    EXPECT_EQ(v.todayFocusMs, 700u);
    EXPECT_EQ(v.weekFocusMs, 800u);
    EXPECT_EQ(v.totalFocusMs, 1'000'000u);
    EXPECT_EQ(v.sessionsTotal, 4u);
    EXPECT_EQ(v.blocksToday, 1u);
    EXPECT_EQ(v.blocksTotal, 3u);
    EXPECT_EQ(v.topBlocked, (std::vector<TopBlockedEntry>{{"x.com", "site", 2}, {"Steam", "app", 1}}));
    // The serialized view starts with the totals in this order, and the days array follows them.
    EXPECT_EQ(
        dump_compact(to_json(v)).substr(0, 120),
        R"({"todayFocusMs":700,"weekFocusMs":800,"totalFocusMs":1000000,"sessionsTotal":4,"blocksToday":1,"blocksTotal":3,"days":[{)");
}

TEST(StatsView, EmptyStatisticsStillHaveSevenDays)
{
    FakeClock clock(utc_ms(2024, 3, 1, 12));
    // Noon on 2024-03-01 gives a window from Feb 24 to Mar 1, which must include Feb 29 of the
    // leap year.
    StatsView v = build_stats_view(Stats{}, clock.now_ms(), clock);
    ASSERT_EQ(v.days.size(), 7u);
    // Across the end of a leap February, by calendar.
    EXPECT_EQ(v.days.front().date, "2024-02-24");
    EXPECT_EQ(v.days[5].date, "2024-02-29");
    for (const DayStat& d : v.days) {
        EXPECT_EQ(d.focusMs, 0u);
        EXPECT_EQ(d.blocks, 0u);
    }
    // An empty ranking is still written, as an empty array at the end.
    EXPECT_EQ(dump_compact(to_json(v)).substr(dump_compact(to_json(v)).size() - 16), R"("topBlocked":[]})");
}

// Central European time: UTC+1, and UTC+2 from 2026-03-29 01:00 UTC on.
class SpringForwardClock final : public Clock {
public:
    explicit SpringForwardClock(std::uint64_t now) : now_(now) { }
    std::uint64_t now_ms() const override { return now_; }
    // Picks offset 60 before the switch instant and 120 from it on, then lets FakeClock do the
    // conversion with that offset.
    LocalTime local_time(std::uint64_t ms) const override
    {
        int offset = ms < utc_ms(2026, 3, 29, 1) ? 60 : 120;
        return FakeClock(0, offset).local_time(ms);
    }

private:
    std::uint64_t now_;
};

TEST(StatsView, DaylightSavingChangeNeitherRepeatsNorSkipsADate)
{
    // Stepping back 24 hours from 00:30 local on Mar 30 lands at 23:30 local on Mar 28 and skips
    // Mar 29. The dates must therefore step by calendar day, and the session at 12:00 local on Mar
    // 29 lands at index 5.
    SpringForwardClock clock(utc_ms(2026, 3, 29, 22, 30)); // 2026-03-30 00:30 local
    Stats s;
    s.sessions = {{0, utc_ms(2026, 3, 29, 10), 500, "quick", 0, false}}; // the short day itself
    StatsView v = build_stats_view(s, clock.now_ms(), clock);
    std::vector<std::string> dates;
    for (const DayStat& d : v.days)
        dates.push_back(d.date);
    EXPECT_EQ(dates,
              (std::vector<std::string>{"2026-03-24", "2026-03-25", "2026-03-26", "2026-03-27", "2026-03-28",
                                        "2026-03-29", "2026-03-30"}));
    EXPECT_EQ(v.days[5].focusMs, 500u);
}

TEST(StatsView, TopBlockedOrderAndLimit)
{
    struct Case {
        std::vector<std::pair<const char*, int>> blocks; // name, times (all "app")
        std::vector<std::string> expected;
    };
    // Rows are ranked by count, descending. Ties sort by name bytes ascending, so "B" comes before
    // "a" and a prefix comes before a longer name. Only the top five are kept.
    const Case cases[] = {
        {{{"b", 4}, {"a", 4}, {"c", 2}}, {"a", "b", "c"}},
        {{{"ab", 1}, {"a", 1}, {"B", 1}}, {"B", "a", "ab"}}, // bytes, prefix first
        {{{"u1", 1}, {"u2", 2}, {"u3", 3}, {"u4", 4}, {"u5", 5}, {"u6", 6}}, {"u6", "u5", "u4", "u3", "u2"}},
    };
    FakeClock clock;
    for (const Case& c : cases) {
        Stats s;
        for (auto [name, times] : c.blocks)
            for (int i = 0; i < times; ++i)
                s.events.push_back({1, "app", name});
        std::vector<std::string> names;
        for (const auto& row : build_stats_view(s, clock.now_ms(), clock).topBlocked)
            names.push_back(row.name);
        EXPECT_EQ(names, c.expected);
    }
    // A program and a site of one name are counted apart.
    Stats s;
    // Entries are keyed by both kind and name, so the site x.com with 2 ranks apart from the app
    // x.com with 1.
    s.events = {{1, "app", "x.com"}, {1, "site", "x.com"}, {1, "site", "x.com"}};
    EXPECT_EQ(build_stats_view(s, clock.now_ms(), clock).topBlocked,
              (std::vector<TopBlockedEntry>{{"x.com", "site", 2}, {"x.com", "app", 1}}));
}

TEST(StatsView, GetStatsUsesTheCoreClock)
{
    CoreFixture f;
    // A session ending at the core clock's now counts toward today, which shows get_stats uses
    // that clock.
    f.core->stats.with([&](Stats& s) { s.sessions.push_back({0, f.clock.now_ms(), 42, "quick", 0, false}); });
    EXPECT_EQ(get_stats(*f.core).todayFocusMs, 42u);
}

} // namespace
} // namespace vx
