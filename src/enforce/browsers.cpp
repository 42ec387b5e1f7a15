/*
 * Turns a registered browser id into a display name and pulls the program path out of a registered
 * command line. It also adds an installed browser to a BrowserList without duplicates. The caller
 * supplies the existence check, so platform code decides what counts as present.
 */
#include "enforce/browsers.h"

#include <array>
#include <utility>

#include "util/unicode.h"

namespace vx {

std::string default_browser_name(std::string_view prog_id)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 7> names{{
        {"chromehtml", "Google Chrome"},
        {"msedge", "Microsoft Edge"},
        {"brave", "Brave"},
        {"opera", "Opera"},
        {"vivaldi", "Vivaldi"},
        {"firefox", "Firefox"},
        {"helium", "Helium"},
    }};
    // Lower-casing once lets each marker match the id in any letter case. The table is searched in
    // order and the first marker found wins, so order matters when an id contains two markers.
    std::string lower = to_lower(prog_id);
    for (const auto& [marker, name] : names) {
        if (lower.find(marker) != std::string::npos)
            return std::string(name);
    }
    return std::string(prog_id);
}

std::string command_line_path(std::string_view command_line)
{
    std::string_view line = trim_white_space(command_line);
    if (line.starts_with('"')) {
        line.remove_prefix(1);
        // With no closing quote, find gives npos and substr takes the rest of the line after the
        // opening quote.
        return std::string(line.substr(0, line.find('"')));
    }
    return std::string(trim_white_space(line.substr(0, line.find(" --"))));
}

void add_installed_browser(BrowserList& list, std::string name, std::string path,
                           const std::function<bool(const std::string&)>& exists)
{
    if (!exists(path))
        return;
    for (const InstalledBrowser& known : list.installed) {
        if (ascii_iequals(known.path, path))
            return;
    }
    list.installed.push_back({std::move(name), std::move(path)});
}

} // namespace vx
