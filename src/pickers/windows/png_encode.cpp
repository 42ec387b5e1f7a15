// PNG images written by hand: the icons are 32 x 32, so the image data goes
// in stored (uncompressed) deflate blocks, which every PNG reader accepts.

#include <array>
#include <cstdint>

#include "pickers/icons.h"

namespace vx {

namespace {

// CRC-32 table built once on first use with the reflected polynomial 0xEDB88320 that PNG chunks
// use; each entry is its byte index put through eight shift-and-xor steps.
const std::array<std::uint32_t, 256>& crc_table()
{
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32(std::string_view bytes)
{
    // The register starts at all ones and is inverted at the end, so an empty input gives 0.
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char b : bytes)
        c = crc_table()[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::uint32_t adler32(std::string_view bytes)
{
    // Adler-32 for the zlib trailer: a starts at 1, so an empty input gives 1, and both sums are
    // reduced mod 65521 after every byte, so neither can overflow.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char c : bytes) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

void put_u32(std::string& out, std::uint32_t value)
{
    // Most significant byte first, as PNG and zlib store numbers.
    out += static_cast<char>(value >> 24);
    out += static_cast<char>(value >> 16);
    out += static_cast<char>(value >> 8);
    out += static_cast<char>(value);
}

void put_chunk(std::string& out, std::string_view type, std::string_view data)
{
    put_u32(out, static_cast<std::uint32_t>(data.size()));
    // The chunk's CRC covers its type and data but not its length, so the two are joined before
    // hashing.
    std::string body(type);
    body += data;
    out += body;
    put_u32(out, crc32(body));
}

// A zlib stream of stored blocks.
std::string zlib_stored(std::string_view raw)
{
    constexpr std::size_t block = 65535;
    // zlib header for deflate with no preset dictionary; 0x7801 is 31 times 991, as the header
    // check requires.
    std::string out = "\x78\x01";
    std::size_t pos = 0;
    // A do-while, so an empty input still writes one final empty block. Each stored block holds at
    // most 65535 bytes because its length is 16 bits followed by its one's complement; a 32 x 32
    // image gives 32 rows of 129 bytes, 4128 in all, so it fits one block.
    do {
        std::size_t length = std::min(block, raw.size() - pos);
        bool last = pos + length == raw.size();
        out += static_cast<char>(last ? 1 : 0);
        out += static_cast<char>(length & 0xFF);
        out += static_cast<char>(length >> 8);
        out += static_cast<char>(~length & 0xFF);
        out += static_cast<char>((~length >> 8) & 0xFF);
        out.append(raw.substr(pos, length));
        pos += length;
    } while (pos < raw.size());
    put_u32(out, adler32(raw));
    return out;
}

} // namespace

std::optional<std::string> encode_png_rgba(const Pixels& rgba, int width, int height)
{
    // The buffer must match the size exactly: a 32 x 32 image needs 32 * 32 * 4 = 4096 bytes.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return std::nullopt;
    std::string header;
    put_u32(header, static_cast<std::uint32_t>(width));
    put_u32(header, static_cast<std::uint32_t>(height));
    header += '\x08';               // bits per channel
    header += '\x06';               // red, green, blue, alpha
    header += std::string(3, '\0'); // deflate, adaptive filters, not interlaced
    std::string raw;
    std::size_t row = static_cast<std::size_t>(width) * 4;
    raw.reserve((row + 1) * height);
    for (int y = 0; y < height; ++y) {
        // Each row starts with its filter byte, so a 32-pixel row takes 1 + 128 = 129 bytes.
        raw += '\0'; // filter: none
        raw.append(reinterpret_cast<const char*>(rgba.data()) + y * row, row);
    }
    std::string png = "\x89PNG\r\n\x1A\n";
    put_chunk(png, "IHDR", header);
    put_chunk(png, "IDAT", zlib_stored(raw));
    put_chunk(png, "IEND", {});
    return png;
}

} // namespace vx
