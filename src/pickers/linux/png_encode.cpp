// PNG images through libpng's simplified writer.

#include <png.h>

#include "pickers/icons.h"

namespace vx {

std::optional<std::string> encode_png_rgba(const Pixels& rgba, int width, int height)
{
    // Rejects a buffer that is not exactly width × height × 4 bytes (a 2 × 3 image needs 24), so
    // the writer never reads past it.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // The first call, with a null buffer, only measures the encoded size. The second writes into a
    // string of that size, and the resize trims it to the bytes actually written.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    std::string png(size, '\0');
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr))
        return std::nullopt;
    png.resize(size);
    return png;
}

} // namespace vx
