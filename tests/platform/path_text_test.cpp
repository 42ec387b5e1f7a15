/*
 * Checks path_text, which turns a path into UTF-8 and replaces invalid parts with the replacement
 * character. Also checks same_path_text, which compares path texts exactly except that Windows
 * ignores ASCII case.
 */
#include <gtest/gtest.h>

#include "platform/path_text.h"

namespace vx {
namespace {

TEST(PathText, InvalidPartsBecomeReplacementCharacters)
{
#ifdef _WIN32
    // 0xD800 is a lone high surrogate, which has no UTF-8 form, so it becomes the three-byte
    // replacement sequence.
    std::filesystem::path broken(std::wstring(L"C:\\Users\\a") + wchar_t(0xD800) + L"b");
    EXPECT_EQ(path_text(broken),
              "C:\\Users\\a\xef\xbf\xbd"
              "b");
    EXPECT_EQ(path_text(std::filesystem::path(L"C:\\\u00c7ay\\\U0001F600")),
              "C:\\\xc3\x87"
              "ay\\\xf0\x9f\x98\x80");
#else
    EXPECT_EQ(path_text(std::filesystem::path("/home/a\xff"
                                              "b/\xc3\x87")),
              "/home/a\xef\xbf\xbd"
              "b/\xc3\x87");
#endif
}

TEST(PathText, SameFileByLetters)
{
    EXPECT_TRUE(same_path_text("C:/Apps/Browser.exe", "C:/Apps/Browser.exe"));
    // A trailing space makes a different path: nothing is trimmed.
    EXPECT_FALSE(same_path_text("C:/Apps/Browser.exe", "C:/Apps/Browser.exe "));
    // Non-ASCII letters differ in case on every system.
    EXPECT_FALSE(same_path_text("/\xc3\x87", "/\xc3\xa7"));
#ifdef _WIN32
    EXPECT_TRUE(same_path_text("C:/Apps/Browser.exe", "c:/apps/BROWSER.EXE"));
#else
    EXPECT_FALSE(same_path_text("/usr/bin/Browser", "/usr/bin/browser"));
#endif
}

} // namespace
} // namespace vx
