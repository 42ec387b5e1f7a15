/*
 * Exercises the step that writes the hosts block with administrator rights.
 * run_elevated_hosts_apply writes the domain list as a JSON request into a private temporary
 * folder, runs the program from current_exe with --hosts-apply and the request path, and deletes
 * both afterwards. hosts_worker wraps that run, records the outcome in core->hosts, sends a
 * session-changed event and, on failure, shows a note and schedules a retry. The fixture's program
 * is a shell script that records its arguments, the request and the file modes, then exits with a
 * chosen code. Later cases cover the failure note texts, the thread from start_hosts_worker,
 * removal at quit, and a full run of the built program against a bind-mounted /etc.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "core/core.h"
#include "enforce/hosts_text.h"
#include "enforce/hosts_worker.h"
#include "enforce/process_fakes.h"
#include "platform/elevation.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;
using test::FakeProcessControl;
using test::read_text;
using test::write_text;

// A Core whose program is a stand-in script: it records what it was given
// and ends with a chosen code. Run as root, it is started directly.
struct HostsWorkerTest : ::testing::Test {
    CoreFixture f;
    FakeProcessControl control;
    std::unique_ptr<Core> core;
    // Base path of the files the script writes: the arguments go to record, the request copy to
    // record.req, and the modes to record.mode.
    std::filesystem::path record = f.dir / "record";

    void SetUp() override
    {
        // Only root starts the program directly; for any other user the elevation would stop and
        // prompt, so the fixture skips.
        if (::geteuid() != 0)
            GTEST_SKIP() << "the elevated run would ask for approval";
        // LANG_EN is global. It is set here so the notes come out in English, and TearDown puts it
        // back for other tests.
        LANG_EN = true;
        Services services = f.services();
        services.processes = &control;
        // hosts_applied seeds the state as if old.com had been applied before; the failure rows
        // expect to find it unchanged.
        core = std::make_unique<Core>(CoreInit{.data_dir = f.dir.path(),
                                               .services = services,
                                               .watch = f.watch,
                                               .bridge = f.bridge,
                                               .settings = Settings::defaults(),
                                               .stats = {},
                                               .pet = {},
                                               .hosts_applied = {"old.com"}});
    }
    void TearDown() override { LANG_EN = false; }

    // The stand-in program, in a folder whose name has an apostrophe.
    void program_exits_with(int code)
    {
        // The apostrophe and the space in the folder name check that the path reaches the shell
        // correctly quoted.
        control.exe = f.dir / "it's here" / "vornelix";
        // The script prints each argument on its own line, copies its second argument (the request
        // path) to record.req, and writes the octal modes of that file and its folder, one per
        // line, to record.mode. It then exits with code.
        write_text(control.exe,
                   "#!/bin/sh\n"
                   "printf '%s\\n' \"$@\" > '"
                       + record.string()
                       + "'\n"
                         "cat \"$2\" > '"
                       + record.string()
                       + ".req'\n"
                         "stat -c %a \"$2\" \"$(dirname \"$2\")\" > '"
                       + record.string()
                       + ".mode'\n"
                         "exit "
                       + std::to_string(code) + "\n");
        // owner_all gives mode 700, so the script can be executed.
        std::filesystem::permissions(control.exe, std::filesystem::perms::owner_all);
    }
};

TEST_F(HostsWorkerTest, RunsTheProgramElevatedWithAPrivateRequest)
{
    program_exits_with(0);
    ASSERT_TRUE(run_elevated_hosts_apply(control, {"a.com", "b.com"}));
    auto lines = read_text(record);
    // The first argument line is --hosts-apply plus a newline, 14 bytes. substr(14, size - 15)
    // keeps the path and drops its own trailing newline.
    ASSERT_TRUE(lines.starts_with("--hosts-apply\n"));
    std::filesystem::path request = lines.substr(14, lines.size() - 15);
    EXPECT_EQ(request.filename(), "quor-hosts.json");
    EXPECT_EQ(read_text(record.string() + ".req"), R"({"domains":["a.com","b.com"]})");
    // A file only the user reads, in a folder only the user enters.
    EXPECT_EQ(read_text(record.string() + ".mode"), "600\n700\n");
    // Both deleted after the run.
    EXPECT_FALSE(std::filesystem::exists(request));
    // The request's folder is removed too, not just the file.
    EXPECT_FALSE(std::filesystem::exists(request.parent_path()));

    // Two runs never share a request file.
    ASSERT_TRUE(run_elevated_hosts_apply(control, {}));
    // The second run records a different request path, so the record text differs from the first.
    EXPECT_NE(read_text(record), lines);
}

// Each row runs the direct call and then hosts_worker with one script exit code, or with a program
// path that does not exist (code -1). Every code is tried with an apply list and with the empty
// list that means removal.
TEST_F(HostsWorkerTest, OutcomeTable)
{
    struct Case {
        int code; // -1: the program can't be started
        std::vector<std::string> domains;
        const char* error;
        const char* title;
    };
    const std::vector<std::string> apply{"a.com"};
    const Case cases[] = {
        {0, apply, nullptr, nullptr},
        {2, apply, "declined", "Hosts block wasn't written"},
        {4, apply, "exit 4", "Couldn't write the hosts block"},
        {-1, apply, "No such file or directory", "Couldn't write the hosts block"},
        {0, {}, nullptr, nullptr},
        {2, {}, "declined", "Couldn't remove the hosts block"},
        {4, {}, "exit 4", "Couldn't remove the hosts block"},
        {-1, {}, "No such file or directory", "Couldn't remove the hosts block"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.code) + (c.domains.empty() ? " removal" : " apply"));
        if (c.code < 0)
            control.exe = f.dir / "missing" / "vornelix";
        else
            program_exits_with(c.code);
        auto direct = run_elevated_hosts_apply(control, c.domains);
        // The error text is "declined" for the declining exit code, "exit 4" for exit code 4, and
        // the system's error text when the program can't be started.
        EXPECT_EQ(direct ? std::string() : direct.error().text, c.error ? c.error : "");
        if (!direct) {
            // The failure kind follows the same split: declined, exited, or not_run when nothing
            // was started.
            const auto kind = c.code == kElevationDeclined ? HostsApplyFailure::declined
                : c.code < 0                               ? HostsApplyFailure::not_run
                                                           : HostsApplyFailure::exited;
            EXPECT_EQ(direct.error().kind, kind);
        }

        // Seeds an earlier failed attempt and a claimed busy flag, so the row can see which of
        // them hosts_worker resets.
        core->hosts.with([](HostsState& h) {
            h = HostsState{
                .applied = {"old.com"}, .failed = std::vector<std::string>{"x.com"}, .retryAtMs = 7, .busy = true};
        });
        f.events.clear();
        std::size_t notes = f.notifier.shown().size();
        // hosts_worker runs on this thread, so its effects can be checked right after.
        hosts_worker(*core, c.domains);

        HostsState h = core->hosts.copy();
        EXPECT_FALSE(h.busy);
        // Success or failure, busy is cleared and exactly one session-changed event with a null
        // payload is sent.
        EXPECT_EQ(f.events.names(), std::vector<std::string>{"session-changed"});
        EXPECT_EQ(f.events.events()[0].payload, "null");
        if (!c.error) {
            EXPECT_EQ(h.applied, c.domains);
            EXPECT_FALSE(h.failed);
            EXPECT_EQ(f.notifier.shown().size(), notes);
        } else {
            EXPECT_EQ(h.applied, std::vector<std::string>{"old.com"});
            EXPECT_EQ(h.failed, c.domains);
            EXPECT_EQ(h.retryAtMs, f.clock.now_ms() + 300'000);
            ASSERT_EQ(f.notifier.shown().size(), notes + 1);
            EXPECT_EQ(f.notifier.shown().back().first, c.title);
        }
    }
}

// Each failure says what happened: a refusal, nobody there to ask (no
// polkit agent), or neither; and a removal names the hosts file as this
// system does.
TEST(HostsFailureNote, SaysWhatHappened)
{
    // removal picks the removal wording and english picks the language; each row gives the exact
    // title and body expected.
    struct Case {
        bool removal;
        HostsApplyFailure failure;
        bool english;
        const char* title;
        const char* body;
    };
    using F = HostsApplyFailure;
    const Case cases[] = {
        {false, F::declined, true, "Hosts block wasn't written",
         "Administrator approval wasn't given. Site blocking continues with the browser extension only."},
        {false, F::no_agent, true, "Couldn't write the hosts block",
         "No authentication agent (polkit) is running to ask for administrator approval. Site blocking continues "
         "with the browser extension only."},
        {false, F::exited, true, "Couldn't write the hosts block",
         "Site blocking continues with the browser extension only."},
        {true, F::declined, true, "Couldn't remove the hosts block",
         "Administrator approval wasn't given. You can delete the Vornelix block in /etc/hosts."},
        {true, F::no_agent, true, "Couldn't remove the hosts block",
         "No authentication agent (polkit) is running to ask for administrator approval. You can delete the "
         "Vornelix block in /etc/hosts."},
        {true, F::not_run, true, "Couldn't remove the hosts block", "You can delete the Vornelix block in /etc/hosts."},
        {true, F::declined, false, "Hosts engeli kaldırılamadı",
         "Yönetici onayı verilmedi. Siteler açık kalmazsa /etc/hosts dosyasındaki Vornelix bloğunu silebilirsin."},
        {false, F::no_agent, false, "Hosts engeli yazılamadı",
         "Yönetici onayını soracak bir kimlik doğrulama aracı (polkit) çalışmıyor. Site engeli sadece tarayıcı "
         "eklentisiyle sürüyor."},
    };
    for (const Case& c : cases) {
        // The note text depends on the global language flag, so the flag is set per row and reset
        // after the loop.
        LANG_EN = c.english;
        HostsFailureNote note = hosts_failure_note(c.removal, c.failure);
        EXPECT_EQ(note.title, c.title) << c.body;
        EXPECT_EQ(note.body, c.body);
    }
    LANG_EN = false;
}

// start_hosts_worker runs the same work on another thread and reports whether the thread was
// started.
TEST_F(HostsWorkerTest, StartedWorkerClearsBusy)
{
    program_exits_with(0);
    core->hosts.with([](HostsState& h) { h.busy = true; });
    f.events.clear();
    ASSERT_TRUE(start_hosts_worker(*core, {"a.com"}));
    // The event is the worker's last touch of the program's state.
    for (int i = 0; i < 500 && f.events.events().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above waits for the event, polling up to 500 times at 10 ms. Once the event has
    // arrived, busy must already be false and the new list applied.
    EXPECT_FALSE(core->hosts.copy().busy);
    EXPECT_EQ(core->hosts.copy().applied, std::vector<std::string>{"a.com"});
}

// A thread plays an engine worker that holds busy for 200 ms, then records late.com as applied.
// remove_hosts_block_at_quit must wait for busy to drop, claim it, and run a removal with an empty
// list. That leaves applied empty and busy still set.
TEST_F(HostsWorkerTest, QuitRemovalWaitsForAWorkerAndKeepsBusyClaimed)
{
    program_exits_with(0);
    core->hosts.with([](HostsState& h) { h.busy = true; });
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        core->hosts.with([](HostsState& h) {
            h.applied = {"late.com"};
            h.busy = false;
        });
    });
    remove_hosts_block_at_quit(*core);
    worker.join();
    HostsState h = core->hosts.copy();
    EXPECT_TRUE(h.applied.empty());
    EXPECT_TRUE(h.busy); // no engine worker may start while the program ends
    EXPECT_EQ(read_text(record.string() + ".req"), R"({"domains":[]})");

    // Nothing applied: no elevated run at all.
    std::filesystem::remove(record);
    // With busy free and nothing applied, no program runs, so no record file appears.
    core->hosts.with([](HostsState& h) { h.busy = false; });
    remove_hosts_block_at_quit(*core);
    EXPECT_FALSE(std::filesystem::exists(record));

    // A failed removal leaves everything but busy as it was.
    program_exits_with(2);
    // A fresh state with only a.com applied, followed by a declining exit at quit.
    core->hosts.with([](HostsState& h) { h = HostsState{.applied = {"a.com"}}; });
    remove_hosts_block_at_quit(*core);
    EXPECT_EQ(core->hosts.copy().applied, std::vector<std::string>{"a.com"});
    EXPECT_FALSE(core->hosts.copy().failed);
    // Unlike a failure in hosts_worker, a failed removal at quit marks nothing as failed and shows
    // no note.
    EXPECT_EQ(f.notifier.shown().size(), 0u);
}

// The whole path: the worker runs the real program elevated, which writes
// a hosts file that is a temporary one inside a private mount namespace.
TEST_F(HostsWorkerTest, RealProgramWritesAndRemovesTheBlock)
{
    // VX_BINARY_DIR names the folder of the built program. The case skips if that program is
    // missing or a private mount namespace can't be made.
    std::filesystem::path program = std::filesystem::path(VX_BINARY_DIR) / "vornelix";
    if (!std::filesystem::exists(program))
        GTEST_SKIP() << "program not built";
    if (std::system("unshare -m true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no private mount namespace here";
    auto etc = f.dir / "etc";
    write_text(etc / "hosts", "127.0.0.1 localhost\n");
    control.exe = f.dir / "elevated-vornelix";
    // The script enters a new mount namespace, bind-mounts the test's etc folder over /etc there,
    // and runs the real program with the script's own arguments. Inside sh -c, $0 is the etc
    // folder and $1 the program path.
    write_text(control.exe,
               "#!/bin/sh\nexec unshare -m sh -c 'mount --bind \"$0\" /etc && exec \"$1\" \"$2\" \"$3\"' '"
                   + etc.string() + "' '" + program.string() + "' \"$@\"\n");
    std::filesystem::permissions(control.exe, std::filesystem::perms::owner_all);

    hosts_worker(*core, {"a.com"});
    // The block is appended straight after the user line, which already ends in a newline.
    EXPECT_EQ(read_text(etc / "hosts"), "127.0.0.1 localhost\n" + hosts_block_text({"a.com"}));
    EXPECT_EQ(core->hosts.copy().applied, std::vector<std::string>{"a.com"});
    remove_hosts_block_at_quit(*core);
    // Removal at quit restores the original file exactly and clears the applied list.
    EXPECT_EQ(read_text(etc / "hosts"), "127.0.0.1 localhost\n");
    EXPECT_TRUE(core->hosts.copy().applied.empty());
}

} // namespace
} // namespace vx
