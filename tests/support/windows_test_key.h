#pragma once
// Windows tests only: a private registry key for one test.

#include <gtest/gtest.h>

#include <windows.h>

#include <string>

namespace vx::test {

// A private key under HKEY_CURRENT_USER, removed with everything below it.
class TestKey {
public:
    TestKey()
    {
        path_ = L"Software\\VornelixTests\\" + std::to_wstring(GetCurrentProcessId()) + L"_"
            + std::to_wstring(counter()++);
        RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str());
    }
    ~TestKey() { RegDeleteTreeW(HKEY_CURRENT_USER, path_.c_str()); }
    const std::wstring& path() const { return path_; }

    void set(const std::wstring& sub, const std::wstring& name, DWORD type, const std::wstring& data) const
    {
        set_bytes(sub, name, type, data.data(), static_cast<DWORD>(data.size() * sizeof(wchar_t)));
    }
    void set_bytes(const std::wstring& sub, const std::wstring& name, DWORD type, const void* data, DWORD bytes) const
    {
        HKEY key = nullptr;
        std::wstring full = sub.empty() ? path_ : path_ + L"\\" + sub;
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, full.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, static_cast<const BYTE*>(data), bytes), ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // A text with its terminating NUL, as programs write them.
    void set_text(const std::wstring& sub, const std::wstring& name, const std::wstring& value) const
    {
        set(sub, name, REG_SZ, value + L'\0');
    }

private:
    static int& counter()
    {
        static int n = 0;
        return n;
    }
    std::wstring path_;
};

} // namespace vx::test
