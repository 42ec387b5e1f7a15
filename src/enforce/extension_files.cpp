#include "enforce/extension_files.h"

#include <cerrno>
#include <cstdio>
#include <system_error>

namespace vx {

namespace {

std::expected<void, std::string> write_whole(const std::filesystem::path& target, std::string_view bytes)
{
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
    std::filesystem::path chromium = data_dir / "extension";
    if (auto written = write_folder(chromium, kChromiumManifest); !written)
        return std::unexpected(written.error());
    if (auto written = write_folder(data_dir / "extension-firefox", kFirefoxManifest); !written)
        return std::unexpected(written.error());
    return chromium;
}

} // namespace vx
