/*
 * Builds the application context from build-time constants: the parsed version, the main window,
 * the updater settings, the icon bytes and the asset table. It also turns a BGRA icon, with an
 * optional mask, into RGBA.
 */
#include "webview/config.h"

#include <algorithm>
#include <charconv>
#include <utility>

#include "webview/assets.h"

namespace vx {

std::optional<SemVer> parse_semver(std::string_view text)
{
    unsigned parts[3];
    const char* p = text.data();
    const char* end = text.data() + text.size();
    for (int i = 0; i < 3; ++i) {
        if (i > 0) {
            if (p == end || *p != '.')
                return std::nullopt;
            ++p;
        }
        // A part may start with 0 only if it is just 0: "0.10.0" parses, but "01.2.3", "1.2" and
        // "1.2.3-rc" do not.
        if (p == end || *p < '0' || *p > '9' || (*p == '0' && p + 1 != end && p[1] != '.'))
            return std::nullopt;
        // A part too large for unsigned makes from_chars report out of range, which also gives
        // none.
        auto [next, ec] = std::from_chars(p, end, parts[i]);
        if (ec != std::errc())
            return std::nullopt;
        p = next;
    }
    if (p != end)
        return std::nullopt;
    return SemVer{parts[0], parts[1], parts[2]};
}

WindowConfig main_window_config()
{
    WindowConfig config;
    config.label = "main";
    config.url = "index.html";
    config.title = std::string(kProductName);
    config.width = 900;
    config.height = 700;
    config.min_width = 640;
    config.min_height = 520;
    return config;
}

UpdaterConfig updater_config()
{
    return {
        {"https://vornelix.app/updates/latest.json"},
        "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgRjNCOTk1RUY2MEYzMEMyQQpSV1FxRFBOZzc1"
        "VzU4Nks1NTB2S0FmUHhweGNrSU9XdmxYUnQvK0c5TGpKaDRoYjBjTXhidW12Ywo=",
        "passive",
    };
}

void icon_pixels_to_rgba(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask_bgra)
{
    const std::size_t pixels = bgra.size() / 4;
    bool any_alpha = false;
    // The scan stops at the first nonzero alpha; only an image whose alpha is all zero takes its
    // alpha from the mask.
    for (std::size_t i = 0; i < pixels && !any_alpha; ++i)
        any_alpha = bgra[i * 4 + 3] != 0;
    if (!any_alpha) {
        const std::size_t both = std::min(pixels, mask_bgra.size() / 4);
        for (std::size_t i = 0; i < both; ++i)
            bgra[i * 4 + 3] = mask_bgra[i * 4] == 0 ? 255 : 0;
    }
    // Swapping bytes 0 and 2 turns BGRA into RGBA; bytes after the last whole pixel are left as
    // they are.
    for (std::size_t i = 0; i < pixels; ++i)
        std::swap(bgra[i * 4], bgra[i * 4 + 2]);
}

AppContext build_generated_context(const AssetTable& assets, std::span<const unsigned char> icon_png)
{
    AppContext context;
    context.product_name = std::string(kProductName);
    // value() throws std::bad_optional_access if the version constant does not parse.
    context.version = parse_semver(kAppVersion).value();
    context.identifier = std::string(kAppIdentifier);
    context.windows = {main_window_config()};
    context.updater = updater_config();
    context.icon_png = icon_png;
    // Only a pointer is kept, so the asset table must outlive the context.
    context.assets = &assets;
    context.devtools = false;
    return context;
}

} // namespace vx
