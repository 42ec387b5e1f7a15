#pragma once
// The application configuration fixed at build time, assembled once at
// start into the context that the application is built from.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct AssetTable;

inline constexpr std::string_view kProductName = "Vornelix";
inline constexpr std::string_view kAppVersion = "0.3.1";
inline constexpr std::string_view kAppIdentifier = "com.sarn.quintarello";
// The program's own address scheme; its pages are "vornelix://localhost/...".
inline constexpr std::string_view kAppScheme = "vornelix";

struct SemVer {
    unsigned major = 0, minor = 0, patch = 0;
    friend bool operator==(const SemVer&, const SemVer&) = default;
};
// "MAJOR.MINOR.PATCH" with plain decimal parts.
std::optional<SemVer> parse_semver(std::string_view text);

struct WindowConfig {
    std::string label;
    std::string url = "index.html"; // a path inside the embedded assets
    std::string title;
    int width = 800, height = 600;
    std::optional<int> min_width, min_height;
    bool resizable = true;
    bool visible = true;
    bool focus = true;
    bool focusable = true;
    bool decorations = true;
    bool transparent = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
    // Run in the main frame before the page's own scripts.
    std::string init_script;
};

WindowConfig main_window_config();

struct UpdaterConfig {
    std::vector<std::string> endpoints;
    std::string pubkey; // base64 of the minisign public key file
    std::string install_mode = "passive";
};

UpdaterConfig updater_config();

struct Icon {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

// The last steps of making the default icon from a 32-bit icon image read
// as blue, green, red, alpha: when no pixel has any alpha, alpha comes from
// the mask (255 where the mask pixel's first byte is 0, else 0; only as
// many pixels as both buffers hold); then every pixel is turned into red,
// green, blue, alpha.
void icon_pixels_to_rgba(std::span<std::uint8_t> bgra, std::span<const std::uint8_t> mask_bgra);

// A PNG file's pixels as RGBA; none when it is not a readable PNG (linux/:
// gdk-pixbuf).
std::optional<Icon> decode_png_icon(std::span<const unsigned char> png);

struct AppContext {
    std::string product_name;
    SemVer version;
    std::string identifier;
    std::vector<WindowConfig> windows; // created when the application starts
    UpdaterConfig updater;
    // The default window icon as a PNG file: decoded once the toolkit runs
    // (App::default_icon), never on the way to the first screen.
    std::span<const unsigned char> icon_png;
    const AssetTable* assets = nullptr;
    bool devtools = false;
    // WebDriver sessions may drive the main window: a start with the
    // automation flag, for the end-to-end tests.
    bool automation = false;
};

// Never fails on valid build-time data; an unreadable icon leaves the
// program without a default icon.
AppContext build_generated_context(const AssetTable& assets, std::span<const unsigned char> icon_png);

} // namespace vx
