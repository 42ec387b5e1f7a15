#pragma once
// The start-up registration on Linux: an XDG autostart entry, a .desktop
// file in the user's autostart folder.

#include <filesystem>
#include <string>

#include "platform/autostart.h"

namespace vx {

class XdgAutostart final : public Autostart {
public:
    // `entry` is the .desktop file, `name` its Name, `executable` the
    // program it starts.
    XdgAutostart(std::filesystem::path entry, std::string name, std::filesystem::path executable);
    // $XDG_CONFIG_HOME/autostart/<identifier>.desktop.
    static XdgAutostart for_current_user(const AutostartProgram& program);

    std::expected<bool, std::string> is_enabled() const override;
    std::expected<void, std::string> enable() const override;
    std::expected<void, std::string> disable() const override;

    const std::filesystem::path& entry() const { return entry_; }
    // The entry's text.
    std::string desktop_entry() const;

private:
    std::filesystem::path entry_;
    std::string name_;
    std::filesystem::path executable_;
};

} // namespace vx
