#include "pickers/store_apps.h"

#include <pugixml.hpp>

#include "platform/executable_name.h"
#include "util/unicode.h"

namespace vx {

namespace {

constexpr std::string_view RESOURCE_PREFIX = "ms-resource:";
constexpr std::string_view BOM = "\xEF\xBB\xBF";

std::string_view local_name(std::string_view name)
{
    std::size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The document's events in order, as a streaming reader gives them.
class ManifestReader {
public:
    Manifest manifest;

    void element(const pugi::xml_node& node)
    {
        start(node);
        for (const auto& child : node.children()) {
            switch (child.type()) {
            case pugi::node_element:
                element(child);
                break;
            case pugi::node_pcdata:
                text(child.value());
                break;
            default:
                break;
            }
        }
        // An end tag clears the mark, whether written out or implied.
        in_framework_ = false;
    }

private:
    bool in_framework_ = false;

    void start(const pugi::xml_node& node)
    {
        std::string_view name = local_name(node.name());
        if (name == "Identity") {
            manifest.identity_name = xml_attr(node, "Name").value_or("");
        } else if (name == "Framework") {
            in_framework_ = true;
        } else if (name == "Application") {
            manifest.applications.push_back(ManifestApp{xml_attr(node, "Executable").value_or(""), "", false});
        } else if (name == "VisualElements" && !manifest.applications.empty()) {
            ManifestApp& app = manifest.applications.back();
            app.display_name = xml_attr(node, "DisplayName").value_or("");
            std::optional<std::string> entry = xml_attr(node, "AppListEntry");
            app.hidden = entry && ascii_iequals(*entry, "none");
        }
    }

    void text(std::string_view value)
    {
        if (in_framework_ && ascii_iequals(trim_white_space(value), "true"))
            manifest.framework = true;
        in_framework_ = false;
    }
};

} // namespace

std::optional<std::string> xml_attr(const pugi::xml_node& element, std::string_view name)
{
    for (const auto& attribute : element.attributes()) {
        if (local_name(attribute.name()) == name)
            return std::string(attribute.value());
    }
    return std::nullopt;
}

Manifest read_manifest(std::string_view text)
{
    while (text.starts_with(BOM))
        text.remove_prefix(BOM.size());
    pugi::xml_document document;
    // Text made only of white space is kept: it is a text event that ends
    // a framework element's reading like any other. A malformed document
    // keeps the nodes read before the fault.
    unsigned options = pugi::parse_default | pugi::parse_ws_pcdata;
    document.load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    ManifestReader reader;
    for (const auto& child : document.children()) {
        if (child.type() == pugi::node_element)
            reader.element(child);
    }
    return reader.manifest;
}

std::vector<std::string> resource_candidates(std::string_view reference, std::string_view identity_name)
{
    std::vector<std::string> candidates{std::string(reference)};
    if (reference.starts_with("ms-resource://"))
        return candidates;
    std::string_view rest = reference;
    while (rest.starts_with(RESOURCE_PREFIX))
        rest.remove_prefix(RESOURCE_PREFIX.size());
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
        if (text && !text->empty() && !text->starts_with("ms-resource"))
            return text;
    }
    return std::nullopt;
}

std::optional<PendingApp> take_application(const ManifestApp& app, const Package& package, char separator,
                                           IndirectStringResolver* strings)
{
    if (app.hidden || app.executable.empty() || !ends_with_exe(executable_image_name(app.executable)))
        return std::nullopt;
    if (app.display_name.empty())
        return std::nullopt;
    std::optional<std::string> name;
    if (app.display_name.starts_with(RESOURCE_PREFIX))
        name = resolve_reference(app.display_name, package, strings);
    else if (package.display_name.starts_with(RESOURCE_PREFIX))
        name = resolve_reference(package.display_name, package, strings);
    else if (!package.display_name.empty())
        name = package.display_name;
    if (!name || name->empty()) {
        const std::string& identity = package.manifest.identity_name;
        std::size_t dot = identity.rfind('.');
        name = dot == std::string::npos ? identity : identity.substr(dot + 1);
        if (name->empty())
            return std::nullopt;
    }
    std::string executable = app.executable;
    for (char& c : executable) {
        if (c == '/')
            c = separator;
    }
    std::string path = package.root_folder;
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
