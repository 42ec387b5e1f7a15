/*
 * Checks the Windows elevation path. argument_string joins arguments into one command line that
 * quotes only where needed. The fixed PowerShell script takes the program and its arguments from
 * environment variables. run_through_powershell starts the shell with that script and those
 * variables and returns its exit code. run_elevated, when the process is already elevated, starts
 * the program itself.
 */
#include <gtest/gtest.h>

#include "platform/elevation.h"
#include "platform/path_text.h"
#include "platform/windows/elevation_script.h"
#include "platform/windows/standin.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::ScopedVariable;
using test::TempDir;

TEST(WindowsElevation, ArgumentStringKeepsEachArgumentWhole)
{
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    // An argument is quoted when it is empty or holds a space. A trailing backslash inside quotes
    // is doubled so that it does not escape the closing quote, as in the fourth case.
    const Case cases[] = {
        {{"--hosts-apply", "C:\\Temp\\quor-hosts-1.json"}, "--hosts-apply C:\\Temp\\quor-hosts-1.json"},
        {{"--hosts-apply", "C:\\Users\\Ann Lee\\Temp\\q.json"}, "--hosts-apply \"C:\\Users\\Ann Lee\\Temp\\q.json\""},
        // Quote characters of every kind stay data: the text never reaches a parser of script.
        {{"--hosts-apply", "C:\\O'Brien\\x’y‘z‚w‛.json"}, "--hosts-apply C:\\O'Brien\\x’y‘z‚w‛.json"},
        {{"--hosts-apply", "C:\\a b\\"}, "--hosts-apply \"C:\\a b\\\\\""},
        {{"--hosts-apply", ""}, "--hosts-apply \"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(win::argument_string(c.args), c.line);
}

TEST(WindowsElevation, ScriptHoldsNoPathAndPassesTheExitCodeOn)
{
    // The script is fixed text; paths arrive through the environment.
    EXPECT_NE(win::kElevationScript.find("-FilePath $env:VORNELIX_ELEVATED_PROGRAM"), std::string_view::npos);
    EXPECT_NE(win::kElevationScript.find("-ArgumentList $env:VORNELIX_ELEVATED_ARGUMENTS"), std::string_view::npos);
    EXPECT_NE(win::kElevationScript.find("-Verb RunAs"), std::string_view::npos);
    EXPECT_NE(win::kElevationScript.find("-Wait -PassThru"), std::string_view::npos);
    EXPECT_EQ(win::kElevationScript.find('\''), std::string_view::npos);

    // A stand-in PowerShell notes what it was given and ends with the code
    // asked for.
    TempDir dir;
    auto log = std::filesystem::absolute(dir / "shell.log");
    ScopedVariable logging(L"VX_STANDIN_LOG", log.native());
    ScopedVariable exit_with(L"VX_STANDIN_EXIT", L"0");
    auto program = std::filesystem::path(L"C:\\Program Files\\Vornelix\\O'Brien’s\\vornelix.exe");
    std::vector<std::string> args{"--hosts-apply", "C:\\Users\\Ann Lee\\AppData\\Local\\Temp\\quor-hosts-7.json"};
    // The shell path given here is the VX_STANDIN program, so the test sees exactly the command
    // line and environment that run_through_powershell builds.
    auto code = win::run_through_powershell(std::filesystem::absolute(VX_STANDIN), program, args);
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 0);
    auto starts = test::read_standin_log(log);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(
        starts[0].args,
        (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", std::string(win::kElevationScript)}));
    // The arguments variable holds the argument_string form, with the spaced path quoted; the
    // program variable holds the UTF-8 text of the path.
    EXPECT_EQ(starts[0].variables,
              (std::vector<std::string>{"VORNELIX_ELEVATED_PROGRAM=" + path_text(program),
                                        "VORNELIX_ELEVATED_ARGUMENTS=--hosts-apply \"C:\\Users\\Ann "
                                        "Lee\\AppData\\Local\\Temp\\quor-hosts-7.json\""}));

    // A refusal lands in the script's catch: exit code 2.
    ScopedVariable refused(L"VX_STANDIN_EXIT", L"2");
    // The shell's exit code is passed through unchanged.
    EXPECT_EQ(win::run_through_powershell(std::filesystem::absolute(VX_STANDIN), program, args), 2);
    // A shell that does not exist gives an error rather than an exit code.
    auto missing = win::run_through_powershell(dir / "no-powershell.exe", program, args);
    EXPECT_FALSE(missing);
}

TEST(WindowsElevation, AnElevatedProcessRunsTheProgramDirectly)
{
    // Skipped unless the process already has administrator rights, since only then does
    // run_elevated start the program directly.
    if (!win::running_elevated())
        GTEST_SKIP() << "this process has no administrator rights";
    auto code = run_elevated(std::filesystem::absolute(VX_STANDIN), {"--exit", "4"});
    ASSERT_TRUE(code) << code.error();
    EXPECT_EQ(*code, 4);
    // A program that cannot be found gives an error rather than a code.
    EXPECT_FALSE(run_elevated(std::filesystem::path("C:\\no such folder\\x.exe"), {}));
}

} // namespace
} // namespace vx
