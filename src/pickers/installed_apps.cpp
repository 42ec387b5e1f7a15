/*
 * Gathers installed programs into one list of AppEntry values sorted by name. Shortcut files are
 * found by walking the roots and resolved by a ShortcutResolver; uninstall entries and packaged
 * apps follow. Every source appends through a shared SeenSet keyed by executable image name, so
 * the call order in collect_installed_apps decides whose name and path are kept for a program
 * named twice.
 */
#include "pickers/installed_apps.h"

#include <system_error>

#include "pickers/store_apps.h"
#include "platform/executable_name.h"
#include "platform/path_text.h"
#include "util/unicode.h"

namespace vx {

namespace {

// The extension is what follows the last dot; a name whose only dot leads
// has none.
bool has_extension(const std::string& name, std::string_view extension)
{
    // A leading dot alone, as in ".lnk", gives no extension; "a.b.lnk" tests "lnk".
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0)
        return false;
    return ascii_iequals(std::string_view(name).substr(dot + 1), extension);
}

std::string_view strip_quotes(std::string_view text)
{
    // Every leading and trailing quote goes, not just one matched pair.
    while (!text.empty() && text.front() == '"')
        text.remove_prefix(1);
    while (!text.empty() && text.back() == '"')
        text.remove_suffix(1);
    return text;
}

} // namespace

void collect_shortcuts(const std::filesystem::path& folder, std::vector<std::string>& list, int depth,
                       std::string_view extension)
{
    // Roots are level 0, so sub-folders down to level 4 are read.
    if (depth > kShortcutMaxDepth)
        return;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, error);
    // An unreadable folder, or an error while listing, ends that folder quietly; entries already
    // found stay in list.
    if (error)
        return;
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            return;
        const auto& entry = *it;
        std::error_code status_error;
        // If the status can't be read, the entry is treated as a file and tested by its extension.
        if (entry.is_directory(status_error)) {
            collect_shortcuts(entry.path(), list, depth + 1, extension);
            continue;
        }
        if (has_extension(path_text(entry.path().filename()), extension))
            list.push_back(path_text(entry.path()));
    }
}

std::string clean_icon_value(std::string_view value)
{
    std::string_view text = strip_quotes(trim_white_space(value));
    // Example: "C:\App\app.exe",0 loses its leading quote, then the suffix ,0, then the quote left
    // before the comma, giving C:\App\app.exe. Minus signs before the digits are allowed, an empty
    // suffix counts as digits, and a comma followed by anything else stays in the path.
    std::size_t comma = text.rfind(',');
    if (comma != std::string_view::npos) {
        std::string_view rest = text.substr(comma + 1);
        while (!rest.empty() && rest.front() == '-')
            rest.remove_prefix(1);
        bool digits = true;
        for (char c : rest)
            digits = digits && c >= '0' && c <= '9';
        if (digits)
            text = text.substr(0, comma);
    }
    return std::string(strip_quotes(text));
}

void take_shortcut(const ResolvedShortcut& shortcut, SeenSet& seen, std::vector<AppEntry>& list)
{
    const std::string& target = shortcut.target;
    // The filters run before the seen set is touched, so a rejected shortcut never reserves its
    // executable name.
    if (file_name_of(target).empty())
        return;
    std::string exe = sanitize_utf8(executable_image_name(target));
    if (!ends_with_exe(exe) || is_in_windows_dir(target))
        return;
    std::string name = shortcut.name ? sanitize_utf8(*shortcut.name) : display_name_from_path(shortcut.shortcut);
    // Uninstaller checks look at both the shown name and the target.
    if (looks_like_uninstaller(name) || looks_like_uninstaller(target))
        return;
    if (!take_key(seen, exe))
        return;
    list.push_back(AppEntry{std::move(name), std::move(exe), sanitize_utf8(target)});
}

void take_uninstall_entry(const UninstallValues& values, SeenSet& seen, std::vector<AppEntry>& list)
{
    // Both values are needed; the icon value is the only source of the program path here.
    if (!values.display_name || !values.display_icon)
        return;
    std::string path = clean_icon_value(*values.display_icon);
    // Unlike shortcuts, the path must exist on disk.
    if (!ends_with_exe(path) || !path_exists(path) || is_in_windows_dir(path) || looks_like_uninstaller(path))
        return;
    if (file_name_of(path).empty())
        return;
    std::string exe = sanitize_utf8(executable_image_name(path));
    if (!take_key(seen, exe))
        return;
    list.push_back(AppEntry{*values.display_name, std::move(exe), sanitize_utf8(path)});
}

std::vector<AppEntry> collect_installed_apps(const InstalledSources& sources)
{
    std::vector<AppEntry> list;
    SeenSet seen;
    if (sources.shortcuts) {
        std::vector<std::string> shortcuts;
        for (const auto& root : sources.shortcut_roots)
            collect_shortcuts(root, shortcuts, 0, sources.shortcuts->extension());
        for (const auto& shortcut : sources.shortcuts->resolve(shortcuts))
            take_shortcut(shortcut, seen, list);
    }
    if (sources.uninstall) {
        for (const auto& values : sources.uninstall->read())
            take_uninstall_entry(values, seen, list);
    }
    if (sources.packages)
        collect_store_apps(seen, list, *sources.packages, sources.strings);
    // Sorting happens last, so the source order decides only duplicates, not the shown order.
    sort_by_name(list);
    return list;
}

} // namespace vx
