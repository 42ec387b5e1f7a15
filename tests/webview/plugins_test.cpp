#include "webview/plugins.h"

#include <atomic>
#include <chrono>
#include <thread>

#include <glib.h>
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace vx {
namespace {

using namespace test;

TEST(Autostart, EntryStartsTheProgramMinimisedAndComesAndGoes)
{
    TempDir dir;
    Autostart autostart(dir / "autostart" / "com.sarn.quintarello.desktop", "/opt/My \"Apps\"/vornelix");
    EXPECT_FALSE(autostart.is_enabled());
    ASSERT_TRUE(autostart.enable());
    EXPECT_TRUE(autostart.is_enabled());
    std::string entry = read_text(autostart.entry());
    EXPECT_TRUE(entry.starts_with("[Desktop Entry]\n"));
    EXPECT_NE(entry.find("\nType=Application\n"), std::string::npos);
    EXPECT_NE(entry.find("\nName=Vornelix\n"), std::string::npos);
    EXPECT_NE(entry.find("\nExec=\"/opt/My \\\\\"Apps\\\\\"/vornelix\" --minimized\n"), std::string::npos);
    // Enabling again keeps one entry; disabling twice is fine.
    ASSERT_TRUE(autostart.enable());
    ASSERT_TRUE(autostart.disable());
    EXPECT_FALSE(autostart.is_enabled());
    EXPECT_TRUE(autostart.disable());
}

// The Exec line as a desktop reads it: first the key file's escapes
// (a reader that refuses unknown ones, as the session's autostart
// generator does), then the quoting, which follows the shell's double
// quotes. Every path must come back whole, followed by `--minimized`.
TEST(Autostart, ExecLineGivesBackTheExactPath)
{
    const char* paths[] = {
        "/opt/Vornelix/vornelix", "/home/ayşe/My Apps/vornelix", "/opt/My \"Apps\"/vornelix", "/opt/$HOME/vornelix",
        "/opt/`id`/vornelix",     "/opt/back\\slash/vornelix",   "/opt/it's/vornelix",
    };
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        std::string entry = Autostart("/unused.desktop", path).desktop_entry();
        GKeyFile* file = g_key_file_new();
        GError* error = nullptr;
        ASSERT_TRUE(g_key_file_load_from_data(file, entry.c_str(), entry.size(), G_KEY_FILE_NONE, &error));
        gchar* exec = g_key_file_get_string(file, "Desktop Entry", "Exec", &error);
        EXPECT_EQ(error, nullptr) << error->message;
        g_clear_error(&error);
        ASSERT_NE(exec, nullptr);
        gchar** argv = nullptr;
        ASSERT_TRUE(g_shell_parse_argv(exec, nullptr, &argv, nullptr)) << exec;
        std::vector<std::string> args(argv, argv + g_strv_length(argv));
        EXPECT_EQ(args, (std::vector<std::string>{path, "--minimized"}));
        g_strfreev(argv);
        g_free(exec);
        g_key_file_free(file);
    }
}

// Runs the default main context until `done` or a few seconds passed.
template <class Done>
bool pump_until(Done done)
{
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        g_main_context_iteration(nullptr, FALSE);
    return done();
}

TEST(SingleInstance, SecondStartHandsItsArgumentsToTheFirst)
{
    TempDir dir;
    auto socket = dir / "run" / "com.sarn.quintarello.sock";
    std::vector<std::string> seen_args;
    std::string seen_cwd;
    int calls = 0;
    auto [role, guard]
        = SingleInstance::acquire(socket, {"vornelix"}, "/first", [&](std::vector<std::string> args, std::string cwd) {
              seen_args = std::move(args);
              seen_cwd = std::move(cwd);
              ++calls;
          });
    ASSERT_EQ(role, SingleInstance::Outcome::primary);
    ASSERT_TRUE(guard);

    // The hand-over blocks on the connection; the first instance's loop
    // answers it on this thread once the second returns.
    auto [second, none] = SingleInstance::acquire(socket, {"vornelix", "--minimized", "ü"}, "/second",
                                                  [](auto, auto) { ADD_FAILURE(); });
    EXPECT_EQ(second, SingleInstance::Outcome::handed_over);
    EXPECT_FALSE(none);
    ASSERT_TRUE(pump_until([&] { return calls == 1; }));
    EXPECT_EQ(seen_args, (std::vector<std::string>{"vornelix", "--minimized", "ü"}));
    EXPECT_EQ(seen_cwd, "/second");
}

TEST(SingleInstance, ALeftoverSocketOfAnEndedRunDoesNotBlockTheStart)
{
    TempDir dir;
    auto socket = dir / "app.sock";
    {
        auto [role, guard] = SingleInstance::acquire(socket, {}, "/", [](auto, auto) { });
        ASSERT_EQ(role, SingleInstance::Outcome::primary);
    }
    write_text(socket, "stale"); // a plain file where the socket was
    auto [role, guard] = SingleInstance::acquire(socket, {}, "/", [](auto, auto) { });
    EXPECT_EQ(role, SingleInstance::Outcome::primary);
    EXPECT_TRUE(guard);
}

// Starts at the same moment (a double click on the launcher): one of them
// runs, every other hands over to it.
TEST(SingleInstance, StartsAtOnceLeaveExactlyOnePrimary)
{
    for (int round = 0; round < 20; ++round) {
        TempDir dir;
        auto socket = dir / "app.sock";
        constexpr int starts = 6;
        std::atomic<int> ready{0};
        std::vector<std::unique_ptr<SingleInstance>> guards(starts);
        std::vector<SingleInstance::Outcome> roles(starts);
        std::vector<std::thread> threads;
        for (int i = 0; i < starts; ++i) {
            threads.emplace_back([&, i] {
                ++ready;
                while (ready.load() < starts) {
                }
                auto [role, guard] = SingleInstance::acquire(socket, {"vornelix"}, "/", [](auto, auto) { });
                roles[i] = role;
                guards[i] = std::move(guard);
            });
        }
        for (auto& thread : threads)
            thread.join();
        int primaries = 0;
        for (auto role : roles)
            primaries += role == SingleInstance::Outcome::primary;
        ASSERT_EQ(primaries, 1) << "round " << round;
        guards.clear(); // while the folder still exists
    }
}

} // namespace
} // namespace vx
