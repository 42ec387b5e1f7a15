#pragma once
// Reading the registry: keys opened for reading and closed with their
// owner, their sub-keys in index order, and text values.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vx {

class RegistryKey {
public:
    // None when the key can't be opened.
    static std::optional<RegistryKey> open(HKEY parent, std::wstring_view path, REGSAM access = KEY_READ);

    RegistryKey(RegistryKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) { }
    RegistryKey& operator=(RegistryKey&& other) noexcept;
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;
    ~RegistryKey();

    HKEY get() const { return key_; }

    // Names of the sub-keys in index order; a name that can't be read is
    // left out.
    std::vector<std::wstring> subkey_names() const;
    // A value of kind REG_SZ, REG_EXPAND_SZ or REG_MULTI_SZ as UTF-8:
    // trailing NULs dropped, the NULs between the strings of a multi-string
    // turned into line feeds, environment references left as written. A
    // value of any other kind counts as missing. An empty name reads the
    // key's default value.
    std::optional<std::string> text(std::wstring_view name) const;

private:
    explicit RegistryKey(HKEY key) : key_(key) { }
    HKEY key_ = nullptr;
};

} // namespace vx
