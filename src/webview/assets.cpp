/*
 * Finds the embedded page's files through the perfect hash and chooses the file that answers a
 * request path.
 */
#include "webview/assets.h"

#include <array>
#include <utility>

namespace vx {

std::optional<std::string> AssetTable::get(std::string_view key) const
{
    // An empty table returns here, which also keeps the modulo below from dividing by zero.
    if (entries.empty() || displacements.empty())
        return std::nullopt;
    KeyHashes h = key_hashes(hash_key, key);
    const Displacement& d = displacements[h.g % displacements.size()];
    const AssetEntry& entry = entries[displaced_slot(h, d, static_cast<std::uint32_t>(entries.size()))];
    // Any string hashes to some slot, so comparing the stored key is what rejects paths that are
    // not in the table.
    if (entry.key != key)
        return std::nullopt;
    return decompress_asset(entry.stored);
}

std::vector<std::string_view> AssetTable::keys() const
{
    std::vector<std::string_view> out;
    for (const auto& entry : entries)
        out.push_back(entry.key);
    return out;
}

std::string_view content_type_for(std::string_view path)
{
    static constexpr std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"}, {".css", "text/css"},
        {".json", "application/json"}, {".svg", "image/svg+xml"},  {".png", "image/png"},       {".webp", "image/webp"},
        {".jpg", "image/jpeg"},        {".ico", "image/x-icon"},   {".woff2", "font/woff2"},    {".woff", "font/woff"},
        {".ttf", "font/ttf"},          {".txt", "text/plain"},
    };
    // The first suffix that matches wins; any other path is served as binary data.
    for (const auto& [ext, type] : types) {
        if (path.ends_with(ext))
            return type;
    }
    return "application/octet-stream";
}

std::optional<ServedAsset> serve_asset(const AssetTable& table, std::string_view path)
{
    std::string p(path);
    // For "/about" the tries are "/about", "/about.html", "/about/index.html" and then
    // "/index.html"; the content type follows the key that answered.
    for (std::string key : {p, p + ".html", p + "/index.html", std::string("/index.html")}) {
        if (auto bytes = table.get(key))
            return ServedAsset{key, std::move(*bytes), content_type_for(key)};
    }
    return std::nullopt;
}

} // namespace vx
