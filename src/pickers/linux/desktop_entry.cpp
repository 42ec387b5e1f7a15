/*
 * Reads XDG key files and desktop entries and turns an Exec line into a runnable program path.
 * key_file_groups splits text into named groups of decoded values; key_file_group and
 * parse_desktop_entry pick groups out of that, and read_desktop_entry adds the file read.
 * exec_program takes the program argument through split_exec, which find_program then resolves on
 * a colon-separated search path. xdg_data_dirs and xdg_application_folders list the folders to
 * walk, the system's before the user's.
 */
#include "pickers/linux/desktop_entry.h"

#include <cstdlib>
#include <system_error>

#include <unistd.h>

#include "platform/file_io.h"
#include "platform/linux/user_folders.h"
#include "util/unicode.h"

namespace vx {

namespace {

std::string unescape_value(std::string_view value)
{
    std::string out;
    out.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        char c = value[i];
        // A lone backslash at the very end is kept as it is.
        if (c != '\\' || i + 1 == value.size()) {
            out += c;
            continue;
        }
        char next = value[++i];
        // Known escapes are \s, \n, \t, \r and \\; for example a\sb becomes "a b". Any other
        // escape keeps both characters, so \x stays \x.
        switch (next) {
        case 's':
            out += ' ';
            break;
        case 'n':
            out += '\n';
            break;
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case '\\':
            out += '\\';
            break;
        default:
            out += '\\';
            out += next;
        }
    }
    return out;
}

std::string_view trim_ascii(std::string_view text)
{
    // A trailing \r is trimmed as well, so files with CRLF line ends parse like LF ones.
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

} // namespace

std::optional<std::vector<std::string>> split_exec(std::string_view exec)
{
    std::vector<std::string> args;
    std::string current;
    bool in_arg = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < exec.size()
                       && std::string_view("\"`$\\").find(exec[i + 1]) != std::string_view::npos) {
                current += exec[++i];
            } else {
                current += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (in_arg)
                args.push_back(std::move(current));
            current.clear();
            in_arg = false;
        } else if (c == '"') {
            quoted = true;
            in_arg = true;
        } else {
            current += c;
            in_arg = true;
        }
    }
    // An unclosed quote rejects the whole line. Example: "/opt/my app/run" --x gives /opt/my
    // app/run and --x.
    if (quoted)
        return std::nullopt;
    if (in_arg)
        args.push_back(std::move(current));
    return args;
}

namespace {

bool is_executable_file(const std::filesystem::path& path)
{
    std::error_code error;
    // Needs a regular file the process may execute; a folder with the x bit does not count.
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace

std::map<std::string, KeyFileGroup> key_file_groups(std::string_view text)
{
    std::map<std::string, KeyFileGroup> groups;
    KeyFileGroup* current = nullptr;
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = trim_ascii(text.substr(0, end));
        // Lines split on \n; the last line needs no newline.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#')
            continue;
        if (line.front() == '[') {
            // A malformed header such as [Desktop clears current, so its keys are dropped until
            // the next valid header. A repeated group name reopens the same map, so its keys merge
            // with the earlier block.
            current = nullptr;
            if (line.size() >= 2 && line.back() == ']')
                current = &groups[std::string(line.substr(1, line.size() - 2))];
            continue;
        }
        // Keys before the first group header are ignored.
        if (!current)
            continue;
        std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        // The first value of a key counts.
        current->try_emplace(std::string(trim_ascii(line.substr(0, equals))),
                             unescape_value(trim_ascii(line.substr(equals + 1))));
    }
    return groups;
}

std::optional<KeyFileGroup> key_file_group(std::string_view text, std::string_view group)
{
    auto groups = key_file_groups(text);
    auto it = groups.find(std::string(group));
    if (it == groups.end())
        return std::nullopt;
    // Moves the group out of the local map instead of copying it.
    return std::move(it->second);
}

std::optional<DesktopEntry> parse_desktop_entry(std::string_view text)
{
    auto group = key_file_group(text, "Desktop Entry");
    if (!group)
        return std::nullopt;
    auto value = [&](const char* key) {
        auto it = group->find(key);
        // Missing keys give empty strings, so callers test emptiness rather than presence.
        return it == group->end() ? std::string() : it->second;
    };
    DesktopEntry entry;
    entry.type = value("Type");
    entry.name = value("Name");
    entry.exec = value("Exec");
    entry.try_exec = value("TryExec");
    entry.icon = value("Icon");
    // Only the exact text true sets these flags; True or 1 leave them false.
    entry.no_display = value("NoDisplay") == "true";
    entry.hidden = value("Hidden") == "true";
    entry.flatpak = value("X-Flatpak");
    entry.snap_instance = value("X-SnapInstanceName");
    return entry;
}

std::optional<DesktopEntry> read_desktop_entry(const std::filesystem::path& file)
{
    auto text = read_whole_file(file);
    if (!text)
        return std::nullopt;
    return parse_desktop_entry(*text);
}

std::optional<std::string> exec_program(std::string_view exec)
{
    auto args = split_exec(exec);
    if (!args || args->empty())
        return std::nullopt;
    std::size_t i = 0;
    std::string_view first = (*args)[0];
    std::size_t slash = first.rfind('/');
    // env is matched by its last path part, so /usr/bin/env counts too. Example: env LANG=C foo %U
    // skips env and LANG=C and returns foo.
    if ((slash == std::string_view::npos ? first : first.substr(slash + 1)) == "env") {
        i = 1;
        while (i < args->size() && (*args)[i].find('=') != std::string::npos)
            ++i;
    }
    // A line of only env and assignments, or an empty first argument from "", gives none.
    if (i >= args->size() || (*args)[i].empty())
        return std::nullopt;
    return (*args)[i];
}

std::optional<std::filesystem::path> find_program(std::string_view program, std::string_view search_path)
{
    if (program.empty())
        return std::nullopt;
    // A name with a slash is returned without checking that it exists or is executable.
    if (program.find('/') != std::string_view::npos)
        return std::filesystem::path(program);
    while (true) {
        std::size_t colon = search_path.find(':');
        std::string_view folder = search_path.substr(0, colon);
        // Empty entries, as from :: or a trailing colon, are skipped.
        if (!folder.empty()) {
            std::filesystem::path candidate = std::filesystem::path(folder) / program;
            if (is_executable_file(candidate))
                return candidate;
        }
        if (colon == std::string_view::npos)
            return std::nullopt;
        search_path.remove_prefix(colon + 1);
    }
}

std::vector<std::filesystem::path> xdg_data_dirs()
{
    const char* value = std::getenv("XDG_DATA_DIRS");
    // Unset and empty both fall back to the default list.
    std::string_view dirs = value && *value ? value : "/usr/local/share:/usr/share";
    std::vector<std::filesystem::path> list;
    while (true) {
        std::size_t colon = dirs.find(':');
        std::string_view dir = dirs.substr(0, colon);
        // Relative entries are dropped.
        if (dir.starts_with('/'))
            list.emplace_back(dir);
        if (colon == std::string_view::npos)
            return list;
        dirs.remove_prefix(colon + 1);
    }
}

std::vector<std::filesystem::path> xdg_application_folders()
{
    std::vector<std::filesystem::path> folders;
    for (const auto& dir : xdg_data_dirs())
        folders.push_back(dir / "applications");
    std::filesystem::path home = xdg_data_home();
    // Keeps the user's folder last, the position DesktopShortcutResolver ranks first; with no data
    // home it is left out.
    if (!home.empty())
        folders.push_back(home / "applications");
    return folders;
}

} // namespace vx
