#include "enforce/extension_files.h"

#include <mutex>
#include <system_error>

#include "platform/file_io.h"

namespace vx {

namespace {

// True when `target` is a regular file holding exactly `bytes`; a larger
// file is told apart without reading it whole.
bool holds(const std::filesystem::path& target, std::string_view bytes)
{
    auto held = read_regular_file_capped(target, bytes.size());
    return held && *held == bytes;
}

std::expected<void, std::string> write_whole(const std::filesystem::path& target, std::string_view bytes)
{
    if (holds(target, bytes))
        return {};
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        return std::unexpected(ec.message());
    return write_whole_file(target, bytes);
}

std::expected<void, std::string> write_folder(const std::filesystem::path& folder, const ExtensionFile& manifest)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec)
        return std::unexpected(ec.message());
    if (auto written = write_whole(folder / manifest.path, manifest.bytes); !written)
        return written;
    for (const ExtensionFile& file : kSharedExtensionFiles) {
        if (auto written = write_whole(folder / std::filesystem::path(file.path), file.bytes); !written)
            return written;
    }
    return {};
}

} // namespace

std::expected<std::filesystem::path, std::string> write_extension_folders(const std::filesystem::path& data_dir)
{
    // The start's background refresh and the page's "open the folder" may
    // meet; one writer at a time.
    static std::mutex writing;
    std::scoped_lock lock(writing);
    std::filesystem::path chromium = data_dir / "extension";
    if (auto written = write_folder(chromium, kChromiumManifest); !written)
        return std::unexpected(written.error());
    if (auto written = write_folder(data_dir / "extension-firefox", kFirefoxManifest); !written)
        return std::unexpected(written.error());
    return chromium;
}

} // namespace vx
