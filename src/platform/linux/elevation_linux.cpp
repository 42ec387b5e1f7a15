/*
 * Runs a program with administrator rights on Linux: through pkexec unless the process already
 * runs as root, in which case it is started directly. Also gives the hosts file's location and
 * flushes DNS caches, using in_path to find each cache tool the way a shell walks PATH.
 */
#include "platform/elevation.h"

#include <unistd.h>

#include "platform/linux/pkexec.h"
#include "platform/linux/spawn.h"
#include "util/lang.h"

namespace vx {

namespace {

bool in_path(std::string_view name, std::filesystem::path& found)
{
    const char* path = ::getenv("PATH");
    // Without PATH, a common default list of system folders is searched.
    std::string_view dirs = path ? path : "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        // An empty entry, as between two colons, is skipped rather than taken as the current
        // folder.
        if (dir.empty())
            continue;
        std::filesystem::path candidate = std::filesystem::path(dir) / name;
        // The first executable match wins, so earlier PATH entries take precedence.
        if (::access(candidate.c_str(), X_OK) == 0) {
            found = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

std::expected<int, std::string> run_elevated(const std::filesystem::path& program, const std::vector<std::string>& args)
{
    // Not root: pkexec, found in PATH, asks for approval. As root, the program's own exit code is
    // returned.
    if (::geteuid() != 0)
        return linux_pkexec::run("pkexec", program, args);
    auto child = linux_spawn::start(program, args, linux_spawn::Detach::no);
    if (!child)
        return std::unexpected(child.error());
    return linux_spawn::wait_exit(*child);
}

std::filesystem::path system_hosts_file()
{
    return "/etc/hosts";
}

std::string_view system_hosts_file_words()
{
    return localize("/etc/hosts dosyasındaki", "/etc/hosts");
}

void flush_dns_cache()
{
    // systemd-resolved keeps a cache; nscd may. Others have none to flush.
    struct Flush {
        const char* program;
        std::vector<std::string> args;
    };
    const Flush flushes[] = {
        {"resolvectl", {"flush-caches"}},
        {"nscd", {"--invalidate=hosts"}},
    };
    for (const auto& flush : flushes) {
        std::filesystem::path program;
        if (!in_path(flush.program, program))
            continue;
        if (auto child = linux_spawn::start(program, flush.args, linux_spawn::Detach::no))
            // Flushing is a courtesy: its exit code changes nothing.
            (void)linux_spawn::wait_exit(*child);
    }
}

} // namespace vx
