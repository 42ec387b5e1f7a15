// The Windows build's page assets are zlib streams: Debian has no brotli
// for the cross compiler, and zlib keeps the table near brotli's size.
#include <array>
#include <limits>

#include <zlib.h>

#include "webview/assets.h"

namespace vx {

std::optional<std::string> decompress_asset(std::span<const unsigned char> stored)
{
    if (stored.size() > std::numeric_limits<uInt>::max())
        return std::nullopt;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return std::nullopt;
    stream.next_in = const_cast<Bytef*>(stored.data());
    stream.avail_in = static_cast<uInt>(stored.size());
    std::string out;
    std::array<unsigned char, 64 * 1024> chunk;
    int result;
    do {
        stream.next_out = chunk.data();
        stream.avail_out = static_cast<uInt>(chunk.size());
        result = inflate(&stream, Z_NO_FLUSH);
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - stream.avail_out);
    } while (result == Z_OK);
    const bool whole = result == Z_STREAM_END && stream.avail_in == 0;
    inflateEnd(&stream);
    // Truncated or corrupt input: nothing of the partial output is kept.
    if (!whole)
        return std::nullopt;
    return out;
}

} // namespace vx
