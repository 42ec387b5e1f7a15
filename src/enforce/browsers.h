#pragma once
// The default web browser and the installed browsers, for the extension's
// install guide and for opening a browser's extension page.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/browser_list.h"

namespace vx {

// The display name of the default browser: the first of Google Chrome,
// Microsoft Edge, Brave, Opera, Vivaldi, Firefox, Helium whose marker the
// lower-cased id contains, else the id itself.
std::string default_browser_name(std::string_view prog_id);

// The program path of a registered command line: the text between the
// first pair of quotes when it starts with one, else the text before " --".
std::string command_line_path(std::string_view command_line);

// Adds a browser unless no file is at `path` or a browser with the same
// path (ASCII case folded) is listed already.
void add_installed_browser(BrowserList& list, std::string name, std::string path,
                           const std::function<bool(const std::string&)>& exists);

// Where the desktop's files are looked for; the program takes them from the
// XDG environment variables and PATH.
struct XdgPlaces {
    std::filesystem::path config_home;
    std::vector<std::filesystem::path> config_dirs;
    std::filesystem::path data_home;
    std::vector<std::filesystem::path> data_dirs;
    std::vector<std::filesystem::path> path_dirs; // for programs named without a folder
    static XdgPlaces from_environment();
};

// How a browser's Exec line starts it: the program past an "env VAR=value"
// prefix (found on `path_dirs` when named without a folder). A snap started
// through "snap run NAME" is /snap/bin/NAME; a Flatpak app keeps
// "flatpak run APP-ID" as its command, and that text (with the flatpak
// program's path) names it. None when the line starts nothing.
struct BrowserLaunch {
    std::string path;
    std::vector<std::string> command;
};
std::optional<BrowserLaunch> browser_launch(std::string_view exec, const std::vector<std::filesystem::path>& path_dirs);

// Linux: the default is the desktop file that mimeapps.list names first for
// x-scheme-handler/https, named by the table of default_browser_name or else
// by its entry's Name; the installed browsers are the desktop files of web
// browsers (category WebBrowser or a handler of https) whose program exists,
// one entry per program (or per Flatpak app). Never fails.
BrowserList detect_browsers(const XdgPlaces& places);
BrowserList detect_browsers();

} // namespace vx
