/*
 * Turns one /proc/<pid> folder into a ProcessEntry: the parent id from stat, the executable path
 * from the exe link and, for Wine loaders or unreadable links, argv[0] from cmdline. Every read
 * goes through openat or readlinkat relative to a /proc descriptor the caller holds, with the
 * relative path built in a stack buffer. The stat and cmdline reads share the caller's scratch
 * string, so each read overwrites the one before. parse_pid filters folder names, and
 * image_name_of picks the name shown for a process.
 */
#include "platform/linux/proc_reader.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <fcntl.h>
#include <unistd.h>

#include "platform/executable_name.h"

namespace vx::linux_proc {

namespace {

// The readlink text of an executable whose file has been removed ends with this suffix; it is
// stripped so that the path names the file as it was.
constexpr std::string_view kDeletedSuffix = " (deleted)";

bool is_wine_loader(std::string_view file_name)
{
    return file_name == "wine" || file_name == "wine64" || file_name == "wine-preloader"
        || file_name == "wine64-preloader";
}

// Returns the part after the last of any separator character, or the whole path when there is
// none; "/usr/bin/wine64" gives "wine64", and "C:\x\app.exe" with separators "/\" gives "app.exe".
std::string_view file_name_of(std::string_view path, std::string_view separators)
{
    auto slash = path.find_last_of(separators);
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Reads a small /proc file into `out`; false when it can't be opened.
bool read_small(int proc_fd, const char* relative, std::string& out)
{
    int fd = ::openat(proc_fd, relative, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // The string is cleared only after a successful open, so a failed open leaves the previous
    // call's contents in it.
    out.clear();
    std::array<char, 4096> buffer;
    for (;;) {
        ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // Only EINTR is retried; other errors and end of file both end the loop, and true is still
        // returned with whatever was read.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
        // Reading stops once more than 1 MiB is held, and the text read so far is kept.
        if (out.size() > (1u << 20))
            break;
    }
    ::close(fd);
    return true;
}

} // namespace

std::optional<std::uint32_t> parse_pid(std::string_view name)
{
    std::uint32_t pid = 0;
    // Only plain decimal digits starting with 1 to 9 pass, so "0", "0123", "+5" and "self" are
    // refused here.
    if (name.empty() || name[0] < '1' || name[0] > '9')
        return std::nullopt;
    auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), pid);
    // from_chars refuses values above UINT32_MAX, and the end check refuses trailing text such as
    // "12a".
    if (ec != std::errc() || end != name.data() + name.size())
        return std::nullopt;
    return pid;
}

std::string image_name_of(std::string_view exe_path, std::string_view argv0)
{
    std::string_view file = file_name_of(exe_path, "/");
    // For a Wine loader the Windows program's name comes from argv[0], split on both slash kinds;
    // exe "/usr/bin/wine64" with argv0 "C:\Games\app.exe" gives "app.exe".
    if (is_wine_loader(file) && !argv0.empty())
        return std::string(file_name_of(argv0, "/\\"));
    return executable_image_name(exe_path);
}

std::optional<ProcessEntry> read_process(int proc_fd, std::uint32_t pid, std::string& scratch, WithParents parents)
{
    std::array<char, 48> rel;
    auto at = [&](const char* leaf) {
        // rel holds "<pid><leaf>" and a closing NUL, with the digits written inside the first 16
        // bytes. Each call rewrites the buffer, so a returned pointer is good only until the next
        // call.
        auto [end, ec] = std::to_chars(rel.data(), rel.data() + 16, pid);
        (void)ec;
        std::string_view l(leaf);
        std::copy(l.begin(), l.end(), end);
        end[l.size()] = '\0';
        return rel.data();
    };

    ProcessEntry entry;
    entry.pid = pid;
    if (parents == WithParents::yes) {
        // The parent id from "stat": the fields after the last ')' (the
        // name before it may hold anything) are state, then ppid.
        if (!read_small(proc_fd, at("/stat"), scratch))
            return std::nullopt;
        auto close_paren = scratch.rfind(')');
        // The + 4 skips ") S " where S is the one-letter state; "42 (bash) S 7 ..." leaves "7
        // ...", parsed to 7. A parent of 0 leaves entry.parent unset.
        if (close_paren != std::string::npos && close_paren + 4 < scratch.size()) {
            std::string_view rest = std::string_view(scratch).substr(close_paren + 4); // ") S "
            std::uint32_t parent = 0;
            auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), parent);
            (void)end;
            if (ec == std::errc() && parent != 0)
                entry.parent = parent;
        }
    }

    std::array<char, 4096> link;
    // readlinkat writes no closing NUL, and a result that fills the whole buffer may be cut short,
    // so only lengths below 4096 are used.
    ssize_t n = ::readlinkat(proc_fd, at("/exe"), link.data(), link.size());
    // errno is saved at once, because the later reads can overwrite it.
    int link_error = n < 0 ? errno : 0;
    std::string_view exe;
    if (n > 0 && static_cast<std::size_t>(n) < link.size()) {
        exe = std::string_view(link.data(), static_cast<std::size_t>(n));
        if (exe.ends_with(kDeletedSuffix))
            exe.remove_suffix(kDeletedSuffix.size());
        entry.path = std::string(exe);
    }
    // Kernel threads and zombies have no executable (ENOENT) and no
    // arguments either: nothing more to read. argv[0] names Wine processes,
    // and those whose executable we may not see.
    bool wine = !exe.empty() && is_wine_loader(file_name_of(exe, "/"));
    // A missing path whose failure is not ENOENT (EACCES on another user's process, for example)
    // leaves argv[0] as the only source of a name.
    bool hidden = exe.empty() && link_error != ENOENT;
    std::string argv0;
    if ((wine || hidden) && read_small(proc_fd, at("/cmdline"), scratch))
        argv0 = scratch.substr(0, scratch.find('\0'));

    // The name comes from the path (Wine-aware), else from argv[0], else it stays unset.
    if (!exe.empty())
        entry.image_name = image_name_of(exe, argv0);
    else if (!argv0.empty())
        entry.image_name = executable_image_name(argv0);
    return entry;
}

} // namespace vx::linux_proc
