#pragma once
// The registry's uninstall entries: "DisplayName" and "DisplayIcon" of every
// sub-key of the uninstall keys.

#include <windows.h>

#include <string>
#include <vector>

#include "pickers/installed_apps.h"

namespace vx {

struct RegistryPlace {
    HKEY root;
    std::wstring path;
};

class UninstallKeys final : public UninstallSource {
public:
    explicit UninstallKeys(std::vector<RegistryPlace> keys) : keys_(std::move(keys)) { }
    // The machine's 64-bit and 32-bit programs, then the user's.
    static UninstallKeys machine();
    std::vector<UninstallValues> read() override;

private:
    std::vector<RegistryPlace> keys_;
};

} // namespace vx
