#pragma once
// Where the browsers are registered: the user's choice of https handler,
// and the Start-menu Internet clients of the machine and of the user.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "enforce/browsers.h"

namespace vx {

struct BrowserKeys {
    HKEY user_choice_root = HKEY_CURRENT_USER;
    std::wstring user_choice;                           // holds the "ProgId" value
    std::vector<std::pair<HKEY, std::wstring>> clients; // in the order read
    // The system's keys: machine-wide clients first, then the user's.
    static BrowserKeys system();
};

// The default browser's ProgId and name, and the registered browsers whose
// program exists, each once by path. Never fails.
BrowserList detect_browsers(const BrowserKeys& keys);

} // namespace vx
