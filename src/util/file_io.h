#pragma once
// Whole-file reads and the atomic write every JSON file of the program uses.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vx {

namespace fs = std::filesystem;

// The temporary sibling of an atomic write: the file name's extension (all
// after its last dot) becomes "json.tmp"; a name without a dot, or whose
// only dot leads it, gets ".json.tmp" appended.
fs::path json_tmp_path(const fs::path& target);

// The whole file, or none when it is missing or cannot be read.
std::optional<std::string> read_whole_file(const fs::path& path);

// Writes `text` to the json_tmp_path sibling, flushes it to disk, renames it
// over `target` and flushes the folder. Creates missing parent folders. On
// failure `target` keeps its previous content; the error is a short
// description for logs.
std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text);

// Moves an unreadable file of ours out of the way as "<name>.broken"
// (replacing an older one), so that defaults written over it lose nothing.
void keep_aside_as_broken(const fs::path& path);

// Loads a file of ours: a missing file gives `fallback`; a file that exists
// but cannot be read or parsed is kept aside and gives `fallback`.
template <class T, class Parse>
T load_or_keep_aside(const fs::path& path, Parse&& parse, T fallback)
{
    std::error_code ec;
    bool exists = fs::exists(path, ec);
    if (!exists && !ec)
        return fallback;
    if (auto text = read_whole_file(path)) {
        std::optional<T> parsed = parse(std::string_view(*text));
        if (parsed)
            return std::move(*parsed);
    }
    keep_aside_as_broken(path);
    return fallback;
}

} // namespace vx
