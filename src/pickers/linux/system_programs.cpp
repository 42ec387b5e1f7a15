/*
 * Decides which executables belong to the system rather than the user. A CommandIndex is built
 * from PATH first: every file name in its non-sbin folders, plus the resolved folders of symlinked
 * commands. is_system_program then matches the file name against a fixed list of desktop-session
 * programs and checks the service folders. For a program under a lib folder, it treats the program
 * as a user program when a command names it or a command's link points into its folder.
 */
#include "pickers/linux/system_programs.h"

#include <array>
#include <filesystem>

#include "pickers/app_entry.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

// By file name, wherever they are installed.
// clang-format off
constexpr std::array kSessionPrograms = {
    // display servers
    "X", "Xorg", "Xwayland", "Xvfb",
    // window managers and compositors
    "gnome-shell", "mutter", "kwin_x11", "kwin_wayland", "kwin_wayland_wrapper", "xfwm4", "openbox", "marco",
    "metacity", "muffin", "cinnamon", "budgie-wm", "sway", "weston", "Hyprland", "labwc", "wayfire", "river", "i3",
    "bspwm", "awesome", "fluxbox", "icewm", "compiz", "enlightenment",
    // session managers and service managers
    "gnome-session", "gnome-session-binary", "xfce4-session", "ksmserver", "lxsession", "mate-session",
    "cinnamon-session", "startplasma-x11", "startplasma-wayland", "plasma_session", "systemd",
    // the session bus
    "dbus-daemon", "dbus-broker", "dbus-broker-launch", "dbus-launch",
    // audio servers
    "pipewire", "pipewire-pulse", "wireplumber", "pulseaudio",
    // the shell's panels, settings and key daemons
    "plasmashell", "kded5", "kded6", "xfce4-panel", "xfsettingsd", "xfdesktop", "lxpanel", "mate-panel",
    "budgie-panel", "ibus-daemon", "gnome-keyring-daemon", "ssh-agent",
};
// clang-format on

bool under(std::string_view path, std::string_view folder)
{
    // Requires a '/' right after the folder, so "/sbinx/a" is not under "/sbin", and the folder is
    // not under itself.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

// /lib, /lib64, /usr/lib32, /usr/libx32 ...: a first component after the
// root (or /usr) that begins with "lib".
bool under_lib_folder(std::string_view path)
{
    std::string_view rest = path;
    // Strips "/usr" but keeps its trailing slash: "/usr/lib/x/y" becomes "/lib/x/y".
    if (rest.starts_with("/usr/"))
        rest.remove_prefix(4);
    if (!rest.starts_with("/lib"))
        return false;
    // A later '/' is needed, so a bare "/lib64" does not count; "/libfoo/bar" does, since only the
    // "lib" start is checked.
    return rest.find('/', 1) != std::string_view::npos;
}

} // namespace

CommandIndex CommandIndex::from_path(std::string_view search_path)
{
    CommandIndex index;
    while (!search_path.empty()) {
        std::size_t colon = search_path.find(':');
        std::string_view dir = search_path.substr(0, colon);
        // With no colon left, the last piece is taken and the loop ends. An empty piece, as in
        // "a::b", is skipped just below.
        search_path = colon == std::string_view::npos ? std::string_view() : search_path.substr(colon + 1);
        if (dir.empty() || dir.ends_with("/sbin") || dir == "sbin")
            continue;
        std::error_code ec;
        // A missing or unreadable folder sets ec and ends only that folder's walk.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            index.names.insert(it->path().filename().string());
            if (!it->is_symlink(ec))
                continue;
            std::error_code target_error;
            // canonical follows the whole link chain, so a command in /usr/bin linking to
            // /usr/lib/app/app records "/usr/lib/app". A broken link records nothing.
            fs::path target = fs::canonical(it->path(), target_error);
            if (!target_error)
                index.target_folders.insert(target.parent_path().string());
        }
    }
    return index;
}

bool is_system_program(std::string_view path, const CommandIndex& commands)
{
    std::string_view name = file_name_of(path);
    for (std::string_view session : kSessionPrograms)
        if (name == session)
            return true;
    for (std::string_view folder : {"/usr/libexec", "/usr/sbin", "/sbin", "/usr/local/sbin"})
        if (under(path, folder))
            return true;
    if (!under_lib_folder(path))
        return false;
    // A lib-folder program stays a user program when its file name is a command or its folder is a
    // command's link target.
    return !commands.names.contains(name) && !commands.target_folders.contains(parent_of(path));
}

} // namespace vx
