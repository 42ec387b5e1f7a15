/*
 * Tests the conversion of icon pixels to RGBA, the decoding of the embedded logo, the generated
 * application context with its main window and updater settings, and strict version parsing.
 */
#include "webview/config.h"

#include <glib.h>
#include <gtest/gtest.h>

#include "webview/assets.h"

namespace vx {

// The embedded logo bytes. The context test compares the icon span with these by address.
std::span<const unsigned char> logo_png();

namespace {

using Pixels = std::vector<std::uint8_t>;

TEST(DefaultIcon, WithoutAnyAlphaTheMaskGivesTransparency)
{
    // Two pixels, blue-green-red-alpha, no alpha anywhere; the mask's
    // first pixel is set (masked out), the second clear.
    Pixels pixels = {10, 20, 30, 0, 40, 50, 60, 0};
    Pixels mask = {255, 255, 255, 0, 0, 0, 0, 0};
    icon_pixels_to_rgba(pixels, mask);
    // Blue and red swap places in each pixel. The masked-out first pixel gets alpha 0 and the
    // clear second pixel gets 255.
    EXPECT_EQ(pixels, (Pixels{30, 20, 10, 0, 60, 50, 40, 255}));
}

TEST(DefaultIcon, StoredAlphaIsKeptAndTheMaskIgnored)
{
    Pixels pixels = {10, 20, 30, 0, 40, 50, 60, 7};
    Pixels mask = {0, 0, 0, 0, 0, 0, 0, 0};
    // Once any stored alpha is non-zero, here the 7, every alpha is kept, including the first
    // pixel's 0.
    icon_pixels_to_rgba(pixels, mask);
    EXPECT_EQ(pixels, (Pixels{30, 20, 10, 0, 60, 50, 40, 7}));
}

TEST(DefaultIcon, AShortMaskSetsOnlyThePixelsItCovers)
{
    Pixels pixels = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0};
    Pixels mask = {0, 9, 9, 9};
    icon_pixels_to_rgba(pixels, mask);
    // The four mask bytes cover only the first pixel, which becomes opaque. The two pixels beyond
    // the mask keep alpha 0.
    EXPECT_EQ(pixels, (Pixels{3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 0}));
}

TEST(DefaultIcon, TheEmbeddedLogoDecodesWithTransparentCorners)
{
    auto icon = decode_png_icon(logo_png());
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 256);
    EXPECT_EQ(icon->height, 256);
    ASSERT_EQ(icon->rgba.size(), 256u * 256u * 4u);
    EXPECT_EQ(icon->rgba[3], 0); // corner outside the rounded square
    // Index 3 is the alpha of the top-left pixel. (128 * 256 + 128) * 4 + 3 = 131587 is the alpha
    // of the centre pixel, at row 128, column 128.
    EXPECT_EQ(icon->rgba[(128 * 256 + 128) * 4 + 3], 255);
    const unsigned char garbage[] = {1, 2, 3};
    // Three bytes that are not a PNG must give no icon.
    EXPECT_FALSE(decode_png_icon(garbage));
}

TEST(Configuration, IdentityMainWindowAndUpdater)
{
    AppContext context = build_generated_context(embedded_assets(), logo_png());
    EXPECT_EQ(context.product_name, "Vornelix");
    EXPECT_EQ(context.version, (SemVer{0, 3, 1}));
    EXPECT_EQ(context.identifier, "com.sarn.quintarello");
    EXPECT_FALSE(context.devtools);
    // The icon span points at the embedded bytes themselves, and the assets pointer points at the
    // embedded table.
    EXPECT_EQ(context.icon_png.data(), logo_png().data());
    EXPECT_TRUE(decode_png_icon(context.icon_png));
    EXPECT_EQ(context.assets, &embedded_assets());

    ASSERT_EQ(context.windows.size(), 1u);
    const WindowConfig& main = context.windows[0];
    EXPECT_EQ(main.label, "main");
    EXPECT_EQ(main.url, "index.html");
    EXPECT_EQ(main.title, "Vornelix");
    EXPECT_EQ(main.width, 900);
    EXPECT_EQ(main.height, 700);
    EXPECT_EQ(main.min_width, 640);
    EXPECT_EQ(main.min_height, 520);
    // The main window is 900 by 700 and cannot shrink below 640 by 520.
    EXPECT_TRUE(main.visible && main.focus && main.resizable && main.decorations);
    EXPECT_FALSE(main.transparent || main.always_on_top || main.skip_taskbar);

    ASSERT_EQ(context.updater.endpoints.size(), 1u);
    EXPECT_TRUE(context.updater.endpoints[0].starts_with("https://"));
    EXPECT_TRUE(context.updater.endpoints[0].ends_with("/updates/latest.json"));
    EXPECT_EQ(context.updater.install_mode, "passive");
    ASSERT_EQ(context.updater.pubkey.size(), 152u);
    gsize length = 0;
    // The key is Base64 text, and its decoded form must begin with a minisign public key's
    // untrusted comment line.
    guchar* key = g_base64_decode(context.updater.pubkey.c_str(), &length);
    std::string text(reinterpret_cast<char*>(key), length);
    g_free(key);
    EXPECT_TRUE(text.starts_with("untrusted comment: minisign public key "));
}

TEST(Configuration, VersionsParseStrictly)
{
    EXPECT_EQ(parse_semver("0.3.1"), (SemVer{0, 3, 1}));
    EXPECT_EQ(parse_semver("10.20.30"), (SemVer{10, 20, 30}));
    // A valid version is exactly three dot-separated decimal numbers. Leading zeros, spaces,
    // missing parts and suffixes such as a pre-release hyphen are refused.
    for (const char* bad : {"", "0.3", "0.3.1.0", "01.2.3", "1..2", "1.2.x", " 1.2.3", "1.2.3-"})
        EXPECT_FALSE(parse_semver(bad)) << bad;
}

} // namespace
} // namespace vx
