#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <sys/wait.h>
#include <thread>

#include "core/guardian_launch.h"
#include "core/session_marker.h"
#include "enforce/guardian_watch.h"
#include "enforce/process_fakes.h"
#include "platform/linux/spawn.h"
#include "support/fakes.h"
#include "util/uuid.h"

namespace vx {
namespace {

using test::FakeClock;
using test::FakeProcessControl;
using test::read_text;
using test::TempDir;
using test::write_text;

TEST(SessionMarker, ReaderCases)
{
    // One marker text and whether `parse_session_json` accepts it.
    struct Case {
        const char* text;
        bool reads;
    };
    // The object form ignores unknown keys and allows surrounding whitespace. The array form is
    // positional (session, strict, pid, exe, cleanExit), and `session` itself may be an array.
    // Rejected are duplicate keys, trailing text, a pid that is not a plain integer within 32
    // bits, values of the wrong type, a leading BOM, bad UTF-8, empty text and `null`.
    const Case cases[] = {
        {"{}", true},
        {" \r\n{}\t", true},
        {R"({"strict":true,"pid":4294967295,"exe":"C:\\x.exe","cleanExit":false,"session":{"running":true}})", true},
        {R"({"session":[true,"quick","focus"],"extra":[1,{"a":null}]})", true},
        {R"([{"running":true},true,7,"/x",true])", true},
        {R"([])", true},
        {R"([{},true,7,"/x",true,1])", false}, // more than five values
        {R"({"session":null})", false},
        {R"({"session":"x"})", false},
        {R"({"strict":true,"strict":true})", false},
        {R"({} {})", false},
        {R"({}x)", false},
        {R"({"pid":-1})", false},
        {R"({"pid":1.0})", false},
        {R"({"pid":1e3})", false},
        {R"({"pid":4294967296})", false},
        {R"({"strict":"true"})", false},
        {R"({"cleanExit":0})", false},
        {R"({"exe":null})", false},
        {R"({"session":{"running":1}})", false},
        {"\xEF\xBB\xBF{}", false},
        {"{\"exe\":\"\xC3\x28\"}", false},
        {"", false},
        {"null", false},
    };
    // Only acceptance is checked here; the fields are checked below.
    for (const auto& c : cases)
        EXPECT_EQ(parse_session_json(c.text).has_value(), c.reads) << c.text;

    // Four positional values: the missing fifth, cleanExit, falls back to false.
    auto marker = parse_session_json(R"([{"running":true,"endsAtMs":5},true,7,"/x"])");
    ASSERT_TRUE(marker);
    EXPECT_TRUE(marker->session.running);
    EXPECT_EQ(marker->session.endsAtMs, 5u);
    EXPECT_EQ(marker->pid, 7u);
    EXPECT_EQ(marker->exe, "/x");
    EXPECT_FALSE(marker->cleanExit);
    // An empty object gives a default `GuardState`, with nothing set.
    EXPECT_EQ(parse_session_json("{}"), GuardState{});

    GuardState full{.session = {.running = true, .kind = "quick", .endsAtMs = 9},
                    .strict = true,
                    .pid = 3,
                    .exe = "C:\\P\\v.exe",
                    .cleanExit = true};
    // Writing every field out and reading it back must give the same state.
    EXPECT_EQ(parse_session_json(dump_compact(to_json(full))), full);
}

// The pid file allows surrounding whitespace, one leading plus and leading zeros. It rejects a
// minus sign, values above 4294967295, trailing or inner characters, a lone sign and empty text.
TEST(GuardianPidFile, ParseCases)
{
    // clang-format off
    const std::pair<const char*, std::optional<std::uint32_t>> cases[] = {
        {"1234", 1234},       {" 1234\n", 1234},          {"+1234", 1234}, {"\t+7\r\n", 7},
        {"0", 0},             {"0012", 12},               {"4294967295", 4294967295u},
        {"4294967296", {}},   {"-1", {}},                 {"12a", {}},     {"", {}},
        {"+", {}},            {" ", {}},                  {"1 2", {}},     {"++1", {}},
    };
    // clang-format on
    for (const auto& [text, pid] : cases)
        EXPECT_EQ(parse_guardian_pid(text), pid) << '"' << text << '"';
}

TEST(GuardianWanted, Cases)
{
    const std::uint64_t now = 1'000'000;
    // The one state that wants a guardian: running, strict, not a clean exit, and the end a minute
    // after `now`.
    GuardState m{.session = {.running = true, .endsAtMs = now + 60'000}, .strict = true};
    EXPECT_TRUE(guardian_wanted(m, now));
    auto with = [&](auto change) {
        GuardState copy = m;
        change(copy);
        return guardian_wanted(copy, now);
    };
    // The end is exclusive: `now == endsAtMs` no longer wants a guardian.
    EXPECT_FALSE(with([&](GuardState& g) { g.session.endsAtMs = now; }));
    EXPECT_FALSE(with([](GuardState& g) { g.strict = false; }));
    EXPECT_FALSE(with([](GuardState& g) { g.session.running = false; }));
    EXPECT_FALSE(with([](GuardState& g) { g.cleanExit = true; }));
    // The phase plays no part, so a break still wants the guardian.
    EXPECT_TRUE(with([](GuardState& g) { g.session.phase = "break"; }));
}

// `held` stands for the lock state: true or false decides outright, and nullopt means the lock
// can't be tested. Pid 77 has the guardian's image name; pid 78 is alive under another name.
TEST(GuardianRunning, LockDecidesAndThePidFileStandsInWhereItCannot)
{
    TempDir dir;
    FakeProcessControl control;
    control.alive = {{77, "VORNELIXGUARDIAN.EXE"}, {78, "vornelix.exe"}};
    write_text(guardian_pid_path(dir.path()), "77\n");

    control.held = true;
    EXPECT_TRUE(guardian_running(control, dir.path()));
    control.held = false; // the lock is free: a pid file alone is stale
    EXPECT_FALSE(guardian_running(control, dir.path()));

    // With the lock untestable, the pid file counts when it names a live process with the
    // guardian's image name.
    control.held = std::nullopt;
    EXPECT_TRUE(guardian_running(control, dir.path()));
    // In turn: a live process of the wrong name, a dead pid, pid zero, and texts the pid parser
    // rejects.
    for (const char* text : {"78", "79", "0", "-77", "77x", ""}) {
        write_text(guardian_pid_path(dir.path()), text);
        EXPECT_FALSE(guardian_running(control, dir.path())) << text;
    }
    std::filesystem::remove(guardian_pid_path(dir.path()));
    // No pid file and no lock answer means not running.
    EXPECT_FALSE(guardian_running(control, dir.path()));
}

TEST(GuardianRunning, RealLockOfTheDataFolder)
{
    TempDir dir;
    auto control = make_process_control();
    // A folder where no guardian has run reads as not running.
    EXPECT_FALSE(guardian_running(*control, dir.path())); // no lock file yet
    {
        auto lock = control->try_lock(guardian_lock_path(dir.path()));
        ASSERT_TRUE(lock);
        // A second lock attempt on the same file fails while the first is held, even within this
        // one process.
        EXPECT_FALSE(control->try_lock(guardian_lock_path(dir.path())));
        EXPECT_TRUE(guardian_running(*control, dir.path()));
    }
    // The lock ends with the scope of `lock`, so the folder reads as free again.
    EXPECT_FALSE(guardian_running(*control, dir.path()));
    // A lock file that can't be opened (a link) can't be tested.
    std::filesystem::remove(guardian_lock_path(dir.path()));
    std::filesystem::create_symlink(dir / "elsewhere", guardian_lock_path(dir.path()));
    // A lock path that is a symlink gives no answer from `lock_held` and can't be locked either.
    EXPECT_EQ(control->lock_held(guardian_lock_path(dir.path())), std::nullopt);
    EXPECT_FALSE(control->try_lock(guardian_lock_path(dir.path())));
}

struct EnsureGuardianTest : ::testing::Test {
    TempDir dir;
    FakeProcessControl control;
    std::uint64_t now = 2'000'000;
    // Wanted at `now`: the session ends 60 s later and strict is set.
    GuardState marker{.session = {.running = true, .endsAtMs = 2'060'000}, .strict = true, .pid = 5};

    void SetUp() override
    {
        control.exe = dir / "bin" / "vornelix";
        write_text(control.exe, "program v1");
        // A free lock, so each `ensure_guardian` call finds no guardian running.
        control.held = false;
    }
};

TEST_F(EnsureGuardianTest, CopiesTheProgramAndStartsTheCopy)
{
    ensure_guardian(&control, dir / "data", marker, now);
    auto copy = guardian_copy_path(dir / "data");
    EXPECT_EQ(copy, dir / "data" / "guardian" / "VornelixGuardian.exe");
    EXPECT_EQ(read_text(copy), "program v1");
    ASSERT_EQ(control.spawned.size(), 1u);
    EXPECT_EQ(control.spawned[0].first, copy);
    // The copy is started in guardian mode with the data folder as its argument.
    EXPECT_EQ(control.spawned[0].second, (std::vector<std::string>{"--guardian", (dir / "data").string()}));

    // An update of the same size still refreshes the copy.
    write_text(control.exe, "program v2");
    // The same byte count as v1, so a check by size alone would keep the old copy.
    ensure_guardian(&control, dir / "data", marker, now);
    EXPECT_EQ(read_text(copy), "program v2");
    // No temporary file beside the copy may be left behind.
    EXPECT_FALSE(std::filesystem::exists(dir / "data" / "guardian" / "VornelixGuardian.exe.tmp"));
}

TEST_F(EnsureGuardianTest, StartsNothingWhenNotWantedOrRunning)
{
    // Three cases, none of which start anything: the session's end reached, no process control,
    // and the lock held by a running guardian.
    ensure_guardian(&control, dir / "data", marker, marker.session.endsAtMs);
    ensure_guardian(nullptr, dir / "data", marker, now);
    control.held = true;
    ensure_guardian(&control, dir / "data", marker, now);
    EXPECT_TRUE(control.spawned.empty());
    EXPECT_FALSE(std::filesystem::exists(guardian_copy_path(dir / "data")));
}

TEST_F(EnsureGuardianTest, StartsTheProgramItselfWhenNoCopyCanBeMade)
{
    // A file where the sub-folder should be.
    write_text(dir / "data" / "guardian", "in the way");
    // The copy can't be made, so the original executable at `control.exe` is spawned instead.
    ensure_guardian(&control, dir / "data", marker, now);
    ASSERT_EQ(control.spawned.size(), 1u);
    EXPECT_EQ(control.spawned[0].first, control.exe);
}

struct GuardianLoopTest : ::testing::Test {
    TempDir dir;
    FakeProcessControl control;
    // The clock starts at 1'000'000 ms; the marker's end is 20.5 s later.
    FakeClock clock{1'000'000};
    // The pass (counted from 1) and the clock of each restart.
    std::vector<std::pair<int, std::uint64_t>> restarts;
    int passes = 0;
    bool saw_pid_file = false;
    // Pid 42 is not in `control.alive`, so the loop finds the program dead unless a test adds it.
    GuardState marker{.session = {.running = true, .endsAtMs = 1'020'500},
                      .strict = true,
                      .pid = 42,
                      .exe = "/opt/vornelix/vornelix"};

    void SetUp() override
    {
        // The guardian's own pid, which the loop is expected to write to its pid file.
        control.pid = 31;
        write_session_json(dir.path(), marker);
    }
    // Runs the loop to its end. The callback runs once before each pass, so a spawn is seen at the
    // next call with the pass number and the clock that pass saw. Each call moves the clock on 1 s
    // and then calls `each_second`.
    void run(std::function<void()> each_second = {})
    {
        passes = 0;
        restarts.clear();
        std::size_t seen = control.spawned.size();
        run_guardian(dir.path().string(), control, clock, [&] {
            if (control.spawned.size() > seen) {
                restarts.emplace_back(passes, clock.now_ms());
                seen = control.spawned.size();
            }
            // Records whether the pid file ever held the guardian's pid (31) while the loop ran.
            saw_pid_file = saw_pid_file || read_text(guardian_pid_path(dir.path())) == "31";
            clock.advance(1'000);
            ++passes;
            if (each_second)
                each_second();
        });
        for (const auto& s : control.spawned)
            EXPECT_EQ(s.second, std::vector<std::string>{"--minimized"});
    }
};

TEST_F(GuardianLoopTest, RestartsAtOnceThenEveryEightSecondsUntilTheEnd)
{
    run();
    // At once, then 8 s apart; the end at 20.5 s stops it in pass 21.
    EXPECT_EQ(restarts, (std::vector<std::pair<int, std::uint64_t>>{{1, 1'001'000}, {9, 1'009'000}, {17, 1'017'000}}));
    EXPECT_EQ(passes, 21);
    EXPECT_TRUE(saw_pid_file);
    // The loop removes its pid file when it ends.
    EXPECT_FALSE(std::filesystem::exists(guardian_pid_path(dir.path())));
}

TEST_F(GuardianLoopTest, ALiveProgramIsLeftAloneAndItsImageNameCounts)
{
    // The marker's exe is a path, yet a live pid 42 under this upper-case image name counts as the
    // program, so nothing is spawned.
    control.alive = {{42, "VORNELIX.EXE"}};
    run();
    EXPECT_TRUE(control.spawned.empty());
}

TEST_F(GuardianLoopTest, StopsOnAMarkerThatEndsTheGuard)
{
    // `passes` has just become 3, so the clean marker is what pass 3 reads, and the loop stops
    // there.
    run([&] {
        if (passes == 3) {
            GuardState clean = marker;
            clean.cleanExit = true;
            write_session_json(dir.path(), clean);
        }
    });
    EXPECT_EQ(passes, 3);

    std::filesystem::remove(dir / "session.json");
    run();
    // Without a marker file the loop ends in its first pass.
    EXPECT_EQ(passes, 1);
}

TEST_F(GuardianLoopTest, ClockSetBackHoldsRestartsBack)
{
    // In call 2 the clock drops from 1'002'000 to 997'000. Calls then read 997'000 + (k − 2) ×
    // 1'000, so 1'009'000 comes back at call 14 and 1'017'000 at call 22.
    run([&] {
        if (passes == 2)
            clock.set(clock.now_ms() - 5'000); // below the restart of pass 1
    });
    // Pass 2 reads 997'000: no restart until the clock is 8 s past 1'001'000 again.
    EXPECT_EQ(restarts, (std::vector<std::pair<int, std::uint64_t>>{{1, 1'001'000}, {14, 1'009'000}, {22, 1'017'000}}));
}

TEST_F(GuardianLoopTest, AnotherGuardianHoldsTheFolder)
{
    // The folder lock can't be taken: the loop must quit before its first pass and leave the other
    // guardian's pid file as it is.
    control.lock_free = false;
    write_text(guardian_pid_path(dir.path()), "99");
    run();
    EXPECT_EQ(passes, 0);
    EXPECT_EQ(read_text(guardian_pid_path(dir.path())), "99");
}

// The real program as guardian over a real stand-in on a temporary folder.
TEST(GuardianProgram, RestartsAKilledProgramEightSecondsApart)
{
    std::filesystem::path program = std::filesystem::path(VX_BINARY_DIR) / "vornelix";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "program not built";
    TempDir dir;
    // A unique name, so a process check by image name can't match some other program.
    auto standin = dir / ("vxguarded-" + uuid_v4_hex().value().substr(0, 12));
    std::filesystem::copy_file(VX_STANDIN, standin);
    auto log = dir / "starts.log";
    ::setenv("VX_STANDIN_LOG", log.c_str(), 1);
    auto first = linux_spawn::start(standin, {}, linux_spawn::Detach::no);
    ASSERT_TRUE(first);

    auto control = make_process_control();
    SystemClock clock;
    GuardState marker{.session
                      = {.running = true, .kind = "quick", .phase = "focus", .endsAtMs = clock.now_ms() + 12'500},
                      .strict = true,
                      .pid = static_cast<std::uint32_t>(*first),
                      .exe = standin.string()};
    auto data = dir / "data";
    write_session_json(data, marker);
    auto guardian = linux_spawn::start(program, {"--guardian", data.string()}, linux_spawn::Detach::yes);
    ASSERT_TRUE(guardian);
    ::unsetenv("VX_STANDIN_LOG");

    auto starts = [&] {
        std::vector<std::pair<pid_t, long long>> out;
        std::ifstream in(log);
        pid_t pid;
        long long ms;
        while (in >> pid >> ms)
            out.emplace_back(pid, ms);
        return out;
    };
    auto wait_for_starts = [&](std::size_t n, int ms) {
        for (int waited = 0; waited < ms && starts().size() < n; waited += 50)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return starts();
    };

    // Only the test's own start is logged before any kill.
    ASSERT_EQ(wait_for_starts(1, 2'000).size(), 1u);
    // Within its first seconds it holds the folder; a second guardian gives way.
    for (int i = 0; i < 40 && !guardian_running(*control, data); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(guardian_running(*control, data));
    // A second guardian on the same folder must exit 0 at once and leave the pid file naming the
    // first.
    auto second = linux_spawn::start(program, {"--guardian", data.string()}, linux_spawn::Detach::no);
    ASSERT_TRUE(second);
    EXPECT_EQ(linux_spawn::wait_exit(*second), 0);
    EXPECT_EQ(read_text(guardian_pid_path(data)), std::to_string(*guardian));

    auto kill_start = std::chrono::steady_clock::now();
    ::kill(*first, SIGKILL);
    ::waitpid(*first, nullptr, 0);
    // The first restart has no earlier restart to space from, so it comes within 2.5 s of the
    // kill.
    auto after_kill = wait_for_starts(2, 2'500);
    ASSERT_EQ(after_kill.size(), 2u) << "not restarted";
    EXPECT_LT(std::chrono::steady_clock::now() - kill_start, std::chrono::milliseconds(2'500));

    // The restarted one ended at once: the next start waits out the spacing.
    ::kill(after_kill[1].first, SIGKILL);
    // The third start must wait out the 8 s spacing from the second, so up to 10 s is allowed.
    auto all = wait_for_starts(3, 10'000);
    ASSERT_EQ(all.size(), 3u) << "not restarted a second time";
    EXPECT_GE(all[2].second - all[1].second, 8'000 - 100); // start-up jitter of the stand-in
    for (const auto& [pid, ms] : all)
        ::kill(pid, SIGKILL);

    // The marker's end stops it; it leaves no pid file.
    EXPECT_EQ(linux_spawn::wait_exit(*guardian), 0);
    // After the end, both the pid file and the lock are gone.
    EXPECT_FALSE(std::filesystem::exists(guardian_pid_path(data)));
    EXPECT_FALSE(guardian_running(*control, data));
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// A strict session set through the core starts the real guardian from its
// copy; a clean exit in the marker ends it.
TEST(GuardianProgram, StrictSessionThroughTheCoreStartsTheCopy)
{
    std::filesystem::path program = std::filesystem::path(VX_BINARY_DIR) / "vornelix";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "program not built";
    test::CoreFixture f;
    // The control's executable is the built program, so the copy made for the guardian holds its
    // bytes.
    auto control = make_process_control(program);
    SystemClock clock;
    Services services = f.services();
    services.processes = control.get();
    services.clock = &clock;
    Settings settings = Settings::defaults();
    settings.strictMode = true;
    Core core(CoreInit{.data_dir = f.dir / "data",
                       .services = services,
                       .watch = f.watch,
                       .bridge = f.bridge,
                       .settings = settings,
                       .stats = {},
                       .pet = {},
                       .hosts_applied = {}});
    // The guard names this test process, alive, as the program, so the guardian never restarts
    // anything.
    core.guard.with([&](GuardState& g) {
        g.strict = true;
        // This test process is "the program": alive, so never restarted.
        g.pid = control->current_pid();
        g.exe = make_process_control()->current_exe().value().string();
    });
    core.session.with([&](SessionInfo& s) {
        s = SessionInfo{.running = true,
                        .kind = "quick",
                        .phase = "focus",
                        .startedAtMs = clock.now_ms(),
                        .phaseStartedMs = clock.now_ms(),
                        .endsAtMs = clock.now_ms() + 60'000};
        // `set_session` within the session lock is what leads the core to make the copy and start
        // the guardian, as the check below shows.
        core.set_session(s);
    });
    // The copy is already in place once `set_session` has returned.
    EXPECT_EQ(read_text(guardian_copy_path(core.data_dir)), read_text(program));
    bool running = false;
    // Waits up to 5 s for the guardian to take the folder lock.
    for (int i = 0; i < 100 && !running; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        running = guardian_running(*control, core.data_dir);
    }
    ASSERT_TRUE(running);
    auto pid = parse_guardian_pid(read_text(guardian_pid_path(core.data_dir)));
    ASSERT_TRUE(pid);
    // The pid in the file must be a live process with the guardian image name, given here in lower
    // case.
    EXPECT_TRUE(control->process_alive(*pid, "vornelixguardian.exe"));

    // Writing a marker with cleanExit set is what makes the guardian stop.
    core.guard.with([&](GuardState& g) {
        g.cleanExit = true;
        write_session_json(core.data_dir, g);
    });
    // Up to 3 s for the guardian to notice the marker and release the lock.
    for (int i = 0; i < 60 && guardian_running(*control, core.data_dir); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(guardian_running(*control, core.data_dir));
}

} // namespace
} // namespace vx
