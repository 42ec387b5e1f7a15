/*
 * Reads the DisplayName and DisplayIcon values of every sub-key under each configured uninstall
 * key, in the order the keys were given. A key or sub-key that can't be opened is skipped. Missing
 * values stay empty in the entry rather than dropping it.
 */
#include "pickers/windows/uninstall_keys.h"

#include "platform/windows/registry.h"

namespace vx {

UninstallKeys UninstallKeys::machine()
{
    return UninstallKeys({
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {HKEY_LOCAL_MACHINE, L"SOFTWARE\\WOW6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
        {HKEY_CURRENT_USER, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall"},
    });
}

std::vector<UninstallValues> UninstallKeys::read()
{
    std::vector<UninstallValues> entries;
    for (const auto& place : keys_) {
        std::optional<RegistryKey> key = RegistryKey::open(place.root, place.path);
        if (!key)
            continue;
        for (const auto& name : key->subkey_names()) {
            std::optional<RegistryKey> entry = RegistryKey::open(key->get(), name);
            if (!entry)
                continue;
            entries.push_back(UninstallValues{entry->text(L"DisplayName"), entry->text(L"DisplayIcon")});
        }
    }
    return entries;
}

} // namespace vx
