#pragma once
// Packaged apps: each package's manifest gives its applications; those shown
// in the app list with an executable become entries of the installed list.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pickers/app_entry.h"

namespace pugi {
class xml_node;
}

namespace vx {

struct ManifestApp {
    std::string executable;
    std::string display_name;
    bool hidden = false;
};

struct Manifest {
    std::string identity_name;
    bool framework = false; // a framework package lists nothing
    std::vector<ManifestApp> applications;
};

// Reads an app package manifest. Leading byte-order marks are skipped; a
// malformed document keeps what was read before the fault.
Manifest read_manifest(std::string_view text);

// The value of the first attribute whose local name (after any prefix) is
// `name`, with its character and entity references decoded.
std::optional<std::string> xml_attr(const pugi::xml_node& element, std::string_view name);

struct Package {
    std::string full_name;
    std::string root_folder;
    std::string display_name; // plain, or an "ms-resource:" reference
    Manifest manifest;
};

// The packages registered for the user whose manifest could be read.
class PackageSource {
public:
    virtual ~PackageSource() = default;
    virtual std::vector<Package> packages() = 0;
    // Separator used when joining a package folder and its executable.
    virtual char separator() const = 0;
};

// The shell's indirect strings ("@{package?ms-resource:...}").
class IndirectStringResolver {
public:
    virtual ~IndirectStringResolver() = default;
    virtual std::optional<std::string> load(const std::string& indirect) = 0;
};

// The lookups tried, in order, for an "ms-resource:" reference.
std::vector<std::string> resource_candidates(std::string_view reference, std::string_view identity_name);
// The first usable text of the candidates, or none (also without resolver).
std::optional<std::string> resolve_reference(std::string_view reference, const Package& package,
                                             IndirectStringResolver* strings);

struct PendingApp {
    std::string name;
    std::string path;
    bool operator==(const PendingApp&) const = default;
};

// The (name, path) of an application worth listing, or none.
std::optional<PendingApp> take_application(const ManifestApp& app, const Package& package, char separator,
                                           IndirectStringResolver* strings);
// Turns the pending pairs into entries: trims names, prefers an executable
// named after the app beside the manifest's one, and applies the filters.
void final_pass(const std::vector<PendingApp>& pending, SeenSet& seen, std::vector<AppEntry>& list);

void collect_store_apps(SeenSet& seen, std::vector<AppEntry>& list, PackageSource& packages,
                        IndirectStringResolver* strings);

} // namespace vx
