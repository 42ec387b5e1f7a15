#include "platform/linux/xdg_autostart.h"

#include <system_error>
#include <vector>

#include <pwd.h>
#include <unistd.h>

#include "platform/file_io.h"
#include "platform/linux/user_folders.h"

namespace vx {

XdgAutostart::XdgAutostart(std::filesystem::path entry, std::string name, std::filesystem::path executable)
    : entry_(std::move(entry))
    , name_(std::move(name))
    , executable_(std::move(executable))
{
}

namespace {

// Without $HOME the account's own home folder holds the configuration.
std::filesystem::path config_home()
{
    std::filesystem::path base = xdg_config_home();
    if (!base.empty())
        return base;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return std::filesystem::path(found->pw_dir) / ".config";
    return {};
}

} // namespace

XdgAutostart XdgAutostart::for_current_user(const AutostartProgram& program)
{
    // Read afresh: the variables may change while the program runs.
    return XdgAutostart(config_home() / "autostart" / (program.identifier + ".desktop"), program.name,
                        program.executable);
}

std::unique_ptr<Autostart> make_autostart(const AutostartProgram& program)
{
    return std::make_unique<XdgAutostart>(XdgAutostart::for_current_user(program));
}

std::string XdgAutostart::desktop_entry() const
{
    // Exec quoting of the desktop entry format: the path in double quotes
    // with `"`, `` ` ``, `$` and `\` escaped. The value is then read as a
    // key-file string, whose own escapes come first, so every backslash of
    // the quoted text is written twice (a lone `\"` is refused there).
    std::string quoted = "\"";
    for (char c : executable_.string()) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    quoted += "\" --minimized";
    std::string exec;
    for (char c : quoted) {
        if (c == '\\')
            exec += '\\';
        exec += c;
    }
    return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + name_ + "\nExec=" + exec
        + "\nTerminal=false\nX-GNOME-Autostart-enabled=true\n";
}

std::expected<void, std::string> XdgAutostart::enable() const
{
    return write_file_atomic(entry_, desktop_entry());
}

std::expected<void, std::string> XdgAutostart::disable() const
{
    std::error_code ec;
    std::filesystem::remove(entry_, ec);
    if (ec)
        return std::unexpected(ec.message());
    return {};
}

std::expected<bool, std::string> XdgAutostart::is_enabled() const
{
    std::error_code ec;
    return std::filesystem::is_regular_file(entry_, ec);
}

} // namespace vx
