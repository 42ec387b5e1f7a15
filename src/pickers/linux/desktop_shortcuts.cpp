/*
 * Turns desktop entry files into launchers for the installed-programs list. resolve calls apps,
 * which first picks one file per desktop file id across the roots and then checks each winner with
 * launcher_of. launcher_of reads the entry, applies its visibility and TryExec checks and resolves
 * the Exec program on the search path to its canonical file.
 */
#include "pickers/linux/desktop_shortcuts.h"

#include <cstdlib>
#include <map>
#include <system_error>

#include <unistd.h>

#include "pickers/linux/desktop_entry.h"

namespace vx {

namespace {

std::filesystem::path canonical_or_same(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::path canonical = std::filesystem::canonical(path, error);
    // A path that can't be resolved, such as a missing one, is kept as given.
    return error ? path : canonical;
}

bool installed(std::string_view try_exec, std::string_view search_path)
{
    auto program = find_program(try_exec, search_path);
    // find_program returns a path with a slash unchecked, so access is the real test for those.
    return program && ::access(program->c_str(), X_OK) == 0;
}

} // namespace

std::string program_search_path()
{
    const char* value = std::getenv("PATH");
    // A set but empty PATH is returned as it is and finds no bare program names.
    return value ? value : "/usr/local/bin:/usr/bin:/bin";
}

std::optional<DesktopApp> launcher_of(const std::filesystem::path& file, std::string_view search_path)
{
    auto entry = read_desktop_entry(file);
    // These checks run before any program search, so hidden or non-application entries cost no
    // file lookups.
    if (!entry || entry->type != "Application" || entry->no_display || entry->hidden)
        return std::nullopt;
    if (!entry->try_exec.empty() && !installed(entry->try_exec, search_path))
        return std::nullopt;
    auto program = exec_program(entry->exec);
    if (!program)
        return std::nullopt;
    auto found = find_program(*program, search_path);
    if (!found)
        return std::nullopt;
    // The watcher sees a running program under its real file, so a link
    // such as /usr/bin/vim -> vim.basic is followed to that file.
    return DesktopApp{file.string(), entry->name, canonical_or_same(*found).string(), entry->icon};
}

DesktopShortcutResolver::DesktopShortcutResolver(std::vector<std::filesystem::path> roots, std::string search_path)
    : roots_(std::move(roots))
    , search_path_(std::move(search_path))
{
}

std::vector<DesktopApp> DesktopShortcutResolver::apps(const std::vector<std::string>& shortcuts) const
{
    // The desktop file id of each shortcut and its root's rank: the user's
    // folder (the last root) first, then the system folders in order.
    std::size_t count = roots_.size();
    // Example with three roots, two system and the user's last: their ranks are 1, 2 and 0, so the
    // user's folder wins, then the earlier system folder.
    auto rank_of = [&](std::size_t root) { return root + 1 == count ? 0 : root + 1; };
    std::vector<std::pair<std::string, std::size_t>> ids(shortcuts.size(), {"", SIZE_MAX});
    std::map<std::string, std::pair<std::size_t, std::size_t>> winners; // id -> (rank, index)
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        std::filesystem::path file(shortcuts[i]);
        for (std::size_t root = 0; root < count; ++root) {
            std::filesystem::path relative = file.lexically_relative(roots_[root]);
            // An empty or .. result means the file is not under this root.
            if (relative.empty() || *relative.begin() == "..")
                continue;
            // Sub-folders join the id with dashes: kde/foo.desktop under a root becomes
            // kde-foo.desktop.
            std::string id = relative.generic_string();
            for (char& c : id) {
                if (c == '/')
                    c = '-';
            }
            std::size_t rank = rank_of(root);
            if (ids[i].second == SIZE_MAX || rank < ids[i].second)
                ids[i] = {id, rank};
        }
        // Files under no root keep SIZE_MAX and are never deduplicated.
        if (ids[i].second == SIZE_MAX)
            continue;
        auto [it, added] = winners.try_emplace(ids[i].first, ids[i].second, i);
        // On equal rank the earlier shortcut stays the winner.
        if (!added && ids[i].second < it->second.first)
            it->second = {ids[i].second, i};
    }
    std::vector<DesktopApp> list;
    for (std::size_t i = 0; i < shortcuts.size(); ++i) {
        // The winner is chosen before launcher_of runs, so a Hidden or NoDisplay user file hides a
        // system file with the same id.
        if (ids[i].second != SIZE_MAX && winners.at(ids[i].first).second != i)
            continue;
        if (auto app = launcher_of(shortcuts[i], search_path_))
            list.push_back(std::move(*app));
    }
    return list;
}

std::vector<ResolvedShortcut> DesktopShortcutResolver::resolve(const std::vector<std::string>& shortcuts)
{
    std::vector<ResolvedShortcut> list;
    for (auto& app : apps(shortcuts)) {
        std::optional<std::string> name;
        // An empty Name becomes none, letting take_shortcut fall back to the shortcut's file name.
        if (!app.name.empty())
            name = std::move(app.name);
        list.push_back(ResolvedShortcut{std::move(app.file), std::move(app.target), std::move(name)});
    }
    return list;
}

} // namespace vx
