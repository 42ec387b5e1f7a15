// The account from sign-in to restart, against a stand-in service that keeps
// the progress document it is sent, with the core's own session recording
// starting the background syncs.

#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "account/commands.h"
#include "account/sync.h"
#include "core/core.h"
#include "core/session.h"

namespace vx {
namespace {

using test::ScriptedAnswer;
using test::token_body;

// The service's progress table for one user: the upload replaces the row,
// the read answers it.
struct ProgressTable {
    std::mutex mutex;
    std::optional<Json> row;

    void install(test::StandIn& service)
    {
        service.handler(test::kProgressPath, [this](const test::RecordedRequest& request) {
            std::lock_guard lock(mutex);
            if (request.method == "POST") {
                auto rows = parse_json_strict(request.body);
                if (!rows || !rows->is_array() || rows->size() != 1)
                    return ScriptedAnswer{400, "{}"};
                row = (*rows)[0];
                return ScriptedAnswer{201, ""};
            }
            if (!row)
                return ScriptedAnswer{200, "[]"};
            return ScriptedAnswer{200, Json::array({Json{{"data", (*row)["data"]}}}).dump()};
        });
    }
    Json data()
    {
        std::lock_guard lock(mutex);
        return row ? (*row)["data"] : Json();
    }
};

// One run of the program: its Core loaded from the data folder and its
// account context, with the core's sync hook on that context.
struct ProgramRun {
    ProgramRun(const std::filesystem::path& data_dir, test::FakeStore& store, const AccountConfig& config)
        : account([config] { return std::optional(config); }, store)
    {
        Services services{.clock = &clock, .notifier = &notifier, .events = &events};
        services.spawn_sync = [this](Core& c) { spawn_sync(account, c); };
        core = std::make_unique<Core>(CoreInit{
            .data_dir = data_dir,
            .services = services,
            .watch = std::make_shared<Guarded<WatchState>>(),
            .bridge = std::make_shared<BridgeState>("0123456789abcdef0123456789abcdef"),
            .settings = Settings::load(data_dir / "settings.json"),
            .stats = Stats::load(data_dir / "stats.json"),
            .pet = {},
            .hosts_applied = {},
        });
    }
    ~ProgramRun() { wait_for_sync(); }

    void wait_for_sync()
    {
        for (int i = 0; i < 2000 && account.sync_busy.load(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    test::FakeClock clock;
    test::RecordingNotifier notifier;
    test::RecordingEvents events;
    AccountContext account;
    std::unique_ptr<Core> core;
};

TEST(AccountEndToEndTest, SignInSessionSignOutRestart)
{
    test::StandIn service;
    test::FakeStore store;
    test::TempDir first_computer;
    test::TempDir second_computer;
    ProgressTable table;
    table.install(service);
    service.script(test::kTokenPath, ScriptedAnswer{200, token_body("r1", "a1", "ada@example.com", "user-1")});
    service.script(test::kProfilesPath, ScriptedAnswer{200, R"([{"display_name":"Ada"}])"});

    {
        ProgramRun run(first_computer.path(), store, service.config());
        run.core->settings.with([](Settings& s) { s.dinoName = "Rexy"; });
        auto signed_in = account_sign_in(run.account, *run.core, "ada@example.com", "pw");
        ASSERT_TRUE(signed_in.has_value());
        EXPECT_EQ(signed_in->synced, true);
        EXPECT_EQ(table.data()["sessions"].size(), 0u);

        // A recorded session starts a background sync that uploads it.
        ASSERT_TRUE(start_session(*run.core, false, 25, 5).has_value());
        run.clock.advance(20 * 60'000);
        ASSERT_TRUE(stop_session(*run.core).has_value());
        run.wait_for_sync();
        Json data = table.data();
        ASSERT_EQ(data["sessions"].size(), 1u);
        EXPECT_EQ(data["sessions"][0]["focus_ms"], 20 * 60'000);
        EXPECT_EQ(data["total_focus_ms"], 20 * 60'000);
        EXPECT_EQ(data["dino_name"], "Rexy");
        EXPECT_EQ(load_stored_account(store)->refresh_token, "r1");

        EXPECT_EQ(account_sign_out(run.account), AccountStatus{.enabled = true});
    }

    service.clear();
    {
        // Restart: nobody is signed in; the start-up sync asks nothing.
        ProgramRun run(first_computer.path(), store, service.config());
        run.core->services.spawn_sync(*run.core);
        run.wait_for_sync();
        EXPECT_TRUE(service.requests().empty());
        EXPECT_EQ(account_status(run.account), AccountStatus{.enabled = true});
        EXPECT_EQ(run.core->stats.copy().sessions.size(), 1u);
    }

    {
        // Another computer signs in: the session and the pet's name come over.
        ProgramRun run(second_computer.path(), store, service.config());
        auto signed_in = account_sign_in(run.account, *run.core, "ada@example.com", "pw");
        ASSERT_TRUE(signed_in.has_value());
        EXPECT_EQ(signed_in->synced, true);
        Stats stats = run.core->stats.copy();
        ASSERT_EQ(stats.sessions.size(), 1u);
        EXPECT_EQ(stats.total_focus_ms, 20u * 60'000);
        EXPECT_EQ(run.core->settings.copy().dinoName, "Rexy");
        EXPECT_EQ(Stats::load(second_computer / "stats.json").sessions.size(), 1u);
        EXPECT_EQ(run.events.names(), std::vector<std::string>{"pet-changed"});

        // A second sync changes nothing more.
        run.events.clear();
        EXPECT_TRUE(sync_progress(run.account, *run.core).has_value());
        EXPECT_EQ(run.core->stats.copy(), stats);
        EXPECT_TRUE(run.events.names().empty());
    }
}

} // namespace
} // namespace vx
