#pragma once
// The start-up registration on Windows: a value of the user's Run key whose
// data starts this program with "--minimized".

#include <windows.h>

#include <string>

#include "platform/autostart.h"

namespace vx {

class RunKeyAutostart final : public Autostart {
public:
    RunKeyAutostart(HKEY root, std::wstring key, std::wstring value_name, std::wstring executable);
    // HKEY_CURRENT_USER's Run key, the value named for the product.
    static RunKeyAutostart for_current_user(const AutostartProgram& program);

    // The value's data: the quoted executable path and the launch argument.
    std::wstring command() const;

    std::expected<bool, std::string> is_enabled() const override;
    std::expected<void, std::string> enable() const override;
    std::expected<void, std::string> disable() const override;

private:
    HKEY root_;
    std::wstring key_;
    std::wstring value_name_;
    std::wstring executable_;
};

} // namespace vx
