#pragma once
// The browsers the system knows of: the default one for web links and the
// installed ones, as the extension pages show them.

#include <string>
#include <vector>

#include "util/json.h"

namespace vx {

struct InstalledBrowser {
    std::string name;
    std::string path; // the executable the browser is started with; what names it to the page
    // When the browser runs through another program (a Flatpak app through
    // "flatpak run APP-ID"): that program and its arguments, before the
    // address to open. Empty: `path` itself is started.
    std::vector<std::string> command;
    friend bool operator==(const InstalledBrowser&, const InstalledBrowser&) = default;
};

struct BrowserList {
    std::string defaultProgId; // empty when none is recorded
    std::string defaultName;
    std::vector<InstalledBrowser> installed;
    friend bool operator==(const BrowserList&, const BrowserList&) = default;
};

// {"defaultProgId":..,"defaultName":..,"installed":[{"name":..,"path":..}]}
OrderedJson to_json(const BrowserList& list);

} // namespace vx
