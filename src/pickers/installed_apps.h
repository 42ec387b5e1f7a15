#pragma once
// The installed programs: shortcuts of the start menu's program folders,
// then the uninstall entries, then the packaged apps, under one seen set,
// sorted by name.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pickers/app_entry.h"

namespace vx {

class PackageSource;
class IndirectStringResolver;

inline constexpr int kShortcutMaxDepth = 4;

// Appends the shortcut files (extension `extension`, any ASCII letter case)
// of `folder` and its sub-folders down to level 4, depth first in listing
// order; `depth` is the level of `folder`.
void collect_shortcuts(const std::filesystem::path& folder, std::vector<std::string>& list, int depth,
                       std::string_view extension);

struct ResolvedShortcut {
    std::string shortcut; // path of the shortcut file
    std::string target;   // the program it starts, as the shortcut names it
    // The name to show; none means the shortcut's file name without its
    // extension.
    std::optional<std::string> name;
};

class ShortcutResolver {
public:
    virtual ~ShortcutResolver() = default;
    // The file extension of shortcuts, without the dot ("lnk", "desktop").
    virtual std::string_view extension() const = 0;
    // Resolves every shortcut in order; shortcuts that can't be read or
    // have no target are left out.
    virtual std::vector<ResolvedShortcut> resolve(const std::vector<std::string>& shortcuts) = 0;
};

// The two text values of one uninstall entry; none when missing.
struct UninstallValues {
    std::optional<std::string> display_name;
    std::optional<std::string> display_icon;
};

class UninstallSource {
public:
    virtual ~UninstallSource() = default;
    // Every entry of the uninstall keys, in key order.
    virtual std::vector<UninstallValues> read() = 0;
};

// An uninstall source with no entries (platforms without a registry).
class NoUninstallEntries final : public UninstallSource {
public:
    std::vector<UninstallValues> read() override { return {}; }
};

// An icon value ("\"C:\\App\\app.exe\",0") cleaned into a path.
std::string clean_icon_value(std::string_view value);

// Entry steps of each source; each appends under the seen set.
void take_shortcut(const ResolvedShortcut& shortcut, SeenSet& seen, std::vector<AppEntry>& list);
void take_uninstall_entry(const UninstallValues& values, SeenSet& seen, std::vector<AppEntry>& list);

struct InstalledSources {
    std::vector<std::filesystem::path> shortcut_roots; // in order
    ShortcutResolver* shortcuts = nullptr;
    UninstallSource* uninstall = nullptr;
    PackageSource* packages = nullptr;
    IndirectStringResolver* strings = nullptr;
};

std::vector<AppEntry> collect_installed_apps(const InstalledSources& sources);

} // namespace vx
