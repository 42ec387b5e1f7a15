#pragma once
// Start-menu shortcuts (.lnk files) resolved by the shell's link object.

#include "pickers/installed_apps.h"

namespace vx {

class ShellLinkResolver final : public ShortcutResolver {
public:
    std::string_view extension() const override { return "lnk"; }
    // One link object serves every shortcut; COM is held only meanwhile.
    std::vector<ResolvedShortcut> resolve(const std::vector<std::string>& shortcuts) override;
};

// The two start-menu program folders: all users' ("ProgramData"), then the
// current user's ("APPDATA"); a missing variable drops its folder.
std::vector<std::filesystem::path> start_menu_program_folders();

} // namespace vx
