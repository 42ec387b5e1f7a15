/*
 * Uses the roaming application data folder as the user's data folder, or gives an error text when
 * no such folder is known.
 */
#include "platform/user_data_folder.h"

#include "platform/windows/user_folders.h"

namespace vx {

std::expected<std::filesystem::path, std::string> user_data_folder()
{
    std::filesystem::path roaming = roaming_app_data_folder();
    if (roaming.empty())
        return std::unexpected(std::string("neither APPDATA nor the known folder RoamingAppData names a folder"));
    return roaming;
}

} // namespace vx
