/*
 * Tests the watcher that ends blocked programs during a focus phase. Pure helpers come first:
 * rule_matches compares a rule with a process image and path, find_descendants walks the process
 * tree down from matched pids, and minutes_left gives the minutes shown in notes. The fixture then
 * drives Watcher::round against the in-memory table and control while advancing the clock. It
 * covers the grace for programs already open, stopping during grace, retry back-off, and the
 * processes never ended. The last case runs real processes through the platform's own table and
 * control.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <set>
#include <sys/wait.h>

#include "core/guardian_launch.h"
#include "core/stats.h"
#include "enforce/process_fakes.h"
#include "enforce/watcher.h"
#include "platform/linux/spawn.h"
#include "support/fakes.h"
#include "util/lang.h"
#include "util/uuid.h"

namespace vx {
namespace {

using test::CoreFixture;
using test::FakeProcessControl;
using test::FakeProcessTable;

TEST(WatcherMatch, RuleCases)
{
    // The WatchRule fields here are an id, a display name, an image name and an optional path
    // fragment.
    const WatchRule steam{"s", "Steam", "steam.exe", std::nullopt};
    const WatchRule games{"g", "Games", "Game.EXE", "My Games"};
    const std::optional<std::string> none;
    struct Case {
        const WatchRule& rule;
        std::string image;
        std::optional<std::string> path;
        bool matches;
    };
    // Image names must match in full, ignoring ASCII case only. A path fragment must appear inside
    // the lower-cased path.
    const Case cases[] = {
        {steam, "steam.exe", none, true},
        {steam, "STEAM.EXE", "/usr/bin/steam", true},
        {steam, "steam", none, false},         // another length
        {steam, "steam.exe.exe", none, false}, // another length
        {steam, "steamm.exe", none, false},
        {games, "game.exe", "/home/u/my games/game", true},
        {games, "game.exe", "/HOME/U/MY GAMES/GAME", true},
        {games, "game.exe", "/home/u/other/game", false},
        {games, "game.exe", none, false}, // an unreadable path matches no path rule
        {WatchRule{"u", "Ünï", "x.exe", "ÜBER"}, "x.exe", "/opt/über/x", true},        // full Unicode lower-casing
        {WatchRule{"k", "K", "straße.exe", std::nullopt}, "STRASSE.EXE", none, false}, // ASCII folding only
    };
    for (const auto& c : cases)
        EXPECT_EQ(rule_matches(c.rule, c.image, c.path), c.matches) << c.rule.exe << " ~ " << c.image;
}

// A chain 1 <- 2 <- ... <- n: each process the parent of the next.
std::vector<ProcessEntry> chain(std::uint32_t n)
{
    std::vector<ProcessEntry> list;
    for (std::uint32_t pid = 1; pid <= n; ++pid)
        list.push_back({pid, pid == 1 ? std::nullopt : std::optional<std::uint32_t>(pid - 1), "p.exe", std::nullopt});
    return list;
}

// The walk stops 17 levels below a matched process: from chain(30) and pid 1 it returns pids 2 to
// 18, never 19.
TEST(WatcherDescendants, SeventeenLevelsDownAndNoFurther)
{
    auto list = chain(30);
    auto found = find_descendants(list, {1});
    std::sort(found.begin(), found.end());
    std::vector<std::uint32_t> expected;
    for (std::uint32_t pid = 2; pid <= 18; ++pid) // 17 levels below process 1
        expected.push_back(pid);
    EXPECT_EQ(found, expected);

    // A gap in the chain (an unknown parent) ends the walk.
    list[9].parent = 99;
    found = find_descendants(list, {1});
    EXPECT_EQ(found.size(), 8u);
}

// A parent link is followed only when the child did not start before the parent. Equal times pass,
// and a missing time on either side leaves the id alone to decide.
TEST(WatcherDescendants, AParentIdTakenByALaterProcessIsNotFollowed)
{
    // 1 is matched; 2 its child; 3 a child of 2. Start times decide
    // whether an id still names the parent.
    struct Case {
        std::optional<std::uint64_t> matched, child, grandchild;
        std::vector<std::uint32_t> found;
    };
    const Case cases[] = {
        {100, 200, 300, {2, 3}},
        {100, 100, 100, {2, 3}},          // started in the same tick
        {250, 200, 300, {}},              // 1's id was reused after 2 started
        {100, 300, 200, {2}},             // 2's id was reused after 3 started
        {std::nullopt, 200, 300, {2, 3}}, // unknown times: the id decides
        {250, std::nullopt, 300, {2, 3}},
    };
    for (const auto& c : cases) {
        std::vector<ProcessEntry> list{
            {.pid = 1, .parent = std::nullopt, .image_name = "m.exe", .created = c.matched},
            {.pid = 2, .parent = 1, .image_name = "c.exe", .created = c.child},
            {.pid = 3, .parent = 2, .image_name = "g.exe", .created = c.grandchild},
        };
        auto found = find_descendants(list, {1});
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, c.found) << c.matched.value_or(0) << " " << c.child.value_or(0) << " "
                                  << c.grandchild.value_or(0);
    }
}

// minutes_left counts the whole minutes remaining, adds one, and never returns less than one. For
// example, 59,999 ms gives 0 + 1 = 1 and 60,000 ms gives 1 + 1 = 2. An end already reached or
// passed gives 1.
TEST(WatcherMinutes, LeftCases)
{
    const std::uint64_t end = 10'000'000;
    EXPECT_EQ(minutes_left(end, end - 59'999), 1u);
    EXPECT_EQ(minutes_left(end, end - 60'000), 2u);
    EXPECT_EQ(minutes_left(end, end), 1u);
    EXPECT_EQ(minutes_left(end, end + 5'000), 1u);
    EXPECT_EQ(minutes_left(end, end - 25 * 60'000 + 1), 25u);
}

// The table holds init, a launcher, and the program itself as pid 500, which control reports as
// the current pid. Two of the rules share the id and name Steam.
struct WatcherTest : ::testing::Test {
    CoreFixture f;
    FakeProcessTable table;
    FakeProcessControl control{&table};
    Watcher watcher{*f.core, f.watch, table, control};

    void SetUp() override
    {
        LANG_EN = true;
        control.pid = 500;
        table.processes = {
            {1, std::nullopt, "init.exe", "/sbin/init"},
            {400, 1, "launcher.exe", "/usr/bin/launcher"},
            {500, 400, "vornelix.exe", "/opt/vornelix/vornelix"},
        };
        f.watch->with([](WatchState& w) {
            w.rules = {{"steam", "Steam", "steam.exe", std::nullopt},
                       {"steam", "Steam", "steamwebhelper.exe", std::nullopt},
                       {"game", "Game", "game.exe", std::nullopt}};
        });
    }
    void TearDown() override { LANG_EN = false; }

    // Starts a 25-minute quick focus phase that began at phase_started, publishing it through
    // set_session while the session lock is held.
    void focus(std::uint64_t phase_started)
    {
        f.core->session.with([&](SessionInfo& s) {
            s = SessionInfo{.running = true,
                            .kind = "quick",
                            .phase = "focus",
                            .startedAtMs = phase_started,
                            .phaseStartedMs = phase_started,
                            .endsAtMs = phase_started + 25 * 60'000};
            f.core->set_session(s);
        });
    }
    void stop()
    {
        f.core->session.with([&](SessionInfo& s) {
            s = SessionInfo{};
            f.core->set_session(s);
        });
    }
    void add(std::uint32_t pid, std::uint32_t parent, std::string image)
    {
        // Adds a process with no known path and no start time.
        table.processes.push_back({pid, parent, std::move(image), std::nullopt});
    }
    bool running(std::uint32_t pid) { return table.lookup(pid).has_value(); }
    std::vector<std::string> blocked_payloads()
    {
        std::vector<std::string> out;
        for (const auto& e : f.events.events())
            if (e.name == "blocked")
                out.push_back(e.payload);
        return out;
    }
    std::size_t count(const std::string& name)
    {
        auto names = f.events.names();
        return static_cast<std::size_t>(std::count(names.begin(), names.end(), name));
    }
};

// With no session, and again with a session but no rules, a round reads nothing from the process
// table and sends nothing.
TEST_F(WatcherTest, IdleAndRulelessRoundsLookAtNoProcess)
{
    watcher.round();
    f.watch->with([](WatchState& w) { w.rules.clear(); });
    focus(f.clock.now_ms());
    watcher.round();
    EXPECT_EQ(table.refreshes + table.light_refreshes, 0);
    EXPECT_TRUE(f.events.events().empty());
}

// Steam, its helper, the helper's child and a game are open when a round sees a phase begun 9,999
// ms earlier. Instead of ending them, the watcher starts a 30 s grace and lists the rule names
// sorted, each once.
TEST_F(WatcherTest, GraceForProgramsOpenAtThePhaseStartThenEnds)
{
    add(600, 1, "Steam.exe");
    add(601, 600, "steamwebhelper.exe");
    add(602, 601, "helper-child.exe");
    add(700, 1, "game.exe");
    focus(f.clock.now_ms() - 9'999);
    f.events.clear();

    watcher.round();
    auto w = f.watch->copy();
    EXPECT_EQ(w.untilMs, f.clock.now_ms() + 30'000);
    EXPECT_EQ(w.names, (std::vector<std::string>{"Game", "Steam"}));
    EXPECT_EQ(f.notifier.shown().back(),
              (std::pair<std::string, std::string>{"Blocked program is open: save your work",
                                                   "Game, Steam will be closed in 30 seconds."}));
    EXPECT_EQ(f.events.names(), std::vector<std::string>{"session-changed"});
    EXPECT_EQ(f.events.events()[0].payload, "null");

    // Nothing is ended while the grace runs, not even a program opened since.
    add(800, 1, "game.exe");
    // At 29,999 ms into the grace no process is touched. The round at 30,000 ms ends all five
    // matched or descended processes and clears the grace.
    f.clock.advance(29'999);
    watcher.round();
    EXPECT_TRUE(control.end_attempts.empty());

    f.clock.advance(1);
    f.events.clear();
    watcher.round();
    for (std::uint32_t pid : {600u, 601u, 602u, 700u, 800u})
        EXPECT_FALSE(running(pid)) << pid;
    // pid 500 is the program itself and survives.
    EXPECT_TRUE(running(500));
    EXPECT_EQ(f.events.names()[0], "session-changed");
    EXPECT_EQ(f.watch->copy().untilMs, 0u);
    EXPECT_TRUE(f.watch->copy().names.empty());
    // Descendants first; one report per rule however many processes it had.
    // (Descendants come in no particular order.)
    ASSERT_GE(control.end_attempts.size(), 2u);
    // pid 601 matches a rule but also sits below 600, so it is among the descendants ended before
    // the matched processes.
    EXPECT_EQ((std::set<std::uint32_t>{control.end_attempts[0], control.end_attempts[1]}),
              (std::set<std::uint32_t>{601u, 602u}));
    // Two rules share the id steam, yet only one blocked event is sent for it.
    EXPECT_EQ(blocked_payloads(),
              (std::vector<std::string>{R"({"rule_id":"steam","name":"Steam","kind":"app"})",
                                        R"({"rule_id":"game","name":"Game","kind":"app"})"}));
    // Counted by the watcher itself, once per rule.
    EXPECT_EQ(f.core->stats.copy().events,
              (std::vector<BlockEvent>{{f.clock.now_ms(), "app", "Steam"}, {f.clock.now_ms(), "app", "Game"}}));
    // The phase began 9,999 + 30,000 = 39,999 ms ago, leaving 1,500,000 - 39,999 = 1,460,001 ms.
    // That is 24 whole minutes, plus one gives 25.
    EXPECT_EQ(f.notifier.shown().back(),
              (std::pair<std::string, std::string>{"Game blocked", "25 min left in the focus session."}));
}

TEST_F(WatcherTest, NoGraceWhenFirstSeenLateOrNothingWasOpen)
{
    // Phase begun 10 s before the first round: ended without warning.
    add(600, 1, "steam.exe");
    // A phase begun 10,000 ms before the first round is past the grace window, so the open program
    // is ended at once.
    focus(f.clock.now_ms() - 10'000);
    watcher.round();
    EXPECT_FALSE(running(600));
    EXPECT_EQ(f.watch->copy().untilMs, 0u);

    // A first round that finds nothing gives no later grace.
    stop();
    // After the stop, a fresh phase whose first round finds nothing open sets no grace. A game
    // opened a second later is therefore ended at once, and the blocked count reaches two.
    watcher.round();
    focus(f.clock.now_ms());
    watcher.round();
    add(601, 1, "game.exe");
    f.clock.advance(1'000);
    watcher.round();
    EXPECT_FALSE(running(601));
    EXPECT_EQ(count("blocked"), 2u);
}

// Stopping the session during grace clears the grace with one session-changed event and ends
// nothing. A further idle round sends no more events.
TEST_F(WatcherTest, StopDuringGraceClearsItAndEndsNothing)
{
    add(600, 1, "steam.exe");
    focus(f.clock.now_ms());
    watcher.round();
    ASSERT_NE(f.watch->copy().untilMs, 0u);
    stop();
    f.events.clear();
    watcher.round();
    EXPECT_EQ(f.watch->copy().untilMs, 0u);
    EXPECT_EQ(f.events.names(), std::vector<std::string>{"session-changed"});
    EXPECT_TRUE(running(600));
    watcher.round();
    EXPECT_EQ(f.events.names().size(), 1u);
}

// pid 600 can't be ended. A failed attempt sends no blocked event and no note, and the watcher
// waits 2 s before the second attempt, then 4 s.
TEST_F(WatcherTest, ReportsOnlyWhatWasEndedAndBacksOff)
{
    add(600, 1, "steam.exe");
    control.unkillable = {600};
    focus(f.clock.now_ms() - 60'000);
    std::size_t notes = f.notifier.shown().size();

    watcher.round();
    EXPECT_EQ(count("blocked"), 0u);
    EXPECT_EQ(f.notifier.shown().size(), notes);
    ASSERT_EQ(control.end_attempts.size(), 1u);

    // Left alone for two seconds, then for four.
    f.clock.advance(1'000);
    watcher.round();
    EXPECT_EQ(control.end_attempts.size(), 1u);
    f.clock.advance(1'000);
    watcher.round();
    EXPECT_EQ(control.end_attempts.size(), 2u);
    // The second attempt was at 2,000 ms, so the next is due at 6,000 ms; at 5,000 ms nothing
    // happens.
    f.clock.advance(3'000);
    watcher.round();
    EXPECT_EQ(control.end_attempts.size(), 2u);

    // Once it can be ended it is, and reported.
    control.unkillable.clear();
    // At 6,000 ms the retry is due and now succeeds.
    f.clock.advance(1'000);
    watcher.round();
    EXPECT_FALSE(running(600));
    EXPECT_EQ(count("blocked"), 1u);
}

// Every rule matches some process, yet only 530 is ended. Spared are the program (500), its
// ancestors 400 and 1, the guardian by image name (510), and the process named in the guardian pid
// file (520), though 510 and 520 are children of 500.
TEST_F(WatcherTest, NeverEndsTheProgramItsStartersOrItsGuardian)
{
    f.watch->with([](WatchState& w) {
        w.rules = {{"self", "Self", "vornelix.exe", std::nullopt},
                   {"launch", "Launcher", "launcher.exe", std::nullopt},
                   {"guard", "Guard", "vornelixguardian.exe", std::nullopt},
                   {"g", "Game", "game.exe", std::nullopt},
                   {"init", "Init", "init.exe", std::nullopt}};
    });
    add(510, 500, "VornelixGuardian.exe");
    add(520, 500, "game.exe");                                    // a guardian started as a plain copy,
    test::write_text(guardian_pid_path(f.core->data_dir), "520"); // known by its pid file
    add(530, 400, "game.exe");
    focus(f.clock.now_ms() - 60'000);
    watcher.round();
    EXPECT_EQ(control.end_attempts, std::vector<std::uint32_t>{530});
    EXPECT_EQ(blocked_payloads().size(), 1u);
}

// Real processes: a stand-in under a name nothing else has, with a child.
struct RealProcesses : ::testing::Test {
    test::TempDir dir;
    // Twelve hex characters of a random id make the copied image names unique to this run.
    std::string tag = uuid_v4_hex().value().substr(0, 12);
    std::filesystem::path blocked = dir / ("vxblk-" + tag);
    std::filesystem::path child = dir / ("vxkid-" + tag);
    pid_t parent_pid = 0;

    void SetUp() override
    {
        std::filesystem::copy_file(VX_STANDIN, blocked);
        std::filesystem::copy_file("/bin/sleep", child);
        // The blocked copy gets --spawn, so it starts the sleep copy, for 600 s, as its child.
        // Detach::no keeps it a child of the test, so TearDown can reap it.
        auto started = linux_spawn::start(blocked, {"--spawn", child.string(), "600"}, linux_spawn::Detach::no);
        ASSERT_TRUE(started);
        parent_pid = *started;
    }
    void TearDown() override
    {
        // Kills and reaps the parent, then kills the child that child_pid finds.
        if (parent_pid > 0) {
            ::kill(parent_pid, SIGKILL);
            ::waitpid(parent_pid, nullptr, 0);
        }
        if (auto kid = child_pid())
            ::kill(static_cast<pid_t>(*kid), SIGKILL);
    }
    // The child's id, once the stand-in has started it.
    std::optional<std::uint32_t> child_pid()
    {
        // Polls up to 200 times at 10 ms for a process whose parent is the started pid. The table
        // reports image names with .exe appended, hence the comparison.
        auto table = make_process_table();
        for (int i = 0; i < 200; ++i) {
            for (const auto& p : table->refresh())
                if (p.parent == static_cast<std::uint32_t>(parent_pid)
                    && p.image_name == child.filename().string() + ".exe")
                    return p.pid;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return std::nullopt;
    }
    // Gone, or ended and waiting to be reaped.
    static bool ended(std::uint32_t pid)
    {
        // A pid that is still listed may be a zombie. Its state letter sits two characters after
        // the last ')' in /proc/<pid>/stat, and rfind is used because the command name can itself
        // contain ')'.
        auto entry = make_process_table()->lookup(pid);
        if (!entry)
            return true;
        std::string stat = test::read_text("/proc/" + std::to_string(pid) + "/stat");
        auto paren = stat.rfind(')');
        return paren == std::string::npos || stat[paren + 2] == 'Z';
    }
};

TEST_F(RealProcesses, GraceThenBothEndedWithinOneRound)
{
    auto kid = child_pid();
    ASSERT_TRUE(kid);
    Settings settings = Settings::defaults();
    // A custom app in the first profile; apply_settings turns the settings into the watch rules
    // the watcher reads.
    settings.profiles[0].customApps = {{"r1", "Stand-in", "vxblk-" + tag + ".exe", std::nullopt, std::nullopt}};
    CoreFixture f(settings);
    {
        auto settings = f.core->settings.lock();
        f.core->apply_settings(settings);
    }
    auto control = make_process_control();
    auto table = make_process_table();
    Watcher watcher(*f.core, f.watch, *table, *control);

    f.core->session.with([&](SessionInfo& s) {
        s = SessionInfo{.running = true,
                        .kind = "quick",
                        .phase = "focus",
                        .startedAtMs = f.clock.now_ms(),
                        .phaseStartedMs = f.clock.now_ms(),
                        .endsAtMs = f.clock.now_ms() + 60'000};
        f.core->set_session(s);
    });
    // The phase starts at the clock's current time, so the first round opens a grace that lists
    // the rule's name.
    watcher.round();
    EXPECT_EQ(f.watch->copy().names, std::vector<std::string>{"Stand-in"});
    f.clock.advance(29'000);
    watcher.round();
    EXPECT_FALSE(ended(static_cast<std::uint32_t>(parent_pid)));
    EXPECT_FALSE(ended(*kid));

    f.clock.advance(1'000);
    auto start = std::chrono::steady_clock::now();
    watcher.round();
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_TRUE(ended(static_cast<std::uint32_t>(parent_pid)));
    EXPECT_TRUE(ended(*kid));
    // The parent and its child both end in the round at 30 s, and that round takes less than one
    // real second.
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(f.events.names().back(), "blocked");
}

} // namespace
} // namespace vx
