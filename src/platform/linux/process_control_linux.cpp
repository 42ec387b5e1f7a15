/*
 * Linux ProcessControl made by make_process_control: it reports the own pid and executable, checks
 * whether a pid still runs a given image, kills with SIGKILL and waits for the end, starts
 * detached programs, and takes or tests whole-file OFD locks. process_alive reads through the
 * /proc descriptor opened in the constructor. If that open fails, process_alive answers false for
 * every pid. try_lock hands its descriptor to an FdLock, and destroying that object closes the
 * descriptor, which releases the lock.
 */
#include "platform/process_control.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

#include "platform/linux/proc_reader.h"
#include "platform/linux/spawn.h"
#include "util/unicode.h"

namespace vx {

namespace {

class FdLock final : public FileLock {
public:
    explicit FdLock(int fd) : fd_(fd) { }
    ~FdLock() override { ::close(fd_); }

private:
    // The descriptor that carries the OFD lock; it is owned and closed once, in the destructor.
    int fd_;
};

// The state letter of /proc/<pid>/stat; none when the process is gone.
std::optional<char> process_state(std::uint32_t pid)
{
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    char buffer[512];
    // A single read of at most 512 bytes; the state letter comes right after the name's closing
    // parenthesis, near the start.
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0)
        return std::nullopt;
    std::string_view text(buffer, static_cast<std::size_t>(n));
    auto close_paren = text.rfind(')');
    // The state sits two characters after the last ')', past the space: "42 (a) b) R ..." gives
    // 'R' even though the name holds ')'.
    if (close_paren == std::string_view::npos || close_paren + 2 >= text.size())
        return std::nullopt;
    return text[close_paren + 2];
}

// Whole-file OFD locks: owned by the open file, so they work between
// threads too, and die with the descriptor.
struct flock whole_file(short type)
{
    // l_start and l_len stay zero; a zero length covers the file from its start to its end,
    // however far it grows.
    struct flock fl{};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    return fl;
}

class LinuxProcessControl final : public ProcessControl {
public:
    explicit LinuxProcessControl(std::optional<std::filesystem::path> exe_override)
        : exe_override_(std::move(exe_override))
        , proc_fd_(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
    }
    ~LinuxProcessControl() override
    {
        if (proc_fd_ >= 0)
            ::close(proc_fd_);
    }

    std::uint32_t current_pid() const override { return static_cast<std::uint32_t>(::getpid()); }

    std::expected<std::filesystem::path, std::string> current_exe() const override
    {
        // An override replaces the /proc/self/exe lookup entirely.
        if (exe_override_)
            return *exe_override_;
        char buffer[4096];
        ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
        // A length equal to the buffer size may mean a cut-off path, so it is reported as too
        // long.
        if (n <= 0 || static_cast<std::size_t>(n) >= sizeof buffer)
            return std::unexpected(std::string(n < 0 ? std::strerror(errno) : "executable path too long"));
        std::string_view path(buffer, static_cast<std::size_t>(n));
        constexpr std::string_view deleted = " (deleted)";
        if (path.ends_with(deleted))
            path.remove_suffix(deleted.size());
        return std::filesystem::path(std::string(path));
    }

    bool process_alive(std::uint32_t pid, std::string_view image_name) override
    {
        if (pid == 0 || proc_fd_ < 0)
            return false;
        std::string scratch;
        auto entry = linux_proc::read_process(proc_fd_, pid, scratch);
        // The pid must exist and its image name must match without regard to ASCII case, so a pid
        // reused by another program counts as not alive.
        return entry && ascii_iequals(entry->image_name, image_name);
    }

    EndOutcome end_process(std::uint32_t pid) override
    {
        // pid 0 would signal our own process group, and values above INT32_MAX would turn negative
        // as pid_t and signal a group, so both are refused.
        if (pid == 0 || pid > static_cast<std::uint32_t>(INT32_MAX))
            return EndOutcome::failed;
        if (::kill(static_cast<pid_t>(pid), SIGKILL) != 0)
            return errno == ESRCH ? EndOutcome::gone : EndOutcome::failed;
        // SIGKILL lands asynchronously; a zombie has ended already.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        for (;;) {
            auto state = process_state(pid);
            // No stat file, a zombie (Z) or a dead (X) state all count as ended.
            if (!state || *state == 'Z' || *state == 'X')
                return EndOutcome::ended;
            if (std::chrono::steady_clock::now() >= deadline)
                return EndOutcome::failed;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                    const std::vector<std::string>& args) override
    {
        auto child = linux_spawn::start(program, args, linux_spawn::Detach::yes);
        if (!child)
            return std::unexpected(child.error());
        // A background thread reaps the child so that it stays no zombie; its exit code is
        // dropped.
        linux_spawn::reap_in_background(*child);
        return {};
    }

    std::unique_ptr<FileLock> try_lock(const std::filesystem::path& file) override
    {
        // O_NOFOLLOW refuses a symbolic link as the last path part, and a missing file is created
        // with owner-only 0600 permissions.
        int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return nullptr;
        struct flock fl = whole_file(F_WRLCK);
        // F_OFD_SETLK does not wait: a lock held through another open file description, in this
        // process or another, makes it fail, and nullptr is returned.
        if (::fcntl(fd, F_OFD_SETLK, &fl) != 0) {
            ::close(fd);
            return nullptr;
        }
        return std::make_unique<FdLock>(fd);
    }

    std::optional<bool> lock_held(const std::filesystem::path& file) override
    {
        int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            return errno == ENOENT ? std::optional<bool>(false) : std::nullopt;
        struct flock fl = whole_file(F_WRLCK);
        // The query asks whether a write lock could be placed; l_type comes back F_UNLCK when
        // nothing conflicts. This descriptor is a new file description, so a lock this process
        // holds through try_lock is reported as held.
        int rc = ::fcntl(fd, F_OFD_GETLK, &fl);
        ::close(fd);
        if (rc != 0)
            return std::nullopt;
        return fl.l_type != F_UNLCK;
    }

private:
    std::optional<std::filesystem::path> exe_override_;
    int proc_fd_;
};

} // namespace

std::unique_ptr<ProcessControl> make_process_control(std::optional<std::filesystem::path> exe_override)
{
    return std::make_unique<LinuxProcessControl>(std::move(exe_override));
}

} // namespace vx
