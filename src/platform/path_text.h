#pragma once
// Paths as the page sees them: UTF-8 text, compared the way the platform's
// file system compares names.

#include <filesystem>
#include <string>
#include <string_view>

namespace vx {

// The path as UTF-8; parts that are not valid Unicode become U+FFFD.
std::string path_text(const std::filesystem::path& path);

// The path as text that path_from_text turns back into the same path:
// UTF-8 on Windows, the bytes themselves elsewhere. For paths handed to
// programs and files of our own, where path_text's repairs would name
// another file.
std::string exact_path_text(const std::filesystem::path& path);

// The path that `text` names: UTF-8 on Windows (invalid parts become
// U+FFFD), the bytes themselves elsewhere.
std::filesystem::path path_from_text(std::string_view text);

// Whether two path texts name the same file by their letters: ASCII letters
// without regard to case on Windows, every byte exactly elsewhere.
bool same_path_text(std::string_view a, std::string_view b);

// The characters that separate a path text's parts: "/" and "\" on
// Windows, "/" elsewhere.
std::string_view path_separators();

} // namespace vx
