#pragma once
// The per-user start-up registration on Windows: a value of the user's Run
// key whose data starts this program with "--minimized".

#include <windows.h>

#include <expected>
#include <string>

namespace vx {

class RunKeyAutostart {
public:
    RunKeyAutostart(HKEY root, std::wstring key, std::wstring value_name, std::wstring executable);
    // HKEY_CURRENT_USER's Run key, value "Vornelix", this executable.
    static RunKeyAutostart for_current_user();

    // The value's data: the quoted executable path and the launch argument.
    std::wstring command() const;

    // Errors are the system's descriptions, shown to the user unchanged.
    std::expected<bool, std::string> is_enabled() const;
    std::expected<void, std::string> enable() const;
    // Removing an entry that isn't there succeeds.
    std::expected<void, std::string> disable() const;

private:
    HKEY root_;
    std::wstring key_;
    std::wstring value_name_;
    std::wstring executable_;
};

} // namespace vx
