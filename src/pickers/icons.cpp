/*
 * Turns a program's icon into base64 PNG text. icon_text checks a bitmap's bounds and buffer size,
 * takes alpha from the AND mask when the colour pixels carry none, scales to 32 x 32 RGBA, encodes
 * PNG and then base64. extract_app_icons drives this per path through an IconSource with retries,
 * and to_json turns the map into a JSON object.
 */
#include "pickers/icons.h"

#include <algorithm>

#include "pickers/app_entry.h"
#include "util/unicode.h"

namespace vx {

namespace {

bool has_control_character(std::string_view text)
{
    std::size_t pos = 0;
    while (pos < text.size()) {
        // Tests decoded code points, not bytes: C0 controls up to 0x1F, DEL and the C1 range 0x80
        // to 0x9F all count.
        char32_t c = next_code_point(text, pos);
        if (c <= 0x1F || (c >= 0x7F && c <= 0x9F))
            return true;
    }
    return false;
}

} // namespace

bool has_no_alpha(const Pixels& bgra)
{
    // Indexes 3, 7, 11 and so on are the alpha bytes of BGRA pixels; an empty buffer counts as
    // having no alpha.
    for (std::size_t i = 3; i < bgra.size(); i += 4) {
        if (bgra[i] != 0)
            return false;
    }
    return true;
}

void apply_mask_alpha(Pixels& color, const Pixels& mask)
{
    // Only whole pixels that both buffers hold are masked, and only the alpha byte of color
    // changes.
    std::size_t count = std::min(color.size(), mask.size()) / 4;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* m = &mask[i * 4];
        color[i * 4 + 3] = (m[0] == 0 && m[1] == 0 && m[2] == 0) ? 255 : 0;
    }
}

Pixels scale_to_icon_rgba(const Pixels& bgra, int width, int height)
{
    Pixels out(kIconSize * kIconSize * 4);
    for (int y = 0; y < kIconSize; ++y) {
        // Nearest sample: for a 64-wide source x maps to 2x, for a 16-wide one to x / 2, so each
        // source pixel repeats twice; icon_text's 512 bound keeps these products small.
        int sy = y * height / kIconSize;
        for (int x = 0; x < kIconSize; ++x) {
            int sx = x * width / kIconSize;
            const std::uint8_t* s = &bgra[(static_cast<std::size_t>(sy) * width + sx) * 4];
            std::uint8_t* d = &out[(static_cast<std::size_t>(y) * kIconSize + x) * 4];
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
            d[3] = s[3];
        }
    }
    return out;
}

std::string base64_encode(std::string_view bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Four characters per three bytes, rounded up: 5 bytes reserve 8.
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[k])); };
    for (; i + 3 <= bytes.size(); i += 3) {
        std::uint32_t n = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += alphabet[n & 63];
    }
    std::size_t rest = bytes.size() - i;
    // One leftover byte gives two characters and two pads; two bytes give three characters and one
    // pad.
    if (rest == 1) {
        std::uint32_t n = byte(i) << 16;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        std::uint32_t n = byte(i) << 16 | byte(i + 1) << 8;
        out += alphabet[n >> 18];
        out += alphabet[(n >> 12) & 63];
        out += alphabet[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

std::optional<std::string> icon_text(const IconBitmap& bitmap)
{
    int w = bitmap.width;
    int h = bitmap.height;
    if (w < 1 || h < 1 || w > kIconMaxSide || h > kIconMaxSide)
        return std::nullopt;
    // A buffer of any other size would let scale_to_icon_rgba read outside it.
    if (bitmap.color.size() != static_cast<std::size_t>(w) * h * 4)
        return std::nullopt;
    const Pixels* pixels = &bitmap.color;
    Pixels masked;
    // A fully clear colour buffer means the alpha lives in the mask; with no read_mask, or a
    // failed read, the icon is dropped. The copy leaves bitmap unchanged.
    if (has_no_alpha(bitmap.color)) {
        std::optional<Pixels> mask = bitmap.read_mask ? bitmap.read_mask() : std::nullopt;
        if (!mask)
            return std::nullopt;
        masked = bitmap.color;
        apply_mask_alpha(masked, *mask);
        pixels = &masked;
    }
    std::optional<std::string> png = encode_png_rgba(scale_to_icon_rgba(*pixels, w, h), kIconSize, kIconSize);
    if (!png)
        return std::nullopt;
    return base64_encode(*png);
}

std::map<std::string, std::string> extract_app_icons(const std::vector<std::string>& paths, IconSource& source,
                                                     const Pause& pause)
{
    std::map<std::string, std::string> icons;
    for (const auto& path : paths) {
        // Skipped before any load, so such paths never cost a pause.
        if (has_control_character(path))
            continue;
        // Up to kIconAttempts loads, with kIconRetryPause before each one after the first.
        for (int attempt = 1; attempt <= kIconAttempts; ++attempt) {
            if (attempt > 1)
                pause(kIconRetryPause);
            // A file that is gone ends the retries at once, also right after a pause.
            if (!path_exists(path))
                break;
            std::optional<IconBitmap> bitmap = source.load(path);
            std::optional<std::string> text = bitmap ? icon_text(*bitmap) : std::nullopt;
            if (text) {
                icons[path] = std::move(*text);
                break;
            }
            if (!path_exists(path))
                break;
        }
    }
    return icons;
}

OrderedJson to_json(const std::map<std::string, std::string>& icons)
{
    OrderedJson object = OrderedJson::object();
    for (const auto& [path, text] : icons)
        object[sanitize_utf8(path)] = text;
    return object;
}

} // namespace vx
