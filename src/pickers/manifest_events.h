#pragma once
// What a package manifest's reading keeps, event by event as an XML reader
// delivers them: the identity name, the framework flag, and each
// application's executable, display name and app-list visibility. The
// readers of each platform drive it.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pickers/store_apps.h"

namespace vx {

// The part of an element or attribute name after its namespace prefix.
std::string_view xml_local_name(std::string_view name);

class ManifestEvents {
public:
    // The value of the element's first attribute with that local name.
    using AttributeOf = std::function<std::optional<std::string>(std::string_view local_name)>;

    // A start or empty element, by its name as written.
    void start(std::string_view name, const AttributeOf& attribute);
    void end();
    void text(std::string_view value);

    Manifest manifest;

private:
    bool in_framework_ = false;
};

} // namespace vx
