#pragma once
// The program's own files: whole-file reads, the atomic write every JSON
// file uses, whole-file writes and private folders. Every file the program
// opens goes through here or platform/private_files.h, whose Windows sides
// name files by their UTF-16 paths only: a narrow path there is read in the
// ANSI code page, which can't hold most user names.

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

// Why a file could not be read whole.
enum class ReadFailure {
    missing,     // nothing at the path
    not_regular, // a folder, pipe, device or socket (a link is followed)
    too_large,   // more bytes than the reader allows
    unreadable,  // no access or a read error
};

// Short English words for a ReadFailure, for logs.
std::string_view read_failure_text(ReadFailure failure);

// The whole content of the regular file at `path` (a link is followed to
// its target), at most `max_bytes` long. Never blocks on a pipe and never
// reads an endless device.
std::expected<std::string, ReadFailure> read_regular_file_capped(const fs::path& path, std::size_t max_bytes);

// The largest file read_whole_file reads unless told otherwise.
inline constexpr std::size_t kDefaultReadLimit = std::size_t(64) << 20;

// The whole regular file, or none when it is missing, not a regular file,
// larger than `max_bytes` or cannot be read.
std::optional<std::string> read_whole_file(const fs::path& path, std::size_t max_bytes = kDefaultReadLimit);

// Writes `text` to the json_tmp_path sibling, flushes it to disk, renames it
// over `target` and flushes the folder. Creates missing parent folders. On
// failure `target` keeps its previous content; the error is a short
// description for logs.
std::expected<void, std::string> write_file_atomic(const fs::path& target, std::string_view text);

// Creates or truncates `target` and writes `bytes` to it, not atomically;
// the parent folder must exist. The error is a short description for logs.
std::expected<void, std::string> write_whole_file(const fs::path& target, std::string_view bytes);

// Adds `bytes` at the end of `target`, creating it when missing.
std::expected<void, std::string> append_to_file(const fs::path& target, std::string_view bytes);

// True when both regular files hold the same bytes; read in pieces, for
// files as large as the program itself.
bool same_file_content(const fs::path& a, const fs::path& b);

// Moves an unreadable file of ours out of the way as "<name>.broken"
// (replacing an older one), so that defaults written over it lose nothing.
// True when it was moved.
bool keep_aside_as_broken(const fs::path& path);

// Keeps the file aside and says so in one line on standard error, with
// `why` it could not be used, so that a user can find out why it reset.
void keep_aside_and_report(const fs::path& path, std::string_view why);

// Loads a file of ours of at most `max_bytes`: a missing file gives
// `fallback`; anything else that cannot be read or parsed (a folder, a pipe,
// a device, a file too large, bad content) is kept aside and gives
// `fallback`.
template <class T, class Parse>
T load_or_keep_aside(const fs::path& path, std::size_t max_bytes, Parse&& parse, T fallback)
{
    auto text = read_regular_file_capped(path, max_bytes);
    if (!text && text.error() == ReadFailure::missing)
        return fallback;
    if (!text) {
        keep_aside_and_report(path, read_failure_text(text.error()));
        return fallback;
    }
    std::optional<T> parsed = parse(std::string_view(*text));
    if (parsed)
        return std::move(*parsed);
    keep_aside_and_report(path, "unreadable content");
    return fallback;
}

// Creates `folder` for files only this user may read (owner-only access),
// with any missing parents; an existing folder is left as it is.
std::expected<void, std::string> create_private_folder(const fs::path& folder);

} // namespace vx
