#pragma once
// The programs of the system itself, which the running-programs picker
// leaves out on Linux: what lives in the service folders, and the
// processes that make up the desktop session.

#include <set>
#include <string>
#include <string_view>

namespace vx {

// The commands a user can run by name: the files in the folders of PATH
// (system-administration folders "sbin" left out), and the folders that
// symlinked commands lead into. Built once per scan.
struct CommandIndex {
    std::set<std::string, std::less<>> names;
    std::set<std::string, std::less<>> target_folders;

    static CommandIndex from_path(std::string_view search_path);
};

// True for a program under /usr/libexec, /usr/sbin or /sbin, and for one of
// the desktop session's own processes (display server, window manager,
// session manager and bus, audio server, the shell's panels), by file name.
// Programs under /usr/lib* and /lib* are services too, except the ones a
// user starts by a command (browsers and office suites keep their real
// executables there): a command of the same name, or one that leads into
// the program's folder.
bool is_system_program(std::string_view path, const CommandIndex& commands);

} // namespace vx
