#include <gtest/gtest.h>

#include "enforce/hosts_block.h"
#include "platform/path_text.h"
#include "platform/windows/standin.h"
#include "program/windows/program_runner.h"
#include "shell/run_modes.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::read_text;
using test::run_program;
using test::TempDir;
using test::write_text;

// The block for example.com and Bad.com (lower-cased), as it closes a file
// that ends without a line break: without one of its own.
constexpr std::string_view kBlock = "# >>> Vornelix >>>\r\n"
                                    "127.0.0.1 example.com\r\n::1 example.com\r\n"
                                    "127.0.0.1 www.example.com\r\n::1 www.example.com\r\n"
                                    "127.0.0.1 m.example.com\r\n::1 m.example.com\r\n"
                                    "127.0.0.1 bad.com\r\n::1 bad.com\r\n"
                                    "127.0.0.1 www.bad.com\r\n::1 www.bad.com\r\n"
                                    "127.0.0.1 m.bad.com\r\n::1 m.bad.com\r\n"
                                    "# <<< Vornelix <<<";

// A system folder of the test's own, named by SystemRoot. Wine sets
// SystemRoot afresh in every process it starts, so the mode that writes
// runs here, through the program's own entry; vornelix.exe itself runs the
// cases that never reach the hosts file.
struct HostsModeTest : ::testing::Test {
    TempDir dir;
    std::filesystem::path root = std::filesystem::absolute(dir / "Windows Root").make_preferred();
    std::filesystem::path hosts = root / "System32" / "drivers" / "etc" / "hosts";
    test::ScopedVariable system_root{L"SystemRoot", root.native()};

    void SetUp() override { std::filesystem::create_directories(hosts.parent_path()); }

    int apply(std::vector<std::string> args)
    {
        args.insert(args.begin(), "vornelix.exe");
        return run_headless_mode(args).value_or(-1);
    }
    int apply_in_program(const std::vector<std::string>& args)
    {
        auto run = run_program(test::program_path(), args);
        EXPECT_TRUE(run) << "vornelix.exe did not start: " << run.error();
        return run ? run->code : -1;
    }
    std::filesystem::path request(std::string_view text, std::string_view name = "request.json")
    {
        auto path = std::filesystem::absolute(dir.path() / path_from_text(name));
        std::filesystem::create_directories(path.parent_path());
        write_text(path, text);
        return path;
    }
};

TEST_F(HostsModeTest, WritesTheBlockOnceAndRemovesIt)
{
    const std::string own = "127.0.0.1 localhost\r\n# mine";
    write_text(hosts, own);
    // A request path with a space and letters beyond ASCII arrives whole.
    auto add = request(R"({"domains":["example.com","Bad.com"]})", "Şükrü folder/add.json");
    EXPECT_EQ(apply({"--hosts-apply", path_text(add)}), kHostsApplyDone);
    EXPECT_EQ(read_text(hosts), own + "\r\n" + std::string(kBlock));
    EXPECT_EQ(apply({"--guardian", "x", "--hosts-apply", path_text(add)}), kHostsApplyDone);
    EXPECT_EQ(read_text(hosts), own + "\r\n" + std::string(kBlock));
    EXPECT_EQ(scan_hosts_block(hosts), (std::vector<std::string>{"bad.com", "example.com"}));

    EXPECT_EQ(apply({"--hosts-apply", path_text(request(R"({"domains":[]})"))}), kHostsApplyDone);
    EXPECT_EQ(read_text(hosts), own) << "the removal gives back the exact bytes";
}

TEST_F(HostsModeTest, BadRequestsAndAnUnwritableFileChangeNothing)
{
    write_text(hosts, "127.0.0.1 localhost\r\n");
    struct Case {
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {{"--hosts-apply"}, kHostsApplyBadRequest},
        {{"--hosts-apply", path_text(dir / "missing.json")}, kHostsApplyBadRequest},
        {{"--hosts-apply", path_text(request(R"({"domains":"example.com"})", "bad.json"))}, kHostsApplyBadRequest},
        {{"--hosts-apply", path_text(std::filesystem::absolute(dir.path()))}, kHostsApplyBadRequest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(apply(c.args), c.code) << (c.args.size() > 1 ? c.args[1] : "no request");
        EXPECT_EQ(apply_in_program(c.args), c.code) << (c.args.size() > 1 ? c.args[1] : "no request");
    }
    EXPECT_EQ(read_text(hosts), "127.0.0.1 localhost\r\n");

    // No folder to write the hosts file in.
    std::filesystem::remove_all(root / "System32");
    EXPECT_EQ(apply({"--hosts-apply", path_text(request(R"({"domains":["example.com"]})"))}), kHostsApplyNotWritten);
}

// The normal start, with its windows, is tested on a display of its own
// (tests/program/windows/window).
TEST(ProgramGuardianMode, WithoutItsFolderEndsAtOnceSuccessfully)
{
    auto run = run_program(test::program_path(), {"--guardian"});
    ASSERT_TRUE(run) << run.error();
    EXPECT_EQ(run->code, 0);
}

} // namespace
} // namespace vx
