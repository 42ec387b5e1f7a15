#pragma once
// The opener plugin: addresses and folders handed to the desktop's default
// handler (linux/: GIO's default application for the address).

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// Opens an address (or a folder given as a file:// URI) with the
// desktop's default handler.
std::expected<void, std::string> open_with_default_handler(std::string_view uri);
std::expected<void, std::string> open_folder(const std::filesystem::path& folder);

} // namespace vx
