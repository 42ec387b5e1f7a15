#pragma once
// The user's folders on Windows.

#include <filesystem>

namespace vx {

// The per-user roaming application data folder: %APPDATA% when it holds an
// absolute path, else the known folder RoamingAppData. Empty when neither
// is known.
std::filesystem::path roaming_app_data_folder();
// The per-user local application data folder, found the same way from
// %LOCALAPPDATA% and the known folder LocalAppData.
std::filesystem::path local_app_data_folder();

} // namespace vx
