#include "enforce/extension_files.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <system_error>

namespace vx {

namespace {

// True when `target` is a regular file holding exactly `bytes`. The size is
// compared first, so a changed file is mostly told apart without reading it.
bool holds(const std::filesystem::path& target, std::string_view bytes)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(target, ec) || std::filesystem::file_size(target, ec) != bytes.size() || ec)
        return false;
    std::FILE* file = std::fopen(target.string().c_str(), "rb");
    if (!file)
        return false;
    std::string held(bytes.size() + 1, '\0');
    const std::size_t read = std::fread(held.data(), 1, held.size(), file);
    std::fclose(file);
    return read == bytes.size() && std::string_view(held.data(), read) == bytes;
}

std::expected<void, std::string> write_whole(const std::filesystem::path& target, std::string_view bytes)
{
    if (holds(target, bytes))
        return {};
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (ec)
        return std::unexpected(ec.message());
    std::FILE* file = std::fopen(target.string().c_str(), "wb");
    if (!file)
        return std::unexpected(std::generic_category().message(errno));
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    int write_errno = errno;
    bool closed = std::fclose(file) == 0;
    if (!written || !closed)
        return std::unexpected(std::generic_category().message(written ? errno : write_errno));
    return {};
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
