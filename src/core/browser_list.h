#pragma once
// The browsers the system knows of: the default one for web links and the
// installed ones, as the extension pages show them.

#include <string>
#include <vector>

#include "util/json.h"

namespace vx {

struct InstalledBrowser {
    std::string name;
    std::string path; // the executable the browser is started with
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
