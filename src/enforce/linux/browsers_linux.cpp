/*
 * Finds the default and installed web browsers on Linux from desktop-entry files.
 * default_https_handler picks the https scheme handler from the mimeapps.list files in XDG order.
 * detect_browsers walks the applications folders, reads each entry's Desktop Entry group and keeps
 * the web browsers. It turns each browser's Exec line into a launch through exec_words, on_path
 * and browser_launch. XdgPlaces carries every folder, so detect_browsers(places) can run on
 * folders other than the environment's.
 */
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "enforce/browsers.h"
#include "platform/linux/user_folders.h"
#include "util/unicode.h"

namespace vx {

namespace {

namespace fs = std::filesystem;

using Group = std::map<std::string, std::string, std::less<>>;

// The unlocalised keys of one group of a desktop-entry style file.
Group read_group(const fs::path& file, std::string_view wanted)
{
    // Keeps only the first value of each key and skips localized keys such as Name[fr]. Key and
    // value are trimmed. A file that can't be opened gives an empty group because the first
    // getline fails.
    Group keys;
    std::ifstream in(file);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        std::string_view text = trim_white_space(line);
        if (text.empty() || text.starts_with('#'))
            continue;
        if (text.starts_with('[')) {
            // A later header with the same group name switches reading back on; keys already taken
            // stay as they are.
            inside = text == "[" + std::string(wanted) + "]";
            continue;
        }
        std::size_t equals = text.find('=');
        if (!inside || equals == std::string_view::npos)
            continue;
        std::string key(trim_white_space(text.substr(0, equals)));
        if (key.find('[') == std::string::npos && !keys.contains(key))
            keys.emplace(std::move(key), std::string(trim_white_space(text.substr(equals + 1))));
    }
    return keys;
}

// Empty items are skipped: "a;;b;" gives "a" and "b".
std::vector<std::string> split_list(std::string_view value)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find(';', start);
        if (end == std::string_view::npos)
            end = value.size();
        if (end > start)
            items.emplace_back(value.substr(start, end - start));
        start = end + 1;
    }
    return items;
}

std::string get(const Group& group, std::string_view key)
{
    auto it = group.find(key);
    return it == group.end() ? std::string() : it->second;
}

// Files are tried in the order config home, config dirs, data home applications, then data dirs.
// The first file that names any https handler wins with its first id; empty when none does.
std::string default_https_handler(const XdgPlaces& places)
{
    std::vector<fs::path> lists{places.config_home / "mimeapps.list"};
    for (const fs::path& dir : places.config_dirs)
        lists.push_back(dir / "mimeapps.list");
    lists.push_back(places.data_home / "applications" / "mimeapps.list");
    for (const fs::path& dir : places.data_dirs)
        lists.push_back(dir / "applications" / "mimeapps.list");
    for (const fs::path& list : lists) {
        std::vector<std::string> ids
            = split_list(get(read_group(list, "Default Applications"), "x-scheme-handler/https"));
        if (!ids.empty())
            return ids.front();
    }
    return {};
}

// The words of an Exec line: blanks separate, double quotes group (with
// backslash escapes inside them), field codes such as %u are dropped.
std::vector<std::string> exec_words(std::string_view exec)
{
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    bool quoted = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        char c = exec[i];
        if (quoted) {
            // Inside quotes a backslash takes the next character literally; a backslash that ends
            // the text is kept as is.
            if (c == '\\' && i + 1 < exec.size())
                word += exec[++i];
            else if (c == '"')
                quoted = false;
            else
                word += c;
            continue;
        }
        if (c == ' ' || c == '\t') {
            if (in_word)
                words.push_back(std::move(word));
            word.clear();
            in_word = false;
            continue;
        }
        in_word = true;
        // A quote opens quoting even mid-word, so a"b c"d becomes the single word "ab cd". An
        // empty "" still yields an empty word.
        if (c == '"')
            quoted = true;
        else
            word += c;
    }
    if (in_word)
        words.push_back(std::move(word));
    // Every two-character word starting with % is dropped (e.g. %u, %F); longer ones such as %%x
    // stay.
    std::erase_if(words, [](const std::string& w) { return w.size() == 2 && w[0] == '%'; });
    return words;
}

std::string file_name(std::string_view path)
{
    std::size_t slash = path.rfind('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string on_path(const std::string& program, const std::vector<fs::path>& path_dirs)
{
    // A name with a slash is used as given, relative or not. A bare name found on no path folder
    // comes back unchanged, and detect_browsers' absolute-path check then rejects it.
    if (program.find('/') != std::string::npos)
        return program;
    for (const fs::path& dir : path_dirs) {
        std::error_code ec;
        fs::path candidate = dir / program;
        if (fs::is_regular_file(candidate, ec))
            return candidate.string();
    }
    return program;
}

// The first word after `verb` that is no option.
std::optional<std::string> operand_after(const std::vector<std::string>& words, std::size_t from, std::string_view verb)
{
    // If `verb` never occurs, i ends at the size and the loop below finds nothing. Example:
    // flatpak run --user org.app gives "org.app".
    std::size_t i = from;
    while (i < words.size() && words[i] != verb)
        ++i;
    for (++i; i < words.size(); ++i)
        if (!words[i].starts_with('-'))
            return words[i];
    return std::nullopt;
}

bool is_web_browser(const Group& entry)
{
    std::vector<std::string> categories = split_list(get(entry, "Categories"));
    std::vector<std::string> types = split_list(get(entry, "MimeType"));
    return std::ranges::find(categories, "WebBrowser") != categories.end()
        || std::ranges::find(types, "x-scheme-handler/https") != types.end();
}

// The fallback applies only when the variable is unset or empty; a value of only colons gives an
// empty list.
std::vector<fs::path> split_paths(const char* value, std::vector<fs::path> fallback)
{
    if (!value || !*value)
        return fallback;
    std::vector<fs::path> dirs;
    std::stringstream in(value);
    std::string dir;
    while (std::getline(in, dir, ':')) {
        if (!dir.empty())
            dirs.emplace_back(dir);
    }
    return dirs;
}

} // namespace

std::optional<BrowserLaunch> browser_launch(std::string_view exec, const std::vector<fs::path>& path_dirs)
{
    std::vector<std::string> words = exec_words(exec);
    std::size_t i = 0;
    // env is recognised by file name, so /usr/bin/env counts too. Assignments and options after it
    // are skipped: env A=1 -i prog starts prog.
    if (!words.empty() && file_name(words[0]) == "env") {
        i = 1;
        while (i < words.size() && (words[i].find('=') != std::string::npos || words[i].starts_with('-')))
            ++i;
    }
    // No word left, or an empty one made by "", means the line starts nothing.
    if (i >= words.size() || words[i].empty())
        return std::nullopt;
    std::string program = on_path(words[i], path_dirs);
    std::string name = file_name(program);
    if (name == "flatpak") {
        auto app = operand_after(words, i + 1, "run");
        if (!app)
            return std::nullopt;
        // The path adds "run APP" to the runner's path, so two Flatpak apps get different paths
        // and both can be listed.
        return BrowserLaunch{program + " run " + *app, {program, "run", *app}};
    }
    if (name == "snap") {
        auto snap = operand_after(words, i + 1, "run");
        if (!snap)
            return std::nullopt;
        return BrowserLaunch{"/snap/bin/" + *snap, {}};
    }
    return BrowserLaunch{program, {}};
}

XdgPlaces XdgPlaces::from_environment()
{
    XdgPlaces places;
    places.config_home = xdg_config_home();
    // Each list falls back to its default set of folders when its variable is unset or empty.
    places.config_dirs = split_paths(std::getenv("XDG_CONFIG_DIRS"), {"/etc/xdg"});
    places.data_home = xdg_data_home();
    places.data_dirs = split_paths(std::getenv("XDG_DATA_DIRS"), {"/usr/local/share", "/usr/share"});
    places.path_dirs = split_paths(std::getenv("PATH"), {"/usr/local/bin", "/usr/bin", "/bin"});
    return places;
}

BrowserList detect_browsers(const XdgPlaces& places)
{
    BrowserList list;
    list.defaultProgId = default_https_handler(places);
    std::string default_entry_name;

    std::vector<fs::path> dirs{places.data_home / "applications"};
    for (const fs::path& dir : places.data_dirs)
        dirs.push_back(dir / "applications");
    std::set<std::string> seen; // a desktop file id earlier in the order hides later ones
    for (const fs::path& dir : dirs) {
        std::error_code ec;
        std::vector<fs::path> files;
        // A missing or unreadable folder gives no files; the error ends its loop.
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".desktop")
                files.push_back(it->path());
        }
        // Sorting fixes the order within a folder, since directory order is unspecified. The first
        // browser added for a path keeps its name.
        std::ranges::sort(files);
        for (const fs::path& file : files) {
            // The id is marked seen before any check, so even a Hidden or non-browser entry hides
            // a same-named file in a later folder.
            if (!seen.insert(file.filename().string()).second)
                continue;
            Group entry = read_group(file, "Desktop Entry");
            if (get(entry, "Type") != "Application" || get(entry, "Hidden") == "true")
                continue;
            std::string name = get(entry, "Name");
            // Recorded before the browser test, so a default handler not listed as a browser still
            // lends its Name.
            if (file.filename() == list.defaultProgId)
                default_entry_name = name;
            if (!is_web_browser(entry))
                continue;
            if (name.empty())
                name = file.stem().string();
            auto launch = browser_launch(get(entry, "Exec"), places.path_dirs);
            if (!launch)
                continue;
            // A Flatpak app is there when its runner is; its text names no file.
            const std::string& program = launch->command.empty() ? launch->path : launch->command.front();
            // The given path is ignored. The check is on `program`: the runner for Flatpak, else
            // the launch path, which must be absolute and exist.
            add_installed_browser(list, std::move(name), launch->path, [&](const std::string&) {
                std::error_code missing;
                return !program.empty() && program.starts_with('/') && fs::exists(program, missing);
            });
            // The command is attached only when the last listed entry has exactly this path, which
            // is so after a successful add.
            if (!list.installed.empty() && list.installed.back().path == launch->path)
                list.installed.back().command = std::move(launch->command);
        }
    }
    // The table's names first (the page tells Firefox by its name), then the
    // entry's own Name, and the raw id only when there is neither.
    list.defaultName = default_browser_name(list.defaultProgId);
    // default_browser_name returns the id itself when no marker matches; only then does the
    // entry's Name replace it. Example: "foo.desktop" with Name=Foo gives "Foo".
    if (list.defaultName == list.defaultProgId && !default_entry_name.empty())
        list.defaultName = default_entry_name;
    return list;
}

BrowserList detect_browsers()
{
    return detect_browsers(XdgPlaces::from_environment());
}

} // namespace vx
