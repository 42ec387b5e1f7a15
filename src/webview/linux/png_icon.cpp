// The default icon's PNG, read with GdkPixbuf on Linux.
#include <gdk-pixbuf/gdk-pixbuf.h>

#include "webview/config.h"

namespace vx {

// Gives tightly packed RGBA, four bytes per pixel, row by row; none when the loader cannot be
// made, the bytes are not a complete PNG, or the image is not 8-bit RGB.
std::optional<Icon> decode_png_icon(std::span<const unsigned char> png)
{
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader)
        return std::nullopt;
    bool ok = gdk_pixbuf_loader_write(loader, png.data(), png.size(), nullptr);
    // Close runs even after a failed write so the loader is finished; its result counts too, since
    // a cut-off PNG fails only when closed.
    ok = gdk_pixbuf_loader_close(loader, nullptr) && ok;
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<Icon> icon;
    if (pixbuf && gdk_pixbuf_get_bits_per_sample(pixbuf) == 8
        && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB) {
        const int w = gdk_pixbuf_get_width(pixbuf);
        const int h = gdk_pixbuf_get_height(pixbuf);
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
        const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
        Icon out{w, h, {}};
        out.rgba.reserve(static_cast<std::size_t>(w) * h * 4);
        for (int y = 0; y < h; ++y) {
            // Rows lie `stride` bytes apart, which can be more than w * channels, so each row
            // starts from its own offset.
            const guchar* row = data + static_cast<std::ptrdiff_t>(y) * stride;
            for (int x = 0; x < w; ++x) {
                const guchar* px = row + x * channels;
                // Without alpha, each pixel gets 255 (opaque): the 3-channel pixel 10,20,30
                // becomes 10,20,30,255.
                out.rgba.insert(out.rgba.end(), {px[0], px[1], px[2], alpha ? px[3] : guchar(255)});
            }
        }
        icon = std::move(out);
    }
    // The pixbuf belongs to the loader, so its pixels are copied out before this unref.
    g_object_unref(loader);
    return icon;
}

} // namespace vx
