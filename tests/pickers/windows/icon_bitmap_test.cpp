// Icons made with GDI, read back the way the shell's icons are: colour
// pixels with or without alpha, the mask, and the size bounds.

#include <gtest/gtest.h>

#include <windows.h>

#include <array>
#include <functional>

#include "pickers/windows/shell_icons.h"

namespace vx {
namespace {

using Pixel = std::array<std::uint8_t, 4>; // blue, green, red, alpha

// The negative height makes a top-down DIB, so row 0 is the top row. At 32 bits per pixel each row
// is exactly w * 4 bytes and needs no padding, so pixel (x, y) starts at (y * w + x) * 4.
HBITMAP color_bitmap(int w, int h, const std::function<Pixel(int x, int y)>& pixel)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto* out = static_cast<std::uint8_t*>(bits);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Pixel p = pixel(x, y);
            std::copy(p.begin(), p.end(), out + (static_cast<std::size_t>(y) * w + x) * 4);
        }
    }
    return bitmap;
}

// A monochrome mask: bit 0 (black) where `opaque` holds.
HBITMAP mask_bitmap(int w, int h, const std::function<bool(int x, int y)>& opaque)
{
    // Monochrome rows passed to CreateBitmap must be padded to 16-bit words: a width of 16 gives 2
    // bytes per row, and 513 gives 66. Bits run from the most significant bit down, and a set bit
    // marks a transparent pixel.
    int stride = (w + 15) / 16 * 2;
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(stride) * h, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (!opaque(x, y))
                bits[static_cast<std::size_t>(y) * stride + x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
    }
    return CreateBitmap(w, h, 1, 1, bits.data());
}

// Destroys the icon when it goes out of scope, so a failed ASSERT does not leak it.
struct OwnedIcon {
    HICON icon = nullptr;
    ~OwnedIcon()
    {
        if (icon)
            DestroyIcon(icon);
    }
};

// CreateIconIndirect keeps its own copies of the bitmaps, so both are deleted here. A null colour
// bitmap makes a monochrome icon.
OwnedIcon make_icon(HBITMAP color, HBITMAP mask)
{
    ICONINFO info{TRUE, 0, 0, mask, color};
    OwnedIcon owned{CreateIconIndirect(&info)};
    if (color)
        DeleteObject(color);
    DeleteObject(mask);
    return owned;
}

// Reads one 4-byte pixel from a row-major buffer w pixels wide.
Pixel at(const Pixels& bgra, int w, int x, int y)
{
    const std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Because every alpha byte is 0, the mask supplies alpha instead: 255 where its bit is clear and 0
// where it is set. The colour bytes stay in blue, green, red order.
TEST(IconBitmap, WithoutAlphaTheMaskDecides)
{
    // Left half red, right half blue, no alpha at all; the mask is black
    // (opaque) in the top half only.
    OwnedIcon icon
        = make_icon(color_bitmap(16, 16, [](int x, int) { return x < 8 ? Pixel{0, 0, 255, 0} : Pixel{255, 0, 0, 0}; }),
                    mask_bitmap(16, 16, [](int, int y) { return y < 8; }));
    ASSERT_TRUE(icon.icon);
    std::optional<IconBitmap> bitmap = icon_bitmap(icon.icon);
    ASSERT_TRUE(bitmap);
    ASSERT_EQ(bitmap->width, 16);
    ASSERT_TRUE(has_no_alpha(bitmap->color));
    std::optional<Pixels> mask = bitmap->read_mask();
    ASSERT_TRUE(mask);
    Pixels color = bitmap->color;
    apply_mask_alpha(color, *mask);
    EXPECT_EQ(at(color, 16, 2, 2), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(color, 16, 12, 3), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(at(color, 16, 2, 12)[3], 0);
    EXPECT_EQ(at(color, 16, 12, 15)[3], 0);
    // And on to 32 x 32: each pixel becomes a 2 x 2 block.
    Pixels scaled = scale_to_icon_rgba(color, 16, 16);
    // Scaling doubles each source pixel and writes RGBA. (15,15) comes from (7,7), which is red
    // and opaque. (16,15) comes from (8,7), which is blue. (15,16) comes from (7,8), which is
    // transparent.
    EXPECT_EQ(at(scaled, 32, 15, 15), (Pixel{255, 0, 0, 255})); // as red, green, blue, alpha
    EXPECT_EQ(at(scaled, 32, 16, 15), (Pixel{0, 0, 255, 255}));
    EXPECT_EQ(at(scaled, 32, 15, 16)[3], 0);
}

// The alpha ramp runs 0 to 47 across each row. Since some alpha is non-zero, the icon's own alpha
// is kept and the all-transparent mask is ignored, so the pixel at x = 47 still has alpha 47.
TEST(IconBitmap, OwnAlphaIsKeptAndTheMaskIgnored)
{
    OwnedIcon icon
        = make_icon(color_bitmap(48, 48, [](int x, int) { return Pixel{10, 20, 30, static_cast<std::uint8_t>(x)}; }),
                    mask_bitmap(48, 48, [](int, int) { return false; }));
    std::optional<IconBitmap> bitmap = icon_bitmap(icon.icon);
    ASSERT_TRUE(bitmap);
    EXPECT_FALSE(has_no_alpha(bitmap->color));
    EXPECT_EQ(at(bitmap->color, 48, 47, 0), (Pixel{10, 20, 30, 47}));
    EXPECT_TRUE(icon_text(*bitmap));
}

TEST(IconBitmap, MaskOnlyAndOversizedIconsGiveNothing)
{
    // A monochrome icon: its mask holds both halves, no colour bitmap.
    OwnedIcon mono = make_icon(nullptr, mask_bitmap(32, 64, [](int, int y) { return y < 32; }));
    ASSERT_TRUE(mono.icon);
    EXPECT_FALSE(icon_bitmap(mono.icon));

    // A width of 513 is just past the largest accepted size, while 512 x 512 below is accepted and
    // gives 512 * 512 * 4 = 1,048,576 bytes.
    OwnedIcon wide = make_icon(color_bitmap(513, 16, [](int, int) { return Pixel{1, 2, 3, 255}; }),
                               mask_bitmap(513, 16, [](int, int) { return true; }));
    ASSERT_TRUE(wide.icon);
    EXPECT_FALSE(icon_bitmap(wide.icon));

    OwnedIcon largest = make_icon(color_bitmap(512, 512, [](int, int) { return Pixel{1, 2, 3, 255}; }),
                                  mask_bitmap(512, 512, [](int, int) { return true; }));
    std::optional<IconBitmap> bitmap = icon_bitmap(largest.icon);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->color.size(), 512u * 512u * 4u);
}

} // namespace
} // namespace vx
