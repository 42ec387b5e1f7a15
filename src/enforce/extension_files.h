#pragma once
// The browser extension as the program carries it, and the two unpacked
// folders it is written to: "extension" (Chromium family) and
// "extension-firefox".

#include <expected>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace vx {

struct ExtensionFile {
    std::string_view path; // relative, with forward slashes
    std::string_view bytes;
};

// Built from extension/ at build time.
extern const ExtensionFile kChromiumManifest;
extern const ExtensionFile kFirefoxManifest;
// The ten files both variants share, in the order they are written.
extern const std::span<const ExtensionFile> kSharedExtensionFiles;

// Brings both folders under `data_dir` up to the embedded files, writing only
// the files that are missing or differ (files not ours are left alone), and
// gives the Chromium folder; on the first failure, the system's text for it,
// with what was written so far left in place. Safe to call from any thread.
std::expected<std::filesystem::path, std::string> write_extension_folders(const std::filesystem::path& data_dir);

} // namespace vx
