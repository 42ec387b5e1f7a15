// The shared entry rules as the Windows build applies them: backslash
// paths, image names as found, and the Windows folder from "WINDIR".

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "pickers/running_apps.h"

#include <windows.h>

namespace vx {
namespace {

// Sets or clears a variable of the C runtime's environment for one test.
class CrtEnv {
public:
    CrtEnv(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~CrtEnv() { set(old_); }

private:
    void set(const std::optional<std::string>& value) { _putenv_s(name_.c_str(), value ? value->c_str() : ""); }
    std::string name_;
    std::optional<std::string> old_;
};

ProcessEntry process(std::uint32_t pid, std::optional<std::string> path)
{
    ProcessEntry entry;
    entry.pid = pid;
    entry.path = std::move(path);
    return entry;
}

TEST(RunningEntries, WindowsPathsAndFolders)
{
    for (std::optional<std::string> windir : {std::optional<std::string>("D:\\WinNT"), std::optional<std::string>()}) {
        CrtEnv env("WINDIR", windir);
        std::string system = windir ? "D:\\WinNT" : "C:\\Windows";
        std::vector<ProcessEntry> processes = {
            process(1, "C:\\Tools\\Editor.EXE"),
            process(2, system + "\\System32\\svchost.exe"), // Windows folder
            process(3, system + ".old\\Program\\old.exe"),  // begins with it: left out too
            process(4, "C:\\Other\\editor.exe"),            // same image name: the first stays
            process(5, std::nullopt),                       // no path known
            process(6, "C:\\Own\\vornelix.exe"),            // this process
            process(7, "C:\\Own\\vornelix.exe"),            // another copy of it
            process(8, "C:\\Apps\\archive.tar.exe"),
            process(9, "C:\\Apps\\.hidden"),
            process(10, "C:\\Apps\\"), // no file name
        };
        std::vector<AppEntry> list = collect_running_apps(processes, 6, is_in_windows_dir);
        std::vector<AppEntry> expected = {
            {".hidden", ".hidden", "C:\\Apps\\.hidden"},
            {"archive.tar", "archive.tar.exe", "C:\\Apps\\archive.tar.exe"},
            {"Editor", "Editor.EXE", "C:\\Tools\\Editor.EXE"},
            {"vornelix", "vornelix.exe", "C:\\Own\\vornelix.exe"},
        };
        EXPECT_EQ(list, expected) << system;
    }
}

// The wide environment, as the system holds it.
class WideEnv {
public:
    WideEnv(const wchar_t* name, const std::wstring& value) : name_(name)
    {
        wchar_t old[1024];
        DWORD length = GetEnvironmentVariableW(name, old, 1024);
        if (length > 0 && length < 1024)
            old_ = std::wstring(old, length);
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~WideEnv() { SetEnvironmentVariableW(name_.c_str(), old_ ? old_->c_str() : nullptr); }

private:
    std::wstring name_;
    std::optional<std::wstring> old_;
};

TEST(RunningEntries, WindowsFolderNamedOutsideTheAnsiCodePage)
{
    std::vector<ProcessEntry> processes = {
        process(1, "D:\\\xC5\x9Eistem\\app.exe"), // "D:\\Şistem", the folder "WINDIR" names
        process(2, "C:\\Windows\\notepad.exe"),
    };
    {
        WideEnv env(L"WINDIR", L"D:\\\u015Eistem");
        std::vector<AppEntry> list = collect_running_apps(processes, 0, is_in_windows_dir);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].exe, "notepad.exe");
    }
    {
        // Not valid Unicode: the default folder counts.
        WideEnv env(L"WINDIR", std::wstring(L"D:\\") + static_cast<wchar_t>(0xD800));
        std::vector<AppEntry> list = collect_running_apps(processes, 0, is_in_windows_dir);
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].exe, "app.exe");
    }
}

} // namespace
} // namespace vx
