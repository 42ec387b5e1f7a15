#pragma once
// Program icons from the Windows shell: the icon the shell shows for a
// file, with its colour and mask bitmaps read as 32-bit pixels.

#include <windows.h>

#include <optional>

#include "pickers/icons.h"

namespace vx {

// The bitmap's pixels, blue-green-red-alpha, rows top to bottom; none when
// the bitmap can't be read.
std::optional<Pixels> read_bitmap_pixels(HBITMAP bitmap, int width, int height);

// An icon's colour pixels and, when they carry no alpha, its mask's; none
// for an icon with only a mask, a side outside 1 to 512, or a bitmap that
// can't be read. The icon stays the caller's.
std::optional<IconBitmap> icon_bitmap(HICON icon);

class ShellIconSource final : public IconSource {
public:
    // One attempt: COM entered and left around it, every handle released.
    std::optional<IconBitmap> load(const std::string& path) override;
};

} // namespace vx
