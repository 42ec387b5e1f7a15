/*
 * Checks the Windows process table and process control against real child processes, each a copy
 * of the VX_STANDIN program under a name only this test uses. A full refresh gives path, parent
 * and start time, while a light one leaves parent and start time out. process_alive matches the
 * image name ignoring ASCII case, and end_process ends a child but refuses pid 0 and this process.
 * Also checked: find_descendants does not follow a parent id that a later process reuses, and
 * detached starts keep every argument. The current executable and its override, the single-holder
 * lock file and argument quoting are covered as well.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "enforce/watcher.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "platform/process_table.h"
#include "platform/windows/standin.h"
#include "platform/windows/win_spawn.h"
#include "support/fakes.h"
#include "util/unicode.h"

namespace vx {
namespace {

using test::TempDir;
using ::testing::Contains;
using ::testing::Not;

// The stand-in under a name of the test's own, so that no other process
// shares it.
std::filesystem::path copy_standin(const TempDir& dir, const std::string& name)
{
    // make_preferred turns the forward slashes in the test's names into backslashes, matching the
    // separator Windows uses.
    auto copy = std::filesystem::absolute(dir / name).make_preferred();
    std::filesystem::create_directories(copy.parent_path());
    // copy_file with default options throws if the target exists, so each name can be used once
    // per TempDir.
    std::filesystem::copy_file(std::filesystem::absolute(VX_STANDIN), copy);
    return copy;
}

const ProcessEntry* find_pid(const std::vector<ProcessEntry>& list, std::uint32_t pid)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const ProcessEntry& p) { return p.pid == pid; });
    // The pointer refers into list, so it is valid only while that vector is unchanged.
    return found == list.end() ? nullptr : &*found;
}

// The first process under `image` whose parent is `parent`.
const ProcessEntry* find_child(const std::vector<ProcessEntry>& list, std::uint32_t parent, std::string_view image)
{
    auto found = std::find_if(list.begin(), list.end(), [&](const ProcessEntry& p) {
        // Image names are compared ignoring ASCII case.
        return p.parent == parent && ascii_iequals(p.image_name, image);
    });
    return found == list.end() ? nullptr : &*found;
}

TEST(WindowsProcessTable, ListsAStartedProgramWithPathParentAndStartThenEndsIt)
{
    TempDir dir;
    auto program = copy_standin(dir, "folder with space/vxlisted.exe");
    auto started = win::start(program, {}, win::Detach::no);
    ASSERT_TRUE(started) << started.error();
    auto table = make_process_table();
    auto control = make_process_control();

    const auto& list = table->refresh(WithParents::yes);
    const ProcessEntry* entry = find_pid(list, started->pid());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->image_name, "vxlisted.exe");
    ASSERT_TRUE(entry->path);
    // same_path_text is used rather than ==, so the reported path may differ from the program's in
    // ASCII letter case.
    EXPECT_TRUE(same_path_text(*entry->path, path_text(program))) << *entry->path;
    EXPECT_EQ(entry->parent, control->current_pid());
    const ProcessEntry* self = find_pid(list, control->current_pid());
    ASSERT_TRUE(self && self->created && entry->created);
    // This process started before its child, so its start time is not later.
    EXPECT_LE(*self->created, *entry->created);

    // A light scan leaves the parents and start times out.
    const ProcessEntry* light = find_pid(table->refresh(WithParents::no), started->pid());
    ASSERT_TRUE(light);
    EXPECT_FALSE(light->parent);
    EXPECT_FALSE(light->created);
    // lookup gives the parent even right after a light refresh.
    EXPECT_EQ(table->lookup(started->pid())->parent, control->current_pid());

    EXPECT_TRUE(control->process_alive(started->pid(), "VXLISTED.EXE"));
    // The name must include .exe; process_alive does not add it.
    EXPECT_FALSE(control->process_alive(started->pid(), "vxlisted"));
    EXPECT_FALSE(control->process_alive(0, "vxlisted.exe"));

    EXPECT_EQ(control->end_process(started->pid()), EndOutcome::ended);
    EXPECT_FALSE(control->process_alive(started->pid(), "vxlisted.exe"));
    EXPECT_FALSE(table->lookup(started->pid()));
    // A second end may report gone or failed, but never ended.
    EXPECT_NE(control->end_process(started->pid()), EndOutcome::ended);
    EXPECT_EQ(control->end_process(0), EndOutcome::failed);
    // Ending this process itself is refused.
    EXPECT_EQ(control->end_process(control->current_pid()), EndOutcome::failed);
}

// Windows keeps a dead parent's id in its children and may give that id to
// a later process. Which id the system reuses can't be chosen, so a later
// process read from the same table stands in under the dead parent's id:
// its own start time tells it apart from the parent.
TEST(WindowsProcessTable, AReusedParentIdIsNotFollowed)
{
    TempDir dir;
    auto parent_program = copy_standin(dir, "vxparent.exe");
    auto child_program = copy_standin(dir, "vxorphan.exe");
    auto later_program = copy_standin(dir, "vxlater.exe");
    auto table = make_process_table();
    auto control = make_process_control();

    auto parent = win::start(parent_program, {"--spawn", path_text(child_program)}, win::Detach::no);
    ASSERT_TRUE(parent);
    const ProcessEntry* child = nullptr;
    // Polls up to 100 times, 20 ms apart, because the parent starts its child only after its own
    // start has returned.
    for (int i = 0; i < 100 && !child; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        child = find_child(table->refresh(WithParents::yes), parent->pid(), "vxorphan.exe");
    }
    ASSERT_TRUE(child) << "the child did not start";
    std::uint32_t child_pid = child->pid;
    std::uint32_t parent_pid = parent->pid();
    // While the parent lives, the child is its descendant.
    EXPECT_THAT(find_descendants(table->refresh(WithParents::yes), {parent_pid}), Contains(child_pid));
    ASSERT_EQ(control->end_process(parent_pid), EndOutcome::ended);

    // The clock that stamps processes may tick coarsely: start the later one
    // a tick after.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    auto later = win::start(later_program, {}, win::Detach::no);
    ASSERT_TRUE(later);
    std::vector<ProcessEntry> list = table->refresh(WithParents::yes);
    // list is a copy, so ending these processes leaves it as it was, and reuser below can be
    // edited in it.
    control->end_process(later->pid());
    control->end_process(child_pid);

    const ProcessEntry* orphan = find_pid(list, child_pid);
    ASSERT_TRUE(orphan);
    EXPECT_EQ(orphan->parent, parent_pid); // the dead parent's id stays
    EXPECT_FALSE(find_pid(list, parent_pid));
    auto reuser = std::find_if(list.begin(), list.end(), [&](const ProcessEntry& p) { return p.pid == later->pid(); });
    ASSERT_NE(reuser, list.end());
    ASSERT_TRUE(reuser->created && orphan->created);
    EXPECT_GT(*reuser->created, *orphan->created);
    // Giving the later process the dead parent's pid makes it look like a reused id. Its later
    // start time must keep find_descendants from counting the orphan.
    reuser->pid = parent_pid;
    EXPECT_THAT(find_descendants(list, {parent_pid}), Not(Contains(child_pid)));
    // Without start times only the id would speak, and it would be followed.
    reuser->created.reset();
    EXPECT_THAT(find_descendants(list, {parent_pid}), Contains(child_pid));
}

TEST(WindowsProcessControl, DetachedStartKeepsEveryArgumentWhole)
{
    TempDir dir;
    // The folder name holds &, ^ and %, and the program must still be found at that exact path.
    auto program = copy_standin(dir, "a & b ^ 100%/vxdetached.exe");
    auto log = std::filesystem::absolute(dir / "starts.log");
    test::ScopedVariable logging(L"VX_STANDIN_LOG", log.native());
    auto control = make_process_control();
    const std::vector<std::string> args{"--minimized", "",       "two words",   "say \"hi\"",
                                        "ends\\",      "%PATH%", "a&b|c<d>e^f", "Şükrü ✓"};
    ASSERT_TRUE(control->spawn_detached(program, args));
    // The detached program logs its pid and arguments, and the wait ends once one start is logged
    // or the limit passes.
    auto starts = test::wait_for_starts(log, 1, 5'000);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, args);
    EXPECT_TRUE(control->process_alive(starts[0].pid, "vxdetached.exe"));
    EXPECT_EQ(control->end_process(starts[0].pid), EndOutcome::ended);

    auto missing = control->spawn_detached(dir / "nothing.exe", {});
    ASSERT_FALSE(missing);
    // The error names the program that is missing.
    EXPECT_NE(missing.error().find("nothing.exe"), std::string::npos) << missing.error();
}

TEST(WindowsProcessControl, CurrentExecutableAndItsOverride)
{
    auto control = make_process_control();
    auto exe = control->current_exe();
    ASSERT_TRUE(exe);
    EXPECT_TRUE(ascii_iequals(path_text(exe->filename()), "test_platform.exe")) << path_text(*exe);
    // A path given to make_process_control replaces the running executable's path.
    EXPECT_EQ(make_process_control("C:\\x\\v.exe")->current_exe().value(), std::filesystem::path("C:\\x\\v.exe"));
}

TEST(WindowsProcessControl, TheLockKeepsOneHolderAndDiesWithIt)
{
    TempDir dir;
    auto control = make_process_control();
    auto file = dir / "guardian.lock";
    EXPECT_EQ(control->lock_held(file), false);
    {
        auto lock = control->try_lock(file);
        ASSERT_TRUE(lock);
        // A second try_lock fails while the first lock object lives, even from the same process.
        EXPECT_FALSE(control->try_lock(file));
        EXPECT_EQ(control->lock_held(file), true);
    }
    // The lock ends when its object is destroyed.
    EXPECT_EQ(control->lock_held(file), false);
    EXPECT_TRUE(control->try_lock(file));
    // A lock file in a folder that does not exist cannot be taken.
    EXPECT_FALSE(control->try_lock(dir / "no folder" / "guardian.lock"));
}

TEST(WindowsSpawn, ArgumentQuotingCases)
{
    // Quotes are added only for an empty argument, a space or a tab. Backslashes are doubled only
    // before a quote or the closing quote, and an inner quote is escaped with a backslash, as the
    // last two quoted cases show.
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"plain", L"plain"},
        {L"", L"\"\""},
        {L"two words", L"\"two words\""},
        {L"tab\there", L"\"tab\there\""},
        {L"C:\\a b\\", L"\"C:\\a b\\\\\""},
        {L"say \"hi\"", L"\"say \\\"hi\\\"\""},
        {L"back\\\"slash", L"\"back\\\\\\\"slash\""},
        {L"C:\\no\\space", L"C:\\no\\space"},
    };
    for (const auto& [argument, quoted] : cases)
        EXPECT_EQ(win::quote_argument(argument), quoted);
}

} // namespace
} // namespace vx
