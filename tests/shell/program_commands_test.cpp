// The program's command table. That the page names the same commands with
// the same keys is checked on the page's side (ui/src/contract.test.ts),
// against the contract the build writes from this table.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/program_commands.h"

namespace vx {
namespace {

// The commands that wait on the network or walk the disk run on the pool.
TEST(ProgramCommands, SlowCommandsRunOnThePool)
{
    const CommandTable table = program_commands({});
    std::vector<std::string> tasks;
    for (const CommandTable::Entry& entry : table.entries())
        if (entry.run == CommandRun::task)
            tasks.emplace_back(entry.name);
    EXPECT_EQ(tasks,
              (std::vector<std::string>{"account_status", "account_sign_in", "list_running_apps", "list_installed_apps",
                                        "get_app_icons"}));
}

} // namespace
} // namespace vx
