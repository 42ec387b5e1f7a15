#pragma once
// Program icons for the picker: each path's icon scaled to 32 x 32 and
// encoded as PNG in base64 text.

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vx {

// Pixels as bitmaps are read: blue, green, red, alpha; rows top to bottom.
using Pixels = std::vector<std::uint8_t>;

struct IconBitmap {
    int width = 0;
    int height = 0;
    Pixels color;
    // Read only when the colour pixels carry no alpha at all; none when the
    // mask can't be read.
    std::function<std::optional<Pixels>()> read_mask;
};

// Where the icon of a program file comes from (the shell on Windows, the
// desktop entries and icon theme on Linux).
class IconSource {
public:
    virtual ~IconSource() = default;
    // The icon of an existing file, or none.
    virtual std::optional<IconBitmap> load(const std::string& path) = 0;
};

inline constexpr int kIconSize = 32;
inline constexpr int kIconAttempts = 4;
inline constexpr std::chrono::milliseconds kIconRetryPause{40};
inline constexpr int kIconMaxSide = 512;

// True when every alpha byte is 0.
bool has_no_alpha(const Pixels& bgra);
// Alpha from an AND mask: opaque where the mask pixel is black, clear
// elsewhere, over the pixels both buffers have.
void apply_mask_alpha(Pixels& color, const Pixels& mask);
// Nearest-sample scaling to 32 x 32, written as red, green, blue, alpha.
Pixels scale_to_icon_rgba(const Pixels& bgra, int width, int height);
// An 8-bit RGBA PNG (colour type 6), not interlaced; none on failure.
std::optional<std::string> encode_png_rgba(const Pixels& rgba, int width, int height);
// Standard alphabet, "=" padding, no line breaks.
std::string base64_encode(std::string_view bytes);

// One icon as base64 PNG text, or none when the bitmap is out of bounds or
// its mask is needed and can't be read.
std::optional<std::string> icon_text(const IconBitmap& bitmap);

using Pause = std::function<void(std::chrono::milliseconds)>;

// Up to four attempts per path with a pause before each repeat; paths with
// a control character, or that don't exist, get no key and no pause.
std::map<std::string, std::string> extract_app_icons(const std::vector<std::string>& paths, IconSource& source,
                                                     const Pause& pause);

OrderedJson to_json(const std::map<std::string, std::string>& icons);

} // namespace vx
