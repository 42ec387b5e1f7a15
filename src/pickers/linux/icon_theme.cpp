/*
 * Finds and decodes program icons on Linux. IconTheme loads a theme's index.theme and its
 * inherited themes once, files every icon by name with the directory it sits in, and find picks
 * the file whose directory best fits a size, falling back to pixmap folders. DesktopIconSource
 * maps program paths and image names to launchers' Icon values, asks the theme for a file and
 * decodes it with GdkPixbuf into a BGRA IconBitmap for icon_text.
 */
#include "pickers/linux/icon_theme.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "pickers/app_entry.h"
#include "pickers/linux/desktop_entry.h"
#include "platform/executable_name.h"
#include "platform/file_io.h"
#include "platform/linux/user_folders.h"

namespace vx {

namespace {

// The order is both the strip order and the pixmap lookup order, so png is tried before svg and
// xpm.
constexpr std::string_view kExtensions[] = {".png", ".svg", ".xpm"};

int to_int(const KeyFileGroup& group, const char* key, int fallback)
{
    auto it = group.find(key);
    if (it == group.end())
        return fallback;
    int value = fallback;
    // from_chars needs only a leading number: "48px" gives 48, while empty or non-numeric text
    // gives the fallback.
    auto [end, error] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), value);
    return error == std::errc() ? value : fallback;
}

std::vector<std::string> split_list(std::string_view text)
{
    std::vector<std::string> items;
    while (!text.empty()) {
        std::size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        // Empty items are dropped: a,,b gives a and b.
        if (!item.empty())
            items.emplace_back(item);
        if (comma == std::string_view::npos)
            break;
        text.remove_prefix(comma + 1);
    }
    return items;
}

bool is_icon_file(const std::filesystem::path& file)
{
    auto extension = file.extension();
    // The compare is exact, so .PNG is not taken as an icon file.
    return std::find(std::begin(kExtensions), std::end(kExtensions), extension.string()) != std::end(kExtensions);
}

std::string strip_icon_extension(const std::string& name)
{
    for (auto extension : kExtensions) {
        // firefox.png becomes firefox; a name like org.app.Name keeps its dots.
        if (name.ends_with(extension))
            return name.substr(0, name.size() - extension.size());
    }
    return name;
}

std::string canonical_text(const std::string& path)
{
    std::error_code error;
    auto canonical = std::filesystem::canonical(path, error);
    // Falls back to the given text, so missing files still match by the same string.
    return error ? path : canonical.string();
}

} // namespace

bool IconTheme::Directory::matches(int wanted) const
{
    switch (type) {
    case Type::fixed:
        // Example: a threshold directory of size 48 with threshold 2 matches 46 through 50.
        return size == wanted;
    case Type::scalable:
        return min_size <= wanted && wanted <= max_size;
    case Type::threshold:
        return size - threshold <= wanted && wanted <= size + threshold;
    }
    return false;
}

int IconTheme::Directory::distance(int wanted) const
{
    switch (type) {
    case Type::fixed:
        // Example: a fixed 48 directory is 16 away from a wanted 32; a scalable 16 to 256 one is 0
        // away.
        return std::abs(size - wanted);
    case Type::scalable:
        if (wanted < min_size)
            return min_size - wanted;
        return wanted > max_size ? wanted - max_size : 0;
    case Type::threshold:
        if (wanted < size - threshold)
            return min_size - wanted;
        return wanted > size + threshold ? wanted - max_size : 0;
    }
    return 0;
}

IconTheme::IconTheme(std::vector<std::filesystem::path> icon_folders, std::vector<std::filesystem::path> pixmap_folders,
                     const std::string& theme)
    : icon_folders_(std::move(icon_folders))
    , pixmap_folders_(std::move(pixmap_folders))
{
    // The chosen theme and its parents load first, so they come before hicolor in order_.
    load_theme(theme, 0);
    load_theme("hicolor", 0);
}

void IconTheme::load_theme(const std::string& name, int depth)
{
    // The depth cap and the contains test stop inheritance cycles and loading a theme twice.
    if (depth > 8 || name.empty() || themes_.contains(name))
        return;
    std::optional<std::string> index;
    for (const auto& folder : icon_folders_) {
        // The first folder holding an index.theme defines the theme.
        if ((index = read_whole_file(folder / name / "index.theme")))
            break;
    }
    if (!index)
        return;
    auto groups = key_file_groups(*index);
    auto header_group = groups.find("Icon Theme");
    // A theme without an Icon Theme group is not registered and adds nothing to order_.
    if (header_group == groups.end())
        return;
    const KeyFileGroup* header = &header_group->second;
    // Registered before its parents load, so order_ lists a theme ahead of the themes it inherits.
    Theme& theme = themes_[name];
    order_.push_back(name);
    std::vector<std::string> names;
    for (const char* key : {"Directories", "ScaledDirectories"}) {
        if (auto it = header->find(key); it != header->end()) {
            for (auto& directory : split_list(it->second))
                names.push_back(std::move(directory));
        }
    }
    for (const auto& directory_name : names) {
        auto found = groups.find(directory_name);
        // Only scale 1 directories are used; a missing Scale counts as 1.
        if (found == groups.end() || to_int(found->second, "Scale", 1) != 1)
            continue;
        const KeyFileGroup* group = &found->second;
        Directory directory;
        directory.size = to_int(*group, "Size", 0);
        // Missing MinSize and MaxSize default to Size, and a missing Threshold to 2.
        directory.min_size = to_int(*group, "MinSize", directory.size);
        directory.max_size = to_int(*group, "MaxSize", directory.size);
        directory.threshold = to_int(*group, "Threshold", 2);
        auto type = group->find("Type");
        if (type != group->end() && type->second == "Fixed")
            directory.type = Directory::Type::fixed;
        else if (type != group->end() && type->second == "Scalable")
            directory.type = Directory::Type::scalable;
        // at is this directory's position in the theme; a lower value means earlier in the
        // Directories list, which find_in_theme prefers.
        std::size_t at = theme.directories.size();
        theme.directories.push_back(directory);
        // Every icon folder is scanned for this directory, so files split across the user's and
        // the system folders join one theme.
        for (const auto& folder : icon_folders_) {
            std::error_code error;
            std::filesystem::directory_iterator it(folder / name / directory_name, error);
            if (error)
                continue;
            for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
                if (error)
                    break;
                if (is_icon_file(it->path()))
                    theme.files[it->path().stem().string()].emplace_back(at, it->path());
            }
        }
    }
    if (auto inherits = header->find("Inherits"); inherits != header->end()) {
        // Parents load in listed order, each with its own parents before the next.
        for (const auto& parent : split_list(inherits->second))
            load_theme(parent, depth + 1);
    }
}

std::optional<std::filesystem::path> IconTheme::find_in_theme(const Theme& theme, const std::string& name,
                                                              int size) const
{
    auto it = theme.files.find(name);
    if (it == theme.files.end())
        return std::nullopt;
    const std::filesystem::path* exact = nullptr;
    std::size_t exact_at = SIZE_MAX;
    const std::filesystem::path* closest = nullptr;
    int closest_distance = 0;
    for (const auto& [at, file] : it->second) {
        const Directory& directory = theme.directories[at];
        // Among matching directories the earliest listed wins; with none matching, the file with
        // the smallest distance, the first one on ties.
        if (directory.matches(size) && at < exact_at) {
            exact = &file;
            exact_at = at;
        }
        int distance = directory.distance(size);
        if (!closest || distance < closest_distance) {
            closest = &file;
            closest_distance = distance;
        }
    }
    // closest is set whenever the list has an entry, and a name is only filed together with an
    // entry.
    return exact ? *exact : *closest;
}

std::optional<std::filesystem::path> IconTheme::find(const std::string& name, int size) const
{
    if (name.empty())
        return std::nullopt;
    // An absolute Icon value is used only if it exists, with no theme lookup.
    if (name.front() == '/') {
        if (path_exists(name))
            return std::filesystem::path(name);
        return std::nullopt;
    }
    std::string bare = strip_icon_extension(name);
    // Themes are searched in load order before any pixmap folder.
    for (const auto& theme_name : order_) {
        if (auto file = find_in_theme(themes_.at(theme_name), bare, size))
            return file;
    }
    for (const auto& folder : pixmap_folders_) {
        for (auto extension : kExtensions) {
            std::filesystem::path file = folder / (bare + std::string(extension));
            if (path_exists(file.string()))
                return file;
        }
    }
    return std::nullopt;
}

IconTheme IconTheme::system()
{
    std::vector<std::filesystem::path> icons;
    std::vector<std::filesystem::path> pixmaps;
    // Search order: ~/.icons, the user's data icons and its flatpak exports, each system data
    // folder, then the system flatpak exports.
    std::filesystem::path home = home_folder();
    if (!home.empty())
        icons.push_back(home / ".icons");
    std::filesystem::path data_home = xdg_data_home();
    if (!data_home.empty()) {
        icons.push_back(data_home / "icons");
        icons.push_back(data_home / "flatpak" / "exports" / "share" / "icons");
    }
    for (const auto& dir : xdg_data_dirs()) {
        icons.push_back(dir / "icons");
        pixmaps.push_back(dir / "pixmaps");
    }
    icons.push_back("/var/lib/flatpak/exports/share/icons");
    // The GTK 3 settings name the theme; Adwaita is used when the file, group or key is missing or
    // empty.
    std::string theme = "Adwaita";
    if (auto settings = read_whole_file(xdg_config_home() / "gtk-3.0" / "settings.ini")) {
        if (auto group = key_file_group(*settings, "Settings")) {
            if (auto it = group->find("gtk-icon-theme-name"); it != group->end() && !it->second.empty())
                theme = it->second;
        }
    }
    return IconTheme(std::move(icons), std::move(pixmaps), theme);
}

namespace {

// Decodes with the loader named by the extension: guessing the type would
// need the MIME database, which the data folders of the session may lack.
GdkPixbuf* decode_pixbuf(const std::filesystem::path& file, int size)
{
    // The extension without its dot; a file with none gives an empty type and is rejected.
    std::string type = file.extension().string().substr(file.extension().empty() ? 0 : 1);
    if (type != "png" && type != "svg" && type != "xpm")
        return nullptr;
    auto bytes = read_whole_file(file);
    if (!bytes)
        return nullptr;
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type.c_str(), nullptr);
    if (!loader)
        return nullptr;
    // Only SVG is rendered at the wanted size; raster images keep theirs and are scaled later by
    // scale_to_icon_rgba.
    if (type == "svg")
        gdk_pixbuf_loader_set_size(loader, size, size);
    bool written
        = gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(bytes->data()), bytes->size(), nullptr);
    bool closed = gdk_pixbuf_loader_close(loader, nullptr);
    // The pixbuf belongs to the loader, so it gets its own reference before the loader is
    // released; the caller must unref it.
    GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    if (pixbuf)
        g_object_ref(pixbuf);
    g_object_unref(loader);
    return pixbuf;
}

} // namespace

std::optional<IconBitmap> load_icon_file(const std::filesystem::path& file, int size)
{
    GdkPixbuf* pixbuf = decode_pixbuf(file, size);
    if (!pixbuf)
        return std::nullopt;
    int width = gdk_pixbuf_get_width(pixbuf);
    int height = gdk_pixbuf_get_height(pixbuf);
    int channels = gdk_pixbuf_get_n_channels(pixbuf);
    int stride = gdk_pixbuf_get_rowstride(pixbuf);
    bool alpha = gdk_pixbuf_get_has_alpha(pixbuf);
    const guchar* data = gdk_pixbuf_read_pixels(pixbuf);
    std::optional<IconBitmap> bitmap;
    // Only 8-bit samples with at least three channels are copied; anything else gives none, but
    // the pixbuf is still released.
    if (gdk_pixbuf_get_bits_per_sample(pixbuf) == 8 && channels >= 3 && width > 0 && height > 0) {
        bitmap.emplace();
        bitmap->width = width;
        bitmap->height = height;
        bitmap->color.resize(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            // Rows are reached by rowstride, which may exceed width times channels.
            const guchar* row = data + static_cast<std::size_t>(y) * stride;
            for (int x = 0; x < width; ++x) {
                const guchar* s = row + static_cast<std::size_t>(x) * channels;
                std::uint8_t* d = &bitmap->color[(static_cast<std::size_t>(y) * width + x) * 4];
                d[0] = s[2];
                d[1] = s[1];
                d[2] = s[0];
                // Without an alpha channel the alpha stays 0, which makes has_no_alpha true so
                // icon_text asks for the mask.
                d[3] = alpha ? s[3] : 0;
            }
        }
        // A picture without an alpha channel is opaque: its mask is black.
        if (!alpha) {
            std::size_t bytes = bitmap->color.size();
            // The lambda holds only the byte count and builds the zero mask on each call;
            // apply_mask_alpha then sets every pixel's alpha to 255.
            bitmap->read_mask = [bytes]() -> std::optional<Pixels> { return Pixels(bytes, 0); };
        }
    }
    g_object_unref(pixbuf);
    return bitmap;
}

DesktopIconSource::DesktopIconSource(const std::vector<Launcher>& launchers, IconTheme theme) : theme_(std::move(theme))
{
    for (const auto& launcher : launchers) {
        if (launcher.icon.empty())
            continue;
        // try_emplace keeps the first launcher for a repeated program or name; launchers without
        // an Icon are skipped.
        by_path_.try_emplace(canonical_text(launcher.program), launcher.icon);
        by_name_.try_emplace(lower(executable_image_name(launcher.program)), launcher.icon);
    }
}

std::optional<std::filesystem::path> DesktopIconSource::icon_file(const std::string& path) const
{
    const std::string* icon = nullptr;
    // The canonical path is tried first, then the lower-case image name, so a program reached
    // through another path with the same file name still matches.
    if (auto it = by_path_.find(canonical_text(path)); it != by_path_.end())
        icon = &it->second;
    else if (auto named = by_name_.find(lower(executable_image_name(path))); named != by_name_.end())
        icon = &named->second;
    if (icon) {
        if (auto file = theme_.find(*icon, kIconSize))
            return file;
    }
    // Reached when no launcher matches or its icon can't be found in the theme.
    return theme_.find(kGenericProgramIcon, kIconSize);
}

std::optional<IconBitmap> DesktopIconSource::load(const std::string& path)
{
    auto file = icon_file(path);
    if (!file)
        return std::nullopt;
    // Decoded at kIconSize, which sizes SVGs to 32 pixels.
    return load_icon_file(*file, kIconSize);
}

} // namespace vx
