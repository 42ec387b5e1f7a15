#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "enforce/hosts_block.h"
#include "enforce/hosts_text.h"
#include "support/fakes.h"

namespace vx {
namespace {

using test::read_text;
using test::TempDir;
using test::write_text;

const std::string kUserLines = "127.0.0.1 localhost\r\n# mine\n10.0.0.2 nas";

struct HostsApplyTest : ::testing::Test {
    TempDir dir;
    std::filesystem::path hosts = dir / "etc" / "hosts";
    std::filesystem::path request = dir / "req.json";

    void SetUp() override { write_text(hosts, kUserLines); }
    int apply(const std::vector<std::string>& domains)
    {
        write_text(request, hosts_request_text(domains));
        return run_hosts_apply(request, hosts);
    }
};

TEST_F(HostsApplyTest, WritesAndRemovesTheBlockKeepingUserLines)
{
    ASSERT_EQ(apply({"a.com", "-bad.com", "B.com"}), kHostsApplyDone);
    std::string applied = read_text(hosts);
    std::string block = hosts_block_text({"a.com", "b.com"});
    // The file had no final line break and still has none.
    EXPECT_EQ(applied, kUserLines + "\r\n" + block.substr(0, block.size() - 2));
    EXPECT_EQ(scan_hosts_block(hosts), (std::vector<std::string>{"a.com", "b.com"}));

    // The same request leaves the very same file in place.
    struct stat before{}, after{};
    ::stat(hosts.c_str(), &before);
    ASSERT_EQ(apply({"a.com", "b.com"}), kHostsApplyDone);
    ::stat(hosts.c_str(), &after);
    EXPECT_EQ(before.st_ino, after.st_ino);

    ASSERT_EQ(apply({}), kHostsApplyDone);
    EXPECT_EQ(read_text(hosts), kUserLines) << "the very bytes of before";
    EXPECT_EQ(scan_hosts_block(hosts), std::vector<std::string>{});
}

TEST_F(HostsApplyTest, TemporaryFilesOfAKilledRunAreRemovedNextTime)
{
    auto etc = hosts.parent_path();
    for (const char* name : {"hosts.vornelix-Ab12Z9", "hosts.vornelix-000000"})
        write_text(etc / name, "half written");
    // Not of our pattern, or not a file: left alone.
    for (const char* name :
         {"hosts.vornelix-Ab12Z", "hosts.vornelix-Ab12Z9x", "hosts.vornelix-Ab.2Z9", "other.vornelix-Ab12Z9"})
        write_text(etc / name, "someone's");
    std::filesystem::create_directories(etc / "hosts.vornelix-dir123");
    ASSERT_EQ(apply({"a.com"}), kHostsApplyDone);
    EXPECT_FALSE(std::filesystem::exists(etc / "hosts.vornelix-Ab12Z9"));
    EXPECT_FALSE(std::filesystem::exists(etc / "hosts.vornelix-000000"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(etc), {}), 6);
    EXPECT_EQ(scan_hosts_block(hosts), std::vector<std::string>{"a.com"});
}

TEST_F(HostsApplyTest, HostsPathThatIsAPipeOrDeviceGivesFourAtOnce)
{
    std::filesystem::remove(hosts);
    ASSERT_EQ(::mkfifo(hosts.c_str(), 0644), 0);
    // Lets a reader stuck in opening the pipe go after a while.
    std::thread unblock([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        int fd = ::open(hosts.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(apply({"a.com"}), kHostsApplyNotWritten);
    EXPECT_EQ(scan_hosts_block(hosts), std::vector<std::string>{});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    unblock.join();
    EXPECT_TRUE(std::filesystem::is_fifo(hosts));

    auto device = dir / "zero";
    std::filesystem::create_symlink("/dev/zero", device);
    EXPECT_EQ(run_hosts_apply(request, device), kHostsApplyNotWritten);
}

TEST_F(HostsApplyTest, ReplacesTheFileKeepingModeAndLinks)
{
    ::chmod(hosts.c_str(), 0640);
    auto link = dir / "hosts-link";
    std::filesystem::create_symlink(hosts, link);
    write_text(request, hosts_request_text({"a.com"}));
    ASSERT_EQ(run_hosts_apply(request, link), kHostsApplyDone);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    struct stat st{};
    ASSERT_EQ(::stat(hosts.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(scan_hosts_block(hosts), std::vector<std::string>{"a.com"});
    // No temporary file stays beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(hosts.parent_path()), {}), 1);
}

TEST_F(HostsApplyTest, MissingHostsFileIsCreatedWithTheBlockOnly)
{
    std::filesystem::remove(hosts);
    ASSERT_EQ(apply({}), kHostsApplyDone);
    EXPECT_FALSE(std::filesystem::exists(hosts));
    ASSERT_EQ(apply({"a.com"}), kHostsApplyDone);
    EXPECT_EQ(read_text(hosts), hosts_block_text({"a.com"}));
    struct stat st{};
    ::stat(hosts.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

TEST_F(HostsApplyTest, BadRequestsGiveThreeAndLeaveTheFile)
{
    EXPECT_EQ(run_hosts_apply(dir / "missing.json", hosts), kHostsApplyBadRequest);
    write_text(request, R"({"domain":["a.com"]})");
    EXPECT_EQ(run_hosts_apply(request, hosts), kHostsApplyBadRequest);

    // The elevated side reads only a regular file: no link, no pipe.
    auto good = dir / "good.json";
    write_text(good, hosts_request_text({"a.com"}));
    auto link = dir / "link.json";
    std::filesystem::create_symlink(good, link);
    EXPECT_EQ(run_hosts_apply(link, hosts), kHostsApplyBadRequest);
    auto fifo = dir / "fifo.json";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(run_hosts_apply(fifo, hosts), kHostsApplyBadRequest);
    EXPECT_EQ(run_hosts_apply(dir.path(), hosts), kHostsApplyBadRequest);
    // Nor more than a request can hold: a file swapped for a huge sparse
    // one is refused before a byte of it is read.
    auto huge = dir / "huge.json";
    write_text(huge, hosts_request_text({"a.com"}));
    std::filesystem::resize_file(huge, std::uintmax_t(1) << 40);
    EXPECT_EQ(run_hosts_apply(huge, hosts), kHostsApplyBadRequest);

    EXPECT_EQ(read_text(hosts), kUserLines);
}

TEST_F(HostsApplyTest, UnreadableOrUnwritableHostsGiveFour)
{
    // A hosts path that exists but can't be read as a file is never replaced.
    auto folder = dir / "as-folder";
    std::filesystem::create_directories(folder / "inside");
    write_text(request, hosts_request_text({"a.com"}));
    EXPECT_EQ(run_hosts_apply(request, folder), kHostsApplyNotWritten);
    EXPECT_TRUE(std::filesystem::is_directory(folder / "inside"));
    EXPECT_EQ(scan_hosts_block(folder), std::vector<std::string>{});

    EXPECT_EQ(run_hosts_apply(request, dir / "no-such-folder" / "hosts"), kHostsApplyNotWritten);
}

// Two writers at once, many rounds, on a hosts file bound over another (the
// in-place write path), in a child process with a private mount namespace.
// Threads start each round together, so their runs overlap every time.
TEST_F(HostsApplyTest, TwoWritersAtOnceNeverLeaveBlockLinesOutside)
{
    auto bound = dir / "bound-hosts";
    write_text(bound, "127.0.0.1 localhost\n");
    // Near in size, so that the two runs write at about the same moments.
    std::vector<std::string> sites, pages;
    for (int i = 0; i < 2000; ++i) {
        sites.push_back("site" + std::to_string(i) + ".example");
        if (i % 4 != 0)
            pages.push_back("page" + std::to_string(i) + ".example");
    }
    write_text(dir / "sites.json", hosts_request_text(sites));
    write_text(dir / "pages.json", hosts_request_text(pages));

    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(bound.c_str(), hosts.c_str(), nullptr, MS_BIND, nullptr) != 0)
            ::_exit(77);
        for (int round = 0; round < 100; ++round) {
            std::atomic<int> ready{0};
            auto writer = [&](const char* request) {
                ready.fetch_add(1);
                while (ready.load() < 2) {
                }
                (void)run_hosts_apply(dir / request, hosts);
            };
            std::thread a(writer, "sites.json"), b(writer, "pages.json");
            a.join();
            b.join();
            if (rewrite_hosts_text(read_text(hosts), {}) != "127.0.0.1 localhost\n")
                ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "a round left block lines outside the markers";
    EXPECT_EQ(rewrite_hosts_text(read_text(bound), {}), "127.0.0.1 localhost\n");
}

// The real program in its hosts-apply mode, in a private mount namespace
// whose /etc is a temporary folder: the machine's hosts file is never seen.
class HostsApplyProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::filesystem::exists(program))
            GTEST_SKIP() << "program not built";
        if (std::system("unshare -m true >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no private mount namespace here";
    }
    // Runs `vornelix ARGS` with the folder `etc` bound over /etc and, when
    // given, the file `hosts` bound over /etc/hosts.
    int run(const std::filesystem::path& etc, const std::string& args, const std::filesystem::path& hosts = {})
    {
        std::string binds = "mount --bind \"$0\" /etc";
        if (!hosts.empty())
            binds += " && mount --bind \"$1\" /etc/hosts";
        std::string command = "unshare -m sh -c '" + binds + " && exec \"$2\" " + args + "' '" + etc.string() + "' '"
            + hosts.string() + "' '" + program.string() + "'";
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TempDir dir;
    std::filesystem::path program = std::filesystem::path(VX_BINARY_DIR) / "vornelix";
};

TEST_F(HostsApplyProgram, AppliesAndRemovesThroughTheCommandLine)
{
    auto etc = dir / "etc";
    write_text(etc / "hosts", kUserLines);
    auto request = dir / "req.json";
    write_text(request, hosts_request_text({"a.com"}));

    EXPECT_EQ(run(etc, "--hosts-apply " + request.string()), 0);
    std::string block = hosts_block_text({"a.com"});
    EXPECT_EQ(read_text(etc / "hosts"), kUserLines + "\r\n" + block.substr(0, block.size() - 2));
    EXPECT_EQ(run(etc, "--hosts-apply"), 3);
    EXPECT_EQ(run(etc, "--hosts-apply " + (dir / "none.json").string()), 3);
    write_text(request, hosts_request_text({}));
    EXPECT_EQ(run(etc, "x --guardian y --hosts-apply " + request.string()), 0);
    EXPECT_EQ(read_text(etc / "hosts"), kUserLines);
}

TEST_F(HostsApplyProgram, HostsFileThatCannotBeReplacedIsWrittenInPlace)
{
    // A hosts file bound over /etc/hosts (as containers have it) can't be
    // renamed over; it is rewritten in place instead.
    auto etc = dir / "etc";
    write_text(etc / "hosts", "bind target\n");
    auto file = dir / "hosts";
    write_text(file, kUserLines);
    auto request = dir / "req.json";
    write_text(request, hosts_request_text({"a.com"}));
    EXPECT_EQ(run(etc, "--hosts-apply " + request.string(), file), 0);
    std::string block = hosts_block_text({"a.com"});
    EXPECT_EQ(read_text(file), kUserLines + "\r\n" + block.substr(0, block.size() - 2));
    EXPECT_EQ(read_text(etc / "hosts"), "bind target\n");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(etc), {}), 1);
}

} // namespace
} // namespace vx
