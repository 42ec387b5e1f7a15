#pragma once
// The per-user folder where programs keep their data, read afresh on each
// call: $XDG_DATA_HOME (or ~/.local/share) on Linux, the roaming
// application data folder on Windows.

#include <expected>
#include <filesystem>
#include <string>

namespace vx {

// The error says why there is none.
std::expected<std::filesystem::path, std::string> user_data_folder();

} // namespace vx
