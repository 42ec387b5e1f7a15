/*
 * Turns the shell's icon for a file into pixel buffers. ShellIconSource::load checks that the path
 * exists, enters COM, asks SHGetFileInfoW for the icon, passes it to icon_bitmap and then destroys
 * it. icon_bitmap reads the colour pixels through read_bitmap_pixels only when both sides lie
 * within 1 to kIconMaxSide. It reads the mask only when the colour carries no alpha, and deletes
 * both bitmaps on every path.
 */
#include "pickers/windows/shell_icons.h"

#include <objbase.h>
#include <shellapi.h>

#include "pickers/app_entry.h"
#include "platform/windows/win_text.h"

namespace vx {

namespace {

bool usable(HANDLE handle)
{
    // Either null or INVALID_HANDLE_VALUE counts as no handle.
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

} // namespace

std::optional<IconBitmap> icon_bitmap(HICON icon)
{
    ICONINFO info{};
    if (!GetIconInfo(icon, &info))
        return std::nullopt;
    std::optional<IconBitmap> result;
    BITMAP bitmap{};
    if (usable(info.hbmColor) && GetObjectW(info.hbmColor, sizeof bitmap, &bitmap) != 0 && bitmap.bmWidth >= 1
        && bitmap.bmHeight >= 1 && bitmap.bmWidth <= kIconMaxSide && bitmap.bmHeight <= kIconMaxSide) {
        int w = bitmap.bmWidth;
        int h = bitmap.bmHeight;
        if (std::optional<Pixels> color = read_bitmap_pixels(info.hbmColor, w, h)) {
            // The mask is read now, while its bitmap is held, and only when
            // the colour pixels need it.
            std::optional<Pixels> mask;
            bool needs_mask = has_no_alpha(*color);
            if (needs_mask && usable(info.hbmMask))
                mask = read_bitmap_pixels(info.hbmMask, w, h);
            // Without alpha the icon can't be used without its mask, so a failed mask read gives
            // no icon at all.
            if (!needs_mask || mask) {
                IconBitmap out;
                out.width = w;
                out.height = h;
                out.color = std::move(*color);
                // The mask is captured by value, so read_mask still gives it after the bitmaps
                // below are deleted.
                out.read_mask = [mask] { return mask; };
                result = std::move(out);
            }
        }
    }
    // GetIconInfo gives the caller its own bitmaps, so both are deleted whether or not reading
    // succeeded.
    if (usable(info.hbmColor))
        DeleteObject(info.hbmColor);
    if (usable(info.hbmMask))
        DeleteObject(info.hbmMask);
    return result;
}

std::optional<Pixels> read_bitmap_pixels(HBITMAP bitmap, int width, int height)
{
    HDC screen = GetDC(nullptr);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    // A negative height asks for rows top to bottom; 32 bits per pixel with BI_RGB gives 4 bytes a
    // pixel, matching the buffer's size.
    info.bmiHeader.biHeight = -height; // rows top to bottom
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    Pixels pixels(static_cast<std::size_t>(width) * height * 4, 0);
    int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    // GetDIBits returns the number of lines copied, so zero means nothing was read.
    if (lines == 0)
        return std::nullopt;
    return pixels;
}

std::optional<IconBitmap> ShellIconSource::load(const std::string& path)
{
    if (!path_exists(path))
        return std::nullopt;
    // COM is left below only when this call entered it, so a thread already in another apartment
    // mode stays balanced.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::wstring wide = utf16_from_utf8(path);
    SHFILEINFOW file{};
    std::optional<IconBitmap> result;
    DWORD_PTR found = SHGetFileInfoW(wide.c_str(), FILE_ATTRIBUTE_NORMAL, &file, sizeof file, SHGFI_ICON);
    if (found != 0 && usable(file.hIcon)) {
        result = icon_bitmap(file.hIcon);
        DestroyIcon(file.hIcon);
    }
    if (SUCCEEDED(com))
        CoUninitialize();
    return result;
}

} // namespace vx
