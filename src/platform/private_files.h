#pragma once
// File operations with care for who else can reach the file: private
// request files in the temporary folder, and system files replaced whole.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

// Creates a new file named `prefix` + a unique part + `suffix`, exclusively
// (never an existing file or link) and readable only by this user, in a
// folder only this user can write when the system has one, else in the
// temporary folder; writes `text` to it. The path, or the error text.
std::expected<std::filesystem::path, std::string> write_private_temp_file(std::string_view prefix,
                                                                         std::string_view suffix,
                                                                         std::string_view text);

// The whole content of a regular file, not following a link at the path;
// none for anything else or on a read error.
std::optional<std::string> read_regular_file(const std::filesystem::path& path);

enum class ReadState { ok, missing, unreadable };
struct FileRead {
    ReadState state = ReadState::missing;
    std::string text;
};
// Reads a file whole, telling a missing file from one that can't be read.
FileRead read_file_state(const std::filesystem::path& path);

// Replaces the content of `path` (a link is followed to its target): the
// text goes to a new file beside it, with the old file's mode and owner,
// which is then renamed over it. Where the file cannot be replaced (a
// mount point, a folder that takes no new file) it is rewritten in place.
std::expected<void, std::string> replace_file_content(const std::filesystem::path& path, std::string_view text);

} // namespace vx
