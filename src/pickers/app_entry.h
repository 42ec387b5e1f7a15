#pragma once
// Programs as the pickers of the programs page show them, and the small
// tests that the running, installed and packaged scans share.

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "util/json.h"

namespace vx {

struct AppEntry {
    std::string name; // shown in the picker; may be empty
    std::string exe;  // the executable's image name, letter case as found
    std::string path; // full path of the executable

    bool operator==(const AppEntry&) const = default;
};

// Lower-cased image names of the executables already listed in one call.
using SeenSet = std::unordered_set<std::string>;

// Full Unicode lower-casing, as every name and path test of the pickers uses.
std::string lower(std::string_view text);

// The last component of a path text ("/" separates; "\" too on Windows).
// Empty when the path ends in a separator or is empty.
std::string_view file_name_of(std::string_view path);
// The folder part before the last separator; empty when there is none.
std::string_view parent_of(std::string_view path);
// True when the lower-cased text ends with ".exe".
bool ends_with_exe(std::string_view text);
// True when the file system can tell what the path is (links followed).
bool path_exists(std::string_view path);

// True when the path lies in the Windows folder ("WINDIR", or "C:\Windows"
// when unset): a plain prefix test of the lower-cased texts, so a sibling
// such as "C:\Windows.old" counts as inside.
bool is_in_windows_dir(std::string_view path);
// True when the lower-cased text contains "uninstall", "unins", "kaldır"
// or "remove".
bool looks_like_uninstaller(std::string_view text);
// The file name without its last extension; a name without a dot, or whose
// only dot leads, stays whole. Empty when the path has no file name.
std::string display_name_from_path(std::string_view path);

// Adds the key of `exe` (lower-cased) to `seen`; false when it was there.
bool take_key(SeenSet& seen, std::string_view exe);

// Stable sort by lower-cased name as UTF-8 bytes; ties keep their order.
void sort_by_name(std::vector<AppEntry>& entries);

OrderedJson to_json(const AppEntry& entry);
OrderedJson to_json(const std::vector<AppEntry>& entries);

} // namespace vx
