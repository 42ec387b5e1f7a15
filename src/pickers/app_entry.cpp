/*
 * Provides the shared helpers that the program pickers use on names and paths: lower-casing, path
 * splitting, existence and Windows-folder tests, an uninstaller word test, display names,
 * duplicate keys, sorting and JSON output. Every text comparison goes through lower(), so invalid
 * UTF-8 is sanitized first.
 */
#include "pickers/app_entry.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "platform/environment.h"
#include "platform/path_text.h"
#include "util/unicode.h"

namespace vx {

std::string lower(std::string_view text)
{
    // Sanitizing first keeps invalid UTF-8 out of to_lower.
    return to_lower(sanitize_utf8(text));
}

std::string_view file_name_of(std::string_view path)
{
    std::size_t cut = path.find_last_of(path_separators());
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view parent_of(std::string_view path)
{
    std::size_t cut = path.find_last_of(path_separators());
    return cut == std::string_view::npos ? std::string_view() : path.substr(0, cut);
}

bool ends_with_exe(std::string_view text)
{
    return lower(text).ends_with(".exe");
}

bool path_exists(std::string_view path)
{
    std::error_code error;
    auto status = std::filesystem::status(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
    return !error && std::filesystem::exists(status);
}

bool is_in_windows_dir(std::string_view path)
{
    std::string windows = "C:\\Windows";
    // WINDIR is used only when set and valid UTF-8; otherwise the fixed default applies.
    if (std::optional<std::string> value = environment_value("WINDIR"); value && is_valid_utf8(*value))
        windows = *value;
    return lower(path).starts_with(lower(windows));
}

bool looks_like_uninstaller(std::string_view text)
{
    static constexpr std::array<std::string_view, 4> words = {"uninstall", "unins", "kald\xC4\xB1r", "remove"};
    std::string lowered = lower(text);
    return std::any_of(words.begin(), words.end(),
                       [&](std::string_view word) { return lowered.find(word) != std::string::npos; });
}

std::string display_name_from_path(std::string_view path)
{
    std::string name = sanitize_utf8(file_name_of(path));
    // Returned as is, since the dot search would otherwise cut ".." down to ".".
    if (name == "." || name == "..")
        return name;
    std::size_t dot = name.rfind('.');
    // A leading-only dot keeps the name whole, as in ".config"; otherwise only the last extension
    // goes, so "a.tar.gz" gives "a.tar".
    if (dot == std::string::npos || dot == 0)
        return name;
    return name.substr(0, dot);
}

bool take_key(SeenSet& seen, std::string_view exe)
{
    return seen.insert(lower(exe)).second;
}

void sort_by_name(std::vector<AppEntry>& entries)
{
    std::vector<std::pair<std::string, AppEntry>> keyed;
    keyed.reserve(entries.size());
    // Each key is computed once per entry rather than on every comparison; the entries are moved
    // out and back.
    for (auto& entry : entries)
        keyed.emplace_back(lower(entry.name), std::move(entry));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    entries.clear();
    for (auto& [key, entry] : keyed)
        entries.push_back(std::move(entry));
}

OrderedJson to_json(const AppEntry& entry)
{
    // Each field is sanitized so the JSON holds only valid UTF-8.
    return OrderedJson{
        {"name", sanitize_utf8(entry.name)}, {"exe", sanitize_utf8(entry.exe)}, {"path", sanitize_utf8(entry.path)}};
}

OrderedJson to_json(const std::vector<AppEntry>& entries)
{
    OrderedJson list = OrderedJson::array();
    for (const auto& entry : entries)
        list.push_back(to_json(entry));
    return list;
}

} // namespace vx
