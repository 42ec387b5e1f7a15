/*
 * Implements RegistryKey: opening a key, closing it once through move-only ownership, listing
 * sub-key names, and reading text values whose size can change between calls.
 */
#include "platform/windows/registry.h"

#include <utility>

#include "platform/windows/win_text.h"

namespace vx {

std::optional<RegistryKey> RegistryKey::open(HKEY parent, std::wstring_view path, REGSAM access)
{
    HKEY key = nullptr;
    // Copied so the name passed to the API ends in a NUL, which a string_view need not have.
    std::wstring name(path);
    if (RegOpenKeyExW(parent, name.c_str(), 0, access, &key) != ERROR_SUCCESS)
        return std::nullopt;
    return RegistryKey(key);
}

RegistryKey& RegistryKey::operator=(RegistryKey&& other) noexcept
{
    if (this != &other) {
        if (key_)
            RegCloseKey(key_);
        // The moved-from object is left null, so its destructor closes nothing.
        key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
}

RegistryKey::~RegistryKey()
{
    if (key_)
        RegCloseKey(key_);
}

std::vector<std::wstring> RegistryKey::subkey_names() const
{
    std::vector<std::wstring> names;
    DWORD longest = 0;
    if (RegQueryInfoKeyW(key_, nullptr, nullptr, nullptr, nullptr, &longest, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr)
        != ERROR_SUCCESS)
        return names;
    // The reported longest name leaves out the terminating NUL, hence one more. For example, 10
    // gives a buffer of 11.
    std::wstring buffer(longest + 1, L'\0');
    for (DWORD index = 0;; ++index) {
        DWORD length = static_cast<DWORD>(buffer.size());
        LSTATUS status = RegEnumKeyExW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_MORE_DATA) {
            // A key added since the query: read it with room to spare.
            buffer.resize(buffer.size() * 2 + 256);
            length = static_cast<DWORD>(buffer.size());
            status = RegEnumKeyExW(key_, index, buffer.data(), &length, nullptr, nullptr, nullptr, nullptr);
        }
        // Any other failure skips this index, and the walk goes on.
        if (status != ERROR_SUCCESS)
            continue;
        names.emplace_back(buffer.data(), length);
    }
    return names;
}

std::optional<std::string> RegistryKey::text(std::wstring_view name) const
{
    std::wstring value_name(name);
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS)
        return std::nullopt;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
        return std::nullopt;
    std::wstring data;
    for (int tries = 0; tries < 4; ++tries) {
        // One extra character leaves room for a terminator the stored value may lack, and for an
        // odd byte count.
        data.assign(bytes / sizeof(wchar_t) + 1, L'\0');
        DWORD size = static_cast<DWORD>(data.size() * sizeof(wchar_t));
        LSTATUS status
            = RegQueryValueExW(key_, value_name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size);
        if (status == ERROR_MORE_DATA) {
            // The value grew between the calls, and size now holds its new length. After four
            // tries the read gives up.
            bytes = size;
            continue;
        }
        if (status != ERROR_SUCCESS)
            return std::nullopt;
        // The type is checked again because the value may have been rewritten between the calls.
        if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ)
            return std::nullopt;
        data.resize(size / sizeof(wchar_t));
        // For example, the multi-string "a\0b\0\0" becomes "a\0b" here, then "a\nb" below.
        while (!data.empty() && data.back() == L'\0')
            data.pop_back();
        if (type == REG_MULTI_SZ) {
            for (wchar_t& c : data) {
                if (c == L'\0')
                    c = L'\n';
            }
        }
        return utf8_from_utf16(data);
    }
    return std::nullopt;
}

} // namespace vx
