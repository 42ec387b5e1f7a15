#pragma once
// The page's files, stored compressed inside the executable and served to
// the windows from the program's own address scheme. The Linux build stores
// them with brotli; the Windows build, for which Debian has no brotli, with
// zlib (same table, keys, hashes and lookup).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "webview/asset_hash.h"

namespace vx {

struct AssetEntry {
    std::string_view key;                  // absolute path in the page, "/index.html"
    std::span<const unsigned char> stored; // compressed bytes (brotli; zlib on Windows)
};

struct AssetTable {
    std::uint64_t hash_key = 0;
    std::span<const Displacement> displacements;
    std::span<const AssetEntry> entries; // in slot order
    // SHA-256 of the script bundle as "'sha256-...'"; no policy reads it.
    std::string_view script_hash;

    // The decompressed bytes of exactly `key` (bytes and length compared),
    // decompressed afresh on every call; none when absent or corrupt.
    std::optional<std::string> get(std::string_view key) const;
    std::vector<std::string_view> keys() const;
};

// The table made from the page's build at build time.
const AssetTable& embedded_assets();

struct ServedAsset {
    std::string key; // the key that answered
    std::string bytes;
    std::string_view content_type;
};

// The asset of a request path, else the first of path + ".html",
// path + "/index.html" and "/index.html" that exists.
std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view path);

std::string_view content_type_for(std::string_view path);

// The stored bytes of an entry decompressed with this build's codec; none
// when they are truncated or corrupt (nothing partial is kept).
std::optional<std::string> decompress_asset(std::span<const unsigned char> stored);

} // namespace vx
