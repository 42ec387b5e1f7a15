#pragma once
// The user's base folders by the XDG base-directory rules: a variable counts
// only when it holds an absolute path; otherwise the folder under $HOME.
// Read afresh on each call. Empty when neither is known.

#include <filesystem>

namespace vx {

std::filesystem::path home_folder();
// $XDG_DATA_HOME or ~/.local/share.
std::filesystem::path xdg_data_home();
// $XDG_CONFIG_HOME or ~/.config.
std::filesystem::path xdg_config_home();

} // namespace vx
