/*
 * Edits the active profile's block lists: preset switches, custom programs and custom sites. Every
 * edit goes through change_settings with a lambda that changes the active profile. The checks that
 * can refuse input (image name, UUID, path, domain) all run before that lambda, so a refusal
 * leaves the settings untouched. A program picked as a file is named by path_file_name, or by the
 * platform's resolve_picked_program when there is one. Both routes end in insert_custom_app, which
 * skips duplicates by executable name. Sites are reduced to a bare domain by normalize_site and
 * stored once each.
 */
#include "core/block_list_commands.h"

#include <algorithm>
#include <vector>

#include "core/core.h"
#include "core/settings_change.h"
#include "platform/executable_name.h"
#include "util/lang.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace vx {
namespace {

// Erasing first and then appending keeps each id at most once. Enabling an id that is already
// listed moves it to the end, and disabling one that is absent changes nothing.
void set_listed(std::vector<std::string>& ids, std::string_view id, bool enabled)
{
    std::erase(ids, id);
    if (enabled)
        ids.emplace_back(id);
}

// The text is lower-cased before the test, so "Game.EXE" passes as well as "game.exe".
bool ends_with_exe(std::string_view exe)
{
    return to_lower(exe).ends_with(".exe");
}

// Both separator styles count, so path_file_name splits "C:\a/b.exe" into "a" and "b.exe".
bool is_separator(char c)
{
    return c == '/' || c == '\\';
}

// A file name without its last extension; one without a dot, or whose only
// dot leads, stays whole.
std::string display_name_of(std::string_view file)
{
    // Only the last dot is cut: "setup.tar.exe" gives "setup.tar", ".bashrc" (dot at 0) stays
    // ".bashrc", and "notes" stays "notes".
    std::size_t dot = file.rfind('.');
    return std::string(dot == std::string_view::npos || dot == 0 ? file : file.substr(0, dot));
}

// The last "/"-separated component, as a picked program's path names it.
std::string executable_file_name(std::string_view program)
{
    // Only "/" separates here, unlike path_file_name. For example "/opt/tools/Tool.AppImage" gives
    // "Tool.AppImage", which is then passed through sanitize_utf8.
    std::size_t slash = program.rfind('/');
    return sanitize_utf8(slash == std::string_view::npos ? program : program.substr(slash + 1));
}

// Only two things are checked: the first byte is an ASCII letter and the second is a colon. So
// both "C:" and "c:\x" count as a drive.
bool is_drive(std::string_view part)
{
    return part.size() >= 2 && part[1] == ':'
        && ((part[0] >= 'A' && part[0] <= 'Z') || (part[0] >= 'a' && part[0] <= 'z'));
}

} // namespace

// The id is not checked against the preset catalogue; any id is stored as given and only matters
// if a preset with that id exists.
void set_app_preset(Core& core, std::string_view id, bool enabled)
{
    change_settings(core, [&](Settings& s) { set_listed(s.active_profile().enabledAppPresets, id, enabled); });
}

void set_site_preset(Core& core, std::string_view id, bool enabled)
{
    change_settings(core, [&](Settings& s) { set_listed(s.active_profile().enabledSitePresets, id, enabled); });
}

std::expected<void, std::string> insert_custom_app(Core& core, std::string_view name, std::string_view exe,
                                                   const std::optional<std::string>& path)
{
    // The exe text is trimmed before typed_image_name derives the image name. An empty image or
    // one that does not end in ".exe" is refused with typed_image_name_refusal's text.
    std::string_view typed = trim_white_space(exe);
    std::string image = typed_image_name(typed);
    if (image.empty() || !ends_with_exe(image))
        return std::unexpected(std::string(typed_image_name_refusal()));
    // The id is made before change_settings, so a failing UUID source returns its error without
    // touching the settings.
    auto id = uuid_v4_hyphenated();
    if (!id)
        return std::unexpected(id.error());

    // A name that is empty after trimming falls back to the trimmed exe text: name "" with exe "
    // Game.exe " stores the name "Game.exe".
    std::string_view trimmed_name = trim_white_space(name);
    // pathContains is always none for apps added here. A path that is blank after trimming is
    // stored as none; any other path is kept untrimmed.
    CustomApp app{
        .id = std::move(*id),
        .name = std::string(trimmed_name.empty() ? typed : trimmed_name),
        .exe = std::move(image),
        .pathContains = std::nullopt,
        .path = path && !trim_white_space(*path).empty() ? path : std::nullopt,
    };
    // Duplicates are checked inside the change, against the active profile's list at that moment.
    // Because ascii_iequals is used, "Game.exe" and "GAME.EXE" collide: the existing entry stays
    // and the call still reports success.
    change_settings(core, [&](Settings& s) {
        auto& apps = s.active_profile().customApps;
        bool known
            = std::any_of(apps.begin(), apps.end(), [&](const CustomApp& a) { return ascii_iequals(a.exe, app.exe); });
        if (!known)
            apps.push_back(std::move(app));
    });
    return {};
}

std::expected<void, std::string> add_custom_app(Core& core, std::string_view name, std::string_view exe,
                                                const std::optional<std::string>& path)
{
    return insert_custom_app(core, name, exe, path);
}

// Traces: "C:\Games\x.exe" drops "C:", leaves the parts ["Games","x.exe"] and gives "x.exe".
// "\\srv\share" is a share with only the parts ["srv","share"], so it gives none. "C:\" leaves no
// parts and gives none.
std::optional<std::string> path_file_name(std::string_view path)
{
    // A drive ("C:") or a share ("\\server\share") is a prefix, not a name.
    bool share = path.size() >= 2 && is_separator(path[0]) && is_separator(path[1]);
    std::string_view rest = path;
    if (!share && is_drive(rest))
        rest.remove_prefix(2);
    std::vector<std::string_view> parts;
    while (!rest.empty()) {
        std::size_t end = 0;
        while (end < rest.size() && !is_separator(rest[end]))
            ++end;
        std::string_view part = rest.substr(0, end);
        // Empty parts from doubled separators and "." parts are skipped, so "a//b/./" gives "b".
        if (!part.empty() && part != ".")
            parts.push_back(part);
        // The min keeps the last part, which has no trailing separator, from removing past the end
        // of the view.
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    std::size_t prefix_parts = share ? 2 : 0;
    // For a share the first two parts are the server and the share name, so at least three parts
    // are needed to name a file. A last part of ".." gives none.
    if (parts.size() <= prefix_parts || parts.back() == "..")
        return std::nullopt;
    return sanitize_utf8(parts.back());
}

std::expected<void, std::string> add_custom_app_from_path(Core& core, std::string_view path)
{
    // path_file_name runs first even when a resolver exists, so a path that names no file is
    // refused before resolve_picked_program is called.
    auto file = path_file_name(path);
    if (!file)
        return std::unexpected(std::string("Geçersiz dosya yolu"));
    // When the platform supplies a resolver, its program, name and path decide the entry, and its
    // error is returned unchanged. With an empty name, "/opt/app/Tool.AppImage" yields the name
    // "Tool".
    if (core.services.resolve_picked_program) {
        auto picked = core.services.resolve_picked_program(std::string(path));
        if (!picked)
            return std::unexpected(picked.error());
        std::string image = executable_image_name(picked->program);
        std::string name = picked->name.empty() ? display_name_of(executable_file_name(picked->program)) : picked->name;
        return insert_custom_app(core, name, image, picked->path);
    }
    // Without a resolver, the name is the file name minus its last extension, and the whole given
    // path is kept as the app's path.
    return insert_custom_app(core, display_name_of(*file), executable_image_name(*file), std::string(path));
}

// Every custom app with that id is removed; an unknown id changes nothing.
void remove_custom_app(Core& core, std::string_view id)
{
    change_settings(core, [&](Settings& s) {
        std::erase_if(s.active_profile().customApps, [&](const CustomApp& a) { return a.id == id; });
    });
}

std::optional<std::string> normalize_site(std::string_view input)
{
    std::string text = to_lower(trim_white_space(input));
    std::string_view rest = text;
    if (rest.starts_with("https://"))
        rest.remove_prefix(8);
    if (rest.starts_with("http://"))
        rest.remove_prefix(7);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    rest = rest.substr(0, rest.find(':'));
    while (rest.starts_with("www."))
        rest.remove_prefix(4);
    // Text under three characters, text without a dot, and text containing a space are refused, so
    // "localhost" and "a.b" give none.
    if (rest.size() < 3 || rest.find('.') == std::string_view::npos || rest.find(' ') != std::string_view::npos)
        return std::nullopt;
    return std::string(rest);
}

std::expected<void, std::string> add_custom_site(Core& core, std::string_view input)
{
    auto domain = normalize_site(input);
    if (!domain)
        return std::unexpected(std::string("Geçerli bir alan adı yaz (örn. youtube.com)"));
    change_settings(core, [&](Settings& s) {
        auto& sites = s.active_profile().customSites;
        if (std::find(sites.begin(), sites.end(), *domain) == sites.end())
            sites.push_back(std::move(*domain));
    });
    return {};
}

// The domain is not normalized here, so it must match the stored text byte for byte; otherwise
// nothing is removed.
void remove_custom_site(Core& core, std::string_view domain)
{
    change_settings(core, [&](Settings& s) { std::erase(s.active_profile().customSites, domain); });
}

} // namespace vx
