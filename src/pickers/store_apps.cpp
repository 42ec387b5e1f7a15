/*
 * Turns packaged applications into installed-program entries. ManifestEvents fills a Manifest from
 * XML reader events. take_application filters each application, takes a name from the app's or
 * package's display name (resolving "ms-resource:" references) or from the identity, and joins its
 * path to the package folder. final_pass trims names, prefers a neighbouring executable named
 * after the app, filters and dedupes through the shared seen set. collect_store_apps runs these in
 * that order, skipping framework packages.
 */
#include "pickers/store_apps.h"

#include "pickers/manifest_events.h"
#include "platform/executable_name.h"
#include "util/unicode.h"

namespace vx {

namespace {

constexpr std::string_view kResourcePrefix = "ms-resource:";

} // namespace

std::string_view xml_local_name(std::string_view name)
{
    // Only the first colon counts: "uap:VisualElements" gives "VisualElements", and a name without
    // a prefix is returned whole.
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

void ManifestEvents::start(std::string_view name, const AttributeOf& attribute)
{
    std::string_view local = xml_local_name(name);
    if (local == "Identity") {
        manifest.identity_name = attribute("Name").value_or("");
    } else if (local == "Framework") {
        in_framework_ = true;
    } else if (local == "Application") {
        manifest.applications.push_back(ManifestApp{attribute("Executable").value_or(""), "", false});
    } else if (local == "VisualElements" && !manifest.applications.empty()) {
        ManifestApp& app = manifest.applications.back();
        app.display_name = attribute("DisplayName").value_or("");
        std::optional<std::string> entry = attribute("AppListEntry");
        // Only "none", in any letter case, hides the app; a missing attribute leaves it shown.
        app.hidden = entry && ascii_iequals(*entry, "none");
    }
}

void ManifestEvents::end()
{
    // Any end tag clears the flag, so only text directly inside Framework can set it.
    in_framework_ = false;
}

void ManifestEvents::text(std::string_view value)
{
    // The flag is cleared after the first text node, so only the first text after Framework
    // decides the package's framework status.
    if (in_framework_ && ascii_iequals(trim_white_space(value), "true"))
        manifest.framework = true;
    in_framework_ = false;
}

std::vector<std::string> resource_candidates(std::string_view reference, std::string_view identity_name)
{
    std::vector<std::string> candidates{std::string(reference)};
    if (reference.starts_with("ms-resource://"))
        return candidates;
    std::string_view rest = reference;
    while (rest.starts_with(kResourcePrefix))
        rest.remove_prefix(kResourcePrefix.size());
    while (rest.starts_with('/'))
        rest.remove_prefix(1);
    std::string tail(rest);
    std::string identity(identity_name);
    candidates.push_back("ms-resource:///resources/" + tail);
    candidates.push_back("ms-resource:///" + tail);
    candidates.push_back("ms-resource://" + identity + "/resources/" + tail);
    candidates.push_back("ms-resource://" + identity + "/" + tail);
    return candidates;
}

std::optional<std::string> resolve_reference(std::string_view reference, const Package& package,
                                             IndirectStringResolver* strings)
{
    if (!strings)
        return std::nullopt;
    for (const auto& candidate : resource_candidates(reference, package.manifest.identity_name)) {
        std::optional<std::string> text = strings->load("@{" + package.full_name + "?" + candidate + "}");
        // A text that is empty or still starts with "ms-resource" counts as unresolved, and the
        // next candidate is tried.
        if (text && !text->empty() && !text->starts_with("ms-resource"))
            return text;
    }
    return std::nullopt;
}

std::optional<PendingApp> take_application(const ManifestApp& app, const Package& package, char separator,
                                           IndirectStringResolver* strings)
{
    // Hidden apps, apps without an executable, and apps whose image name lacks .exe are dropped
    // before any name lookup.
    if (app.hidden || app.executable.empty() || !ends_with_exe(executable_image_name(app.executable)))
        return std::nullopt;
    if (app.display_name.empty())
        return std::nullopt;
    std::optional<std::string> name;
    // A plain app display name only passes the gate above; the name then comes from the package's
    // display name instead.
    if (app.display_name.starts_with(kResourcePrefix))
        name = resolve_reference(app.display_name, package, strings);
    else if (package.display_name.starts_with(kResourcePrefix))
        name = resolve_reference(package.display_name, package, strings);
    else if (!package.display_name.empty())
        name = package.display_name;
    if (!name || name->empty()) {
        const std::string& identity = package.manifest.identity_name;
        std::size_t dot = identity.rfind('.');
        // Fallback: identity "Pub.Tools.Editor" gives "Editor", and one without dots is used
        // whole. An identity ending in a dot gives an empty name and drops the app.
        name = dot == std::string::npos ? identity : identity.substr(dot + 1);
        if (name->empty())
            return std::nullopt;
    }
    std::string executable = app.executable;
    // Each '/' in the manifest's executable becomes the source's separator, so "bin/app.exe" with
    // '\' gives "bin\app.exe".
    for (char& c : executable) {
        if (c == '/')
            c = separator;
    }
    std::string path = package.root_folder;
    // Adds a separator only when the root does not already end in one; an empty root leaves the
    // executable relative.
    if (!path.empty() && path.back() != separator && path.back() != '/')
        path += separator;
    path += executable;
    return PendingApp{std::move(*name), sanitize_utf8(path)};
}

void final_pass(const std::vector<PendingApp>& pending, SeenSet& seen, std::vector<AppEntry>& list)
{
    for (const auto& [raw_name, raw_path] : pending) {
        std::string name(trim_white_space(raw_name));
        std::string first = name;
        // first is the name up to its first '-' or white space ("Foo Editor" gives "Foo"); a name
        // with neither keeps the whole name.
        for (std::size_t pos = 0; pos < name.size();) {
            std::size_t at = pos;
            char32_t c = next_code_point(name, pos);
            if (c == '-' || is_white_space(c)) {
                first = name.substr(0, at);
                break;
            }
        }
        std::string path = raw_path;
        std::string_view folder = parent_of(raw_path);
        // Looks beside the executable only when raw_path has a folder part. base is raw_path up to
        // and including the character after that folder. With "Foo Editor", it tries "Foo
        // Editor.exe" there, then "Foo.exe".
        if (folder.size() < raw_path.size() && !(folder.empty() && raw_path.front() != '/')) {
            std::string base = raw_path.substr(0, folder.size() + 1);
            if (!name.empty() && path_exists(base + name + ".exe"))
                path = base + name + ".exe";
            else if (!first.empty() && path_exists(base + first + ".exe"))
                path = base + first + ".exe";
        }
        if (file_name_of(path).empty())
            continue;
        std::string exe = sanitize_utf8(executable_image_name(path));
        if (!ends_with_exe(exe) || is_in_windows_dir(path) || looks_like_uninstaller(name))
            continue;
        // An image name already in seen skips the entry, so the earliest one wins, including
        // entries added to seen before this pass.
        if (!take_key(seen, exe))
            continue;
        list.push_back(AppEntry{std::move(name), std::move(exe), std::move(path)});
    }
}

void collect_store_apps(SeenSet& seen, std::vector<AppEntry>& list, PackageSource& packages,
                        IndirectStringResolver* strings)
{
    std::vector<PendingApp> pending;
    char separator = packages.separator();
    for (const auto& package : packages.packages()) {
        // Framework packages are skipped whole, whatever applications they list.
        if (package.manifest.framework)
            continue;
        for (const auto& app : package.manifest.applications) {
            if (auto taken = take_application(app, package, separator, strings))
                pending.push_back(std::move(*taken));
        }
    }
    final_pass(pending, seen, list);
}

} // namespace vx
