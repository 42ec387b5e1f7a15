#include <gtest/gtest.h>

#include "platform/elevation.h"
#include "platform/linux/pkexec.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::TempDir;
using test::write_text;

// pkexec's exit alone can't tell a refusal from nobody being there to ask:
// both end with 127, and only its message differs.
TEST(PkexecOutcome, RefusalsAndAMissingAgentAreToldApart)
{
    struct Case {
        int code;
        const char* errors;
        int want;
    };
    const Case cases[] = {
        {0, "", 0},
        {4, "", 4},
        {126, "", kElevationDeclined},
        {127, "Error executing command as another user: Not authorized\n\nThis incident has been reported.\n",
         kElevationDeclined},
        {127, "Error executing command as another user: No authentication agent found.\n", kElevationNoAgent},
        {126, "Error executing command as another user: No authentication agent found.\n", kElevationNoAgent},
        // The program's own exit code is never taken for pkexec's message.
        {3, "No authentication agent found", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(linux_pkexec::outcome(c.code, c.errors), c.want) << c.code << " " << c.errors;
}

// A stand-in pkexec: says what the real one says in each situation.
TEST(PkexecRun, ReadsWhatPkexecSays)
{
    TempDir dir;
    auto pkexec = [&](std::string_view name, std::string_view body) {
        auto path = dir / name;
        write_text(path, "#!/bin/sh\n" + std::string(body));
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    };
    auto no_agent = pkexec("no-agent",
                           "echo 'Error executing command as another user: No authentication agent "
                           "found.' >&2\nexit 127\n");
    auto refused = pkexec("refused", "echo 'Error executing command as another user: Not authorized' >&2\nexit 127\n");
    auto runs = pkexec("runs", "exec \"$@\"\n");
    auto program = pkexec("program", "[ \"$1\" = --hosts-apply ] && exit 4\nexit 9\n");

    EXPECT_EQ(linux_pkexec::run(no_agent, program, {"--hosts-apply", "x"}), kElevationNoAgent);
    EXPECT_EQ(linux_pkexec::run(refused, program, {"--hosts-apply", "x"}), kElevationDeclined);
    EXPECT_EQ(linux_pkexec::run(runs, program, {"--hosts-apply", "x"}), 4);
    auto missing = linux_pkexec::run(dir / "no-pkexec", program, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "No such file or directory");
}

} // namespace
} // namespace vx
