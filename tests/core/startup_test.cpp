/*
 * Tests start_core against a temporary data folder, with a fake clock, a recording notifier and a
 * recording event sink. The Startup fixture supplies those services, stubs write_extension_folders
 * and keeps the recovered outcome. Each test starts a core, then checks both the live state and
 * what landed on disk in settings.json and the session.json marker. The cases cover the bridge
 * token, the language and block lists taken from saved settings, and resuming or recording an
 * interrupted session. They also cover starting when a data file's path is a folder.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "core/core.h"
#include "core/startup.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::FakeClock;
using test::read_text;
using test::TempDir;
using test::write_text;

// Members are built in declaration order, so data_dir can read dir.path() only because dir is
// declared first. Tests may still change data_dir before calling start.
struct Startup {
    TempDir dir;
    FakeClock clock{1'700'000'000'000};
    test::RecordingNotifier notifier;
    test::RecordingEvents events;
    int folders_written = 0;
    RecordOutcome recovered;
    std::filesystem::path data_dir = dir.path();

    // Copies the recovered outcome into the fixture and returns the Core. If start_core fails, it
    // records a test failure and returns nullptr instead.
    std::shared_ptr<Core> start(std::optional<std::vector<std::string>> hosts = std::nullopt)
    {
        Services services{.clock = &clock, .notifier = &notifier, .events = &events};
        services.write_extension_folders
            = [this](const std::filesystem::path& d) -> std::expected<std::filesystem::path, std::string> {
            ++folders_written;
            return d / "extension";
        };
        auto core = start_core({.data_dir = data_dir,
                                .services = services,
                                .exe_path = "/opt/v/vornelix",
                                .pid = 4242,
                                .hosts_block = std::move(hosts)});
        EXPECT_TRUE(core);
        if (!core)
            return nullptr;
        recovered = core->recovered;
        return core->core;
    }
};

TEST(Startup, FirstStartWritesTokenAndMarker)
{
    Startup s;
    auto core = s.start();
    Settings saved = Settings::load(s.dir / "settings.json");
    // A token generated on first start is 32 lowercase hex characters, and the bridge holds the
    // same value that was saved.
    EXPECT_EQ(saved.bridgeToken.size(), 32u);
    EXPECT_EQ(saved.bridgeToken.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(core->bridge->token, saved.bridgeToken);
    EXPECT_EQ(s.folders_written, 0) << "the program refreshes them off the main loop, after the start";

    // The first start writes a marker with a stopped session, this process's pid and the exe path.
    auto marker = read_session_json(s.dir.path());
    ASSERT_TRUE(marker);
    EXPECT_FALSE(marker->session.running);
    EXPECT_EQ(marker->pid, 4242u);
    EXPECT_EQ(marker->exe, "/opt/v/vornelix");
    // With no hosts list given, nothing is applied and no event is emitted.
    EXPECT_TRUE(core->hosts.copy().applied.empty());
    EXPECT_TRUE(s.events.events().empty());
}

TEST(Startup, KeepsAnExistingTokenAndSetsTheLanguageFirst)
{
    Startup s;
    Settings settings = Settings::defaults();
    // An existing token is kept as it is, even when it does not look like a generated one.
    settings.bridgeToken = "not-a-uuid";
    settings.language = "en";
    settings.profiles[0].customSites = {"a.example"};
    settings.save(s.dir / "settings.json");
    auto core = s.start({{"x.example"}});
    EXPECT_TRUE(LANG_EN.load());
    EXPECT_EQ(core->bridge->token, "not-a-uuid");
    // The bridge's blocked domains come from the active profile's customSites, while the hosts
    // list comes from the argument passed to start.
    EXPECT_EQ(core->bridge->state.copy().domains, std::vector<std::string>{"a.example"});
    EXPECT_EQ(core->hosts.copy().applied, std::vector<std::string>{"x.example"});
    // The language is process-wide state, so the test restores the default "tr" to keep it from
    // leaking into later tests.
    set_language_from("tr");
}

TEST(Startup, ResumesOnlyARunningUncleanSessionWhoseEndIsAhead)
{
    // A session resumes only if it was running, its exit was not clean, and its end lies strictly
    // after now. With 1000 ms left it resumes; with 0 ms, an end equal to now, it does not.
    struct Case {
        const char* what;
        bool running;
        bool clean_exit;
        std::int64_t ends_in_ms;
        bool resumed;
    } cases[] = {
        {"running, one second left", true, false, 1000, true},
        {"ends now", true, false, 0, false},
        {"ended", true, false, -5000, false},
        {"clean exit", true, true, 60'000, false},
        {"not running", false, false, 60'000, false},
    };
    for (const Case& c : cases) {
        Startup s;
        std::uint64_t now = s.clock.now_ms();
        // The previous session started 60 s before the fake now; only its end moves from case to
        // case.
        GuardState previous{.session = {.running = c.running,
                                        .kind = "pomodoro",
                                        .phase = "focus",
                                        .startedAtMs = now - 60'000,
                                        .phaseStartedMs = now - 60'000,
                                        .endsAtMs = now + c.ends_in_ms,
                                        .focusMin = 25,
                                        .breakMin = 5,
                                        .cycle = 1},
                            .strict = true,
                            .pid = 1,
                            .exe = "old",
                            .cleanExit = c.clean_exit};
        write_session_json(s.dir.path(), previous);
        auto core = s.start();
        SessionInfo live = core->session.copy();
        EXPECT_EQ(live.running, c.resumed) << c.what;
        EXPECT_EQ(core->watch->copy().focus, c.resumed) << c.what;
        auto marker = read_session_json(s.dir.path());
        ASSERT_TRUE(marker);
        // The marker is always rewritten with this process's pid and cleanExit false, whatever the
        // old marker held.
        EXPECT_EQ(marker->pid, 4242u);
        EXPECT_FALSE(marker->cleanExit);
        EXPECT_EQ(marker->session.running, c.resumed) << c.what;
        if (c.resumed) {
            // A resumed session equals the stored one field for field, with no time adjusted.
            EXPECT_EQ(live, previous.session);
        }
        EXPECT_TRUE(s.events.events().empty()) << "a resume announces nothing";
    }
}

TEST(Startup, RecordsACrashedSessionWhoseEndHasPassed)
{
    Startup s;
    std::uint64_t now = s.clock.now_ms();
    // A quick session that started an hour ago was due to end 30 minutes ago. Its recorded focus
    // must be above zero and at most the 1,800,000 ms between start and planned end, not the full
    // hour up to now.
    GuardState previous{.session = {.running = true,
                                    .kind = "quick",
                                    .phase = "focus",
                                    .startedAtMs = now - 3'600'000,
                                    .phaseStartedMs = now - 3'600'000,
                                    .endsAtMs = now - 1'800'000,
                                    .focusMin = 30,
                                    .cycle = 1},
                        .strict = false,
                        .pid = 1,
                        .exe = "old",
                        .cleanExit = false};
    write_session_json(s.dir.path(), previous);
    auto core = s.start();
    EXPECT_FALSE(core->session.copy().running);
    auto stats = core->stats.copy();
    ASSERT_EQ(stats.sessions.size(), 1u);
    EXPECT_GT(stats.sessions[0].focus_ms, 0u);
    EXPECT_LE(stats.sessions[0].focus_ms, 1'800'000u);
    EXPECT_TRUE(s.recovered.has_value());
}

TEST(Startup, UnreadableMarkerResumesNothing)
{
    Startup s;
    // The repeated "session" key makes the marker unreadable, so nothing resumes even though the
    // first copy says running.
    write_text(s.dir / "session.json", R"({"session":{"running":true},"session":{}})");
    auto core = s.start();
    EXPECT_FALSE(core->session.copy().running);
}

#ifndef _WIN32
// Nested data folders that do not exist yet are created, with permission bits 0700, read, write
// and execute for the owner only.
TEST(Startup, CreatesTheDataFolderForThisUserOnly)
{
    Startup s;
    s.data_dir = s.dir / "share" / "app";
    ASSERT_TRUE(s.start());
    struct stat st{};
    ASSERT_EQ(::stat(s.data_dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(std::filesystem::is_regular_file(s.data_dir / "settings.json"));
}
#endif

TEST(Startup, DataFileThatIsAFolderIsKeptAsideAndTheStartGoesOn)
{
    // Each data file path is made a folder with content inside. The start must still succeed,
    // rename the folder to name.broken with its contents intact, and print exactly one stderr line
    // naming it.
    for (const char* name : {"settings.json", "stats.json", "pet.json", "session.json"}) {
        Startup s;
        std::filesystem::create_directories(s.dir / name / "inside");
        testing::internal::CaptureStderr();
        auto core = s.start();
        std::string said = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(core) << name;
        EXPECT_TRUE(std::filesystem::is_directory(s.dir / (std::string(name) + ".broken") / "inside")) << name;
        EXPECT_NE(said.find(std::string(name) + ".broken"), std::string::npos) << name << ": " << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << name << ": " << said;
        // The files this start writes reach the disk again.
        EXPECT_EQ(Settings::load(s.dir / "settings.json").bridgeToken, core->bridge->token) << name;
        EXPECT_TRUE(read_session_json(s.dir.path())) << name;
    }
}

} // namespace
} // namespace vx
