#pragma once
// Paths as the page sees them: UTF-8 text, compared the way the platform's
// file system compares names.

#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// The path as UTF-8; parts that are not valid Unicode become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// Whether two path texts name the same file by their letters: ASCII letters
// without regard to case on Windows, every byte exactly elsewhere.
bool same_path_text(std::string_view a, std::string_view b);

} // namespace vx
