/*
 * Reads the registry for the user's https handler ProgId and the registered Start-menu browsers.
 * Each browser's open command yields a program path. That path goes to add_installed_browser along
 * with a file-existence check.
 */
#include "enforce/windows/browsers_registry.h"

#include <filesystem>
#include <system_error>

#include "platform/windows/registry.h"
#include "platform/windows/win_text.h"

namespace vx {

namespace {

bool exists(const std::string& path)
{
    std::error_code error;
    // Converts the UTF-8 text to a path through u8string; the error_code overload reports any
    // failure as false instead of throwing.
    return std::filesystem::exists(std::filesystem::path(std::u8string(path.begin(), path.end())), error);
}

} // namespace

BrowserKeys BrowserKeys::system()
{
    BrowserKeys keys;
    keys.user_choice = L"Software\\Microsoft\\Windows\\Shell\\Associations\\UrlAssociations\\https\\UserChoice";
    keys.clients = {{HKEY_LOCAL_MACHINE, L"SOFTWARE\\Clients\\StartMenuInternet"},
                    {HKEY_CURRENT_USER, L"SOFTWARE\\Clients\\StartMenuInternet"}};
    return keys;
}

BrowserList detect_browsers(const BrowserKeys& keys)
{
    BrowserList list;
    // Without a UserChoice key or ProgId value, the ProgId stays empty and the name is derived
    // from that.
    if (auto choice = RegistryKey::open(keys.user_choice_root, keys.user_choice))
        list.defaultProgId = choice->text(L"ProgId").value_or("");
    list.defaultName = default_browser_name(list.defaultProgId);
    for (const auto& [root, path] : keys.clients) {
        std::optional<RegistryKey> clients = RegistryKey::open(root, path);
        if (!clients)
            continue;
        for (const auto& name : clients->subkey_names()) {
            std::optional<RegistryKey> browser = RegistryKey::open(clients->get(), name);
            if (!browser)
                continue;
            // A browser key without a default value shows its subkey name instead.
            std::string shown = browser->text(L"").value_or(utf8_from_utf16(name));
            std::optional<RegistryKey> command = RegistryKey::open(browser->get(), L"shell\\open\\command");
            if (!command)
                continue;
            std::optional<std::string> line = command->text(L"");
            if (!line)
                continue;
            // Browsers lacking an open command or its default value were skipped above, so only
            // command-bearing entries reach here.
            add_installed_browser(list, std::move(shown), command_line_path(*line), exists);
        }
    }
    return list;
}

BrowserList detect_browsers()
{
    return detect_browsers(BrowserKeys::system());
}

} // namespace vx
