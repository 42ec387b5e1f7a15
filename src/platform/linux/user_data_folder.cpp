/*
 * Gives the folder for the user's data files: $XDG_DATA_HOME, else ~/.local/share, or an error
 * when neither is known.
 */
#include "platform/user_data_folder.h"

#include "platform/linux/user_folders.h"

namespace vx {

std::expected<std::filesystem::path, std::string> user_data_folder()
{
    std::filesystem::path data_home = xdg_data_home();
    if (data_home.empty())
        return std::unexpected(std::string("neither XDG_DATA_HOME nor HOME names a folder"));
    return data_home;
}

} // namespace vx
