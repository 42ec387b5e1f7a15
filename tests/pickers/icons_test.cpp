/*
 * Tests the icon pipeline: bitmaps from an IconSource are scaled to 32 by 32 RGBA, take alpha from
 * a mask when their own alpha is all zero, and become PNG and then base64 text, which
 * extract_app_icons collects per path. Local helpers build bitmaps whose bytes hold their own
 * coordinates and decode base64 and PNG, so each test can see which source pixel reached each
 * output pixel. FakeIconSource fails a chosen number of times so retries and pauses can be
 * counted.
 */
#include <gtest/gtest.h>

#include <png.h>

#include "pickers/icons.h"
#include "support/fakes.h"

namespace vx {
namespace {

// A bitmap whose pixel (x, y) is blue x, green y, red 7, alpha `alpha`.
Pixels coordinate_pixels(int width, int height, std::uint8_t alpha)
{
    // Pixels are blue, green, red, alpha, four bytes each, row after row; the size_t cast does the
    // multiplication in size_t rather than int.
    Pixels pixels(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
            p[2] = 7;
            p[3] = alpha;
        }
    }
    return pixels;
}

std::string base64_decode(std::string_view text)
{
    // '+' gives 62 and every other character outside letters and digits gives 63, the value of
    // '/'.
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z')
            return c - 'A';
        if (c >= 'a' && c <= 'z')
            return c - 'a' + 26;
        if (c >= '0' && c <= '9')
            return c - '0' + 52;
        return c == '+' ? 62 : 63;
    };
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        // Each character adds 6 bits, and once 8 or more are pending the top 8 become a byte. For
        // "Zg==", Z is 25, then g (32) makes 1632 with 12 bits; count drops to 4, 1632 >> 4 is
        // 102, 'f', and '=' ends the loop.
        bits = bits << 6 | value(c);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

struct Decoded {
    int width = 0;
    int height = 0;
    Pixels rgba;
};

std::optional<Decoded> decode_png(const std::string& png)
{
    // Uses libpng's simplified API: the begin call reads the header, and setting format to RGBA
    // before finishing makes libpng convert the stored pixels to four bytes each.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Decoded decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr))
        return std::nullopt;
    return decoded;
}

// "\xFB\xFF" yields 6-bit groups 62 and 63, checking '+' and '/'; inputs with one, two or no
// leftover bytes give two, one or no '='.
TEST(Base64, StandardAlphabetWithPadding)
{
    struct Case {
        std::string_view bytes;
        std::string_view text;
    };
    // clang-format off
    const Case cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"foobar", "Zm9vYmFy"},
        {"\xFB\xFF", "+/8="}, {"\x89PNG\r\n\x1A\n", "iVBORw0KGgo="},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(base64_encode(c.bytes), c.text) << c.text;
}

TEST(ScaleToIconRgba, NearestSampleForEachSize)
{
    struct Case {
        int size;
        std::vector<int> sampled; // source index of the first output columns
    };
    // Output index i samples source i * size / 32, so 16 repeats each pixel twice, 48 gives 0, 1,
    // 3, 4, 6, 7, 9, and 256 steps by 8.
    const Case cases[] = {
        {16, {0, 0, 1, 1, 2, 2}},
        {48, {0, 1, 3, 4, 6, 7, 9}},
        {256, {0, 8, 16, 24}},
        {32, {0, 1, 2, 3}},
    };
    for (const auto& c : cases) {
        Pixels out = scale_to_icon_rgba(coordinate_pixels(c.size, c.size, 200), c.size, c.size);
        ASSERT_EQ(out.size(), 32u * 32u * 4u);
        for (std::size_t i = 0; i < c.sampled.size(); ++i) {
            // Output is red, green, blue, alpha: red 7, green = source row,
            // blue = source column.
            const std::uint8_t* row0 = &out[i * 4];
            EXPECT_EQ(row0[2], static_cast<std::uint8_t>(c.sampled[i])) << c.size << " column " << i;
            const std::uint8_t* col0 = &out[i * 32 * 4];
            EXPECT_EQ(col0[1], static_cast<std::uint8_t>(c.sampled[i])) << c.size << " row " << i;
        }
        // Byte 0 holds red 7, byte 2 of the source, so the channel order is swapped; alpha 200
        // passes through unchanged.
        EXPECT_EQ(out[0], 7);
        EXPECT_EQ(out[3], 200);
        // The last output pixel samples row and column (31 * size) / 32.
        int last = 31 * c.size / 32;
        EXPECT_EQ(out[(31 * 32 + 31) * 4 + 1], static_cast<std::uint8_t>(last));
        EXPECT_EQ(out[(31 * 32 + 31) * 4 + 2], static_cast<std::uint8_t>(last));
    }
}

TEST(ScaleToIconRgba, NonSquareSourceScalesEachAxis)
{
    Pixels out = scale_to_icon_rgba(coordinate_pixels(64, 8, 1), 64, 8);
    EXPECT_EQ(out[(5 * 32 + 3) * 4 + 2], 6); // column 3 * 64 / 32
    EXPECT_EQ(out[(5 * 32 + 3) * 4 + 1], 1); // row 5 * 8 / 32
}

TEST(ApplyMaskAlpha, BlackMaskIsOpaqueEverythingElseClear)
{
    // A mask pixel counts as black only when its first three bytes are 0, so the third one,
    // holding a 1, clears its colour pixel; the fourth colour pixel has no mask pixel and ends
    // with alpha 0.
    Pixels color = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
    Pixels mask = {0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 1, 0}; // one pixel short
    apply_mask_alpha(color, mask);
    EXPECT_EQ(color, (Pixels{1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0}));
    EXPECT_TRUE(has_no_alpha(Pixels{1, 2, 3, 0, 9, 9, 9, 0}));
    EXPECT_FALSE(has_no_alpha(Pixels{1, 2, 3, 0, 9, 9, 9, 1}));
}

TEST(IconText, PngDecodesBackTo32x32Rgba)
{
    // The decoded PNG must equal scale_to_icon_rgba of the source, so icon_text scales before
    // encoding.
    IconBitmap bitmap{48, 48, coordinate_pixels(48, 48, 128), nullptr};
    auto text = icon_text(bitmap);
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->starts_with("iVBORw0KGgo"));
    EXPECT_EQ(text->size() % 4, 0u);
    EXPECT_EQ(text->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
              std::string::npos);
    std::string png = base64_decode(*text);
    ASSERT_GT(png.size(), 29u);
    // After the 8-byte signature, 4-byte length, "IHDR" type and 4-byte width and height, the
    // header holds bit depth at offset 24, colour type at 25 and interlace method at 28.
    EXPECT_EQ(static_cast<unsigned char>(png[24]), 8); // bit depth
    EXPECT_EQ(static_cast<unsigned char>(png[25]), 6); // colour type: RGBA
    EXPECT_EQ(static_cast<unsigned char>(png[28]), 0); // not interlaced
    auto decoded = decode_png(png);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 32);
    EXPECT_EQ(decoded->height, 32);
    EXPECT_EQ(decoded->rgba, scale_to_icon_rgba(bitmap.color, 48, 48));
}

TEST(IconText, AlphaFromTheMaskOnlyWhenEveryAlphaIsZero)
{
    int mask_reads = 0;
    // Left eight columns black, the rest white; mask_reads is shared by all three blocks.
    auto black_left_half = [&]() -> std::optional<Pixels> {
        ++mask_reads;
        Pixels mask(16 * 16 * 4, 255);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 8; ++x)
                std::fill_n(&mask[(y * 16 + x) * 4], 4, 0);
        return mask;
    };
    {
        IconBitmap bitmap{16, 16, coordinate_pixels(16, 16, 0), black_left_half};
        auto decoded = decode_png(base64_decode(icon_text(bitmap).value()));
        ASSERT_TRUE(decoded);
        // Every stored alpha is 0, so the mask decides: output column 0 samples black source
        // column 0, output column 31 samples white column 15.
        EXPECT_EQ(decoded->rgba[3], 255);          // left: opaque
        EXPECT_EQ(decoded->rgba[(31) * 4 + 3], 0); // right: clear
        EXPECT_EQ(mask_reads, 1);
    }
    {
        Pixels color = coordinate_pixels(16, 16, 0);
        color[(5 * 16 + 9) * 4 + 3] = 1; // one stored alpha byte
        IconBitmap bitmap{16, 16, color, black_left_half};
        auto decoded = decode_png(base64_decode(icon_text(bitmap).value()));
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->rgba[3], 0);
        // Output (18, 10) samples source (18 * 16 / 32, 10 * 16 / 32) = (9, 5), the pixel given
        // alpha 1; with any alpha byte set, stored alphas are kept and the mask is not read.
        EXPECT_EQ(decoded->rgba[(10 * 32 + 18) * 4 + 3], 1);
        EXPECT_EQ(mask_reads, 1); // not read again
    }
    {
        IconBitmap bitmap{16, 16, coordinate_pixels(16, 16, 0), [] { return std::optional<Pixels>(); }};
        EXPECT_FALSE(icon_text(bitmap));
    }
}

TEST(IconText, SizeBounds)
{
    struct Case {
        int width;
        int height;
        bool made;
    };
    // Each side must be from 1 to 512; 513 on either axis, or 0, gives no text.
    const Case cases[] = {{1, 1, true}, {512, 512, true}, {513, 16, false}, {16, 513, false}, {0, 16, false}};
    for (const auto& c : cases) {
        IconBitmap bitmap{c.width, c.height, coordinate_pixels(c.width, c.height, 255), nullptr};
        EXPECT_EQ(icon_text(bitmap).has_value(), c.made) << c.width << "x" << c.height;
    }
}

class FakeIconSource final : public IconSource {
public:
    int fail_first = 0; // attempts that give nothing before one succeeds
    std::vector<std::string> loads;
    // Records each requested path, returns nothing for the first fail_first calls, then an opaque
    // 16 by 16 bitmap with no mask reader.
    std::optional<IconBitmap> load(const std::string& path) override
    {
        loads.push_back(path);
        if (static_cast<int>(loads.size()) <= fail_first)
            return std::nullopt;
        return IconBitmap{16, 16, coordinate_pixels(16, 16, 255), nullptr};
    }
};

TEST(ExtractAppIcons, AttemptsPausesAndKeys)
{
    test::TempDir dir;
    std::string app = (dir / "app").string();
    test::write_text(app, "x");
    std::string missing = (dir / "missing").string();

    struct Case {
        std::string name;
        std::vector<std::string> paths;
        int fail_first;
        std::size_t keys;
        std::size_t loads;
        std::size_t pauses;
    };
    // A path gets up to four loads with one pause between attempts, so pauses are loads minus one.
    // Paths that do not exist, including app with a tab, line feed, C1 control or delete appended,
    // are dropped without a load, and a repeated path is loaded again but leaves one key.
    const Case cases[] = {
        {"empty list", {}, 0, 0, 0, 0},          {"first attempt", {app}, 0, 1, 1, 0},
        {"third attempt", {app}, 2, 1, 3, 2},    {"all four fail", {app}, 99, 0, 4, 3},
        {"missing path", {missing}, 0, 0, 0, 0}, {"tab", {app + "\t"}, 0, 0, 0, 0},
        {"line feed", {app + "\n"}, 0, 0, 0, 0}, {"C1 control", {app + "\xC2\x85"}, 0, 0, 0, 0},
        {"delete", {app + "\x7F"}, 0, 0, 0, 0},  {"twice", {app, app}, 0, 1, 2, 0},
    };
    for (const auto& c : cases) {
        FakeIconSource source;
        source.fail_first = c.fail_first;
        std::vector<std::chrono::milliseconds> pauses;
        auto icons = extract_app_icons(c.paths, source, [&](std::chrono::milliseconds d) { pauses.push_back(d); });
        EXPECT_EQ(icons.size(), c.keys) << c.name;
        EXPECT_EQ(source.loads.size(), c.loads) << c.name;
        EXPECT_EQ(pauses.size(), c.pauses) << c.name;
        for (auto pause : pauses)
            EXPECT_EQ(pause, std::chrono::milliseconds(40));
        if (c.keys == 1) {
            EXPECT_TRUE(icons.begin()->second.starts_with("iVBORw0KGgo")) << c.name;
        }
    }
}

TEST(ExtractAppIcons, JsonKeysArePathsAsGiven)
{
    test::TempDir dir;
    std::string app = (dir / "My App.exe").string();
    test::write_text(app, "x");
    FakeIconSource source;
    // The absent "none" path adds no key, and the kept key is app exactly as passed, space
    // included.
    auto json = to_json(extract_app_icons({app, (dir / "none").string()}, source, [](auto) { }));
    ASSERT_EQ(json.size(), 1u);
    EXPECT_TRUE(json.contains(app));
    EXPECT_EQ(dump_compact(to_json(std::map<std::string, std::string>{})), "{}");
}

} // namespace
} // namespace vx
