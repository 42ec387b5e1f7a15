/*
 * Starts programs with posix_spawn and collects their exit status. start builds a NULL-terminated
 * argv from the program path and the arguments, redirects the standard streams, resets the signal
 * mask and handlers, and on request gives the child its own session. wait_exit then blocks until
 * the child ends, and reap_in_background runs wait_exit on a detached thread for callers that
 * never wait.
 */
#include "platform/linux/spawn.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace vx::linux_spawn {

std::expected<pid_t, std::string> start(const std::filesystem::path& program, const std::vector<std::string>& args,
                                        Detach detach, Search search, int error_fd, int output_fd)
{
    // storage owns the strings and argv points into them, so storage must outlive the spawn call;
    // the pointers are taken only after every insertion.
    std::vector<std::string> storage;
    storage.reserve(args.size() + 1);
    storage.push_back(program.string());
    storage.insert(storage.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : storage)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    // Descriptor 0 is always /dev/null; the adddup2 actions run in the child, so the caller's
    // output_fd and error_fd stay open in the parent.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (output_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, output_fd, 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (error_fd >= 0)
        posix_spawn_file_actions_adddup2(&actions, error_fd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    // An empty mask and default handlers for every signal, so signals this process blocks or
    // ignores are not passed on to the child.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
    if (detach == Detach::yes)
        flags |= POSIX_SPAWN_SETSID;
    posix_spawnattr_setflags(&attr, flags);

    pid_t child = 0;
    // The posix_spawn functions return the error number instead of setting errno, hence
    // strerror(rc).
    int rc = search == Search::in_path ? posix_spawnp(&child, storage[0].c_str(), &actions, &attr, argv.data(), environ)
                                       : posix_spawn(&child, storage[0].c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0)
        return std::unexpected(std::string(std::strerror(rc)));
    return child;
}

std::expected<int, std::string> wait_exit(pid_t child)
{
    int status = 0;
    for (;;) {
        pid_t r = ::waitpid(child, &status, 0);
        if (r == child)
            break;
        // Only EINTR is retried; any other failure, such as ECHILD for a child already reaped,
        // becomes an error.
        if (r < 0 && errno == EINTR)
            continue;
        return std::unexpected(std::string(std::strerror(errno)));
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // A death by signal maps to 128 plus the signal, so SIGKILL (9) gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return std::unexpected(std::string("unknown child status"));
}

void reap_in_background(pid_t child)
{
    try {
        // Only reaps the child: nobody waits for its exit code.
        std::thread([child] { (void)wait_exit(child); }).detach();
    } catch (const std::system_error&) {
        // Without a thread the child stays a zombie until we end; harmless.
    }
}

} // namespace vx::linux_spawn
