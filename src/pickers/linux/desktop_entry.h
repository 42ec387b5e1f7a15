#pragma once
// XDG desktop entries (".desktop" files): the launchers of installed
// programs on Linux, and where their icons are named.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct DesktopEntry {
    std::string type;
    std::string name;
    std::string exec;
    std::string try_exec;
    std::string icon;
    bool no_display = false;
    bool hidden = false;
    std::string flatpak;       // X-Flatpak: the app id of an exported entry
    std::string snap_instance; // X-SnapInstanceName
};

using KeyFileGroup = std::map<std::string, std::string>;

// Every group of a key file by name: its keys with escapes decoded, the
// first value of a key given twice.
std::map<std::string, KeyFileGroup> key_file_groups(std::string_view text);
// One group of a key file; none when the group is missing.
std::optional<KeyFileGroup> key_file_group(std::string_view text, std::string_view group);

// The keys of the "[Desktop Entry]" group (unlocalised, escapes decoded);
// none when the text has no such group.
std::optional<DesktopEntry> parse_desktop_entry(std::string_view text);
std::optional<DesktopEntry> read_desktop_entry(const std::filesystem::path& file);

// The arguments of an Exec line, quotes and escapes removed; none on an
// unclosed quote.
std::optional<std::vector<std::string>> split_exec(std::string_view exec);

// The program an Exec line starts: its first argument, quotes and escapes
// removed, past an "env VAR=value ..." prefix. None when the line is empty
// or badly quoted.
std::optional<std::string> exec_program(std::string_view exec);

// A program named without a folder is looked up in the ":"-separated
// folders of `search_path`, as an executable file; a path is taken as it is.
std::optional<std::filesystem::path> find_program(std::string_view program, std::string_view search_path);

// The application folders in walk order: the system's ($XDG_DATA_DIRS, by
// default /usr/local/share and /usr/share), then the user's ($XDG_DATA_HOME,
// by default ~/.local/share), each joined with "applications".
std::vector<std::filesystem::path> xdg_application_folders();
// The folders of $XDG_DATA_DIRS (default /usr/local/share:/usr/share).
std::vector<std::filesystem::path> xdg_data_dirs();

} // namespace vx
