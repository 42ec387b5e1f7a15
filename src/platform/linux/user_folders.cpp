/*
 * Resolves XDG base folders from environment variables and falls back to folders under $HOME; both
 * values pass through absolute_from, which drops unset, empty or relative ones.
 */
#include "platform/linux/user_folders.h"

#include <cstdlib>

namespace vx {

namespace {

std::filesystem::path absolute_from(const char* variable)
{
    const char* value = std::getenv(variable);
    // Only values starting with '/' count, so "relative/dir" and "" both give an empty path.
    return value && *value == '/' ? std::filesystem::path(value) : std::filesystem::path();
}

std::filesystem::path base_folder(const char* variable, const char* under_home)
{
    std::filesystem::path set = absolute_from(variable);
    if (!set.empty())
        return set;
    std::filesystem::path home = home_folder();
    // With no usable HOME the empty path comes back, never a relative one such as ".config".
    return home.empty() ? home : home / under_home;
}

} // namespace

std::filesystem::path home_folder()
{
    return absolute_from("HOME");
}

std::filesystem::path xdg_data_home()
{
    return base_folder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path xdg_config_home()
{
    return base_folder("XDG_CONFIG_HOME", ".config");
}

} // namespace vx
