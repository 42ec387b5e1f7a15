#pragma once
// Icons on Linux: the icon a desktop entry names, looked up in the icon
// theme at 32 px, and the icon source of the pickers built on it.

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "pickers/icons.h"

namespace vx {

// An icon theme and the themes it inherits, ending with "hicolor", over
// the icon folders (e.g. ~/.local/share/icons, /usr/share/icons) and the
// plain pixmaps folders. Each theme folder is listed once, when built.
class IconTheme {
public:
    IconTheme(std::vector<std::filesystem::path> icon_folders, std::vector<std::filesystem::path> pixmap_folders,
              const std::string& theme);

    // The file of the icon `name` (or the file itself when `name` is an
    // absolute path) best matching `size`: an exact size first, else the
    // closest; the theme before the themes it inherits.
    std::optional<std::filesystem::path> find(const std::string& name, int size) const;

    // The user's theme (gtk-icon-theme-name of GTK's settings.ini) or
    // "Adwaita", over the machine's icon folders.
    static IconTheme system();

private:
    struct Directory {
        int size = 0;
        int min_size = 0;
        int max_size = 0;
        int threshold = 2;
        enum class Type { fixed, scalable, threshold } type = Type::threshold;
        bool matches(int wanted) const;
        int distance(int wanted) const;
    };
    struct Theme {
        std::vector<Directory> directories;
        // Icon name -> (directory index, file) for each file found.
        std::unordered_map<std::string, std::vector<std::pair<std::size_t, std::filesystem::path>>> files;
    };

    void load_theme(const std::string& name, int depth);
    std::optional<std::filesystem::path> find_in_theme(const Theme& theme, const std::string& name, int size) const;

    std::vector<std::filesystem::path> icon_folders_;
    std::vector<std::filesystem::path> pixmap_folders_;
    std::vector<std::string> order_;
    std::map<std::string, Theme> themes_;
};

// Decodes an icon file (PNG, SVG drawn at `size`, XPM) into pixels.
std::optional<IconBitmap> load_icon_file(const std::filesystem::path& file, int size);

// Icons of programs from the desktop entries that start them: by the
// program's path (links resolved), else by its image name; the theme's
// generic program icon when no entry names one that exists.
class DesktopIconSource final : public IconSource {
public:
    struct Launcher {
        std::string program;
        std::string icon;
    };
    DesktopIconSource(const std::vector<Launcher>& launchers, IconTheme theme);
    std::optional<IconBitmap> load(const std::string& path) override;

    // The icon file chosen for a program path.
    std::optional<std::filesystem::path> icon_file(const std::string& path) const;

private:
    std::unordered_map<std::string, std::string> by_path_;
    std::unordered_map<std::string, std::string> by_name_;
    IconTheme theme_;
};

inline constexpr const char* kGenericProgramIcon = "application-x-executable";

} // namespace vx
