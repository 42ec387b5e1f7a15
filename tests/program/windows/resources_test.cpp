/*
 * Checks resources built into vornelix.exe: the fixed and string version fields, an icon group of
 * six square 32-bit PNG images, and a manifest. It also checks that the program names none of the
 * MinGW runtime DLLs. The group's entries are read byte by byte from the raw resource, and each
 * entry's image is looked up as its own RT_ICON resource.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>

#include "program/windows/program_runner.h"
#include "support/fakes.h"

namespace vx {
namespace {

std::wstring string_entry(const std::vector<unsigned char>& info, const wchar_t* name)
{
    // Every string is read from one fixed language and code-page block of StringFileInfo.
    std::wstring key = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    wchar_t* value = nullptr;
    UINT length = 0;
    // "<missing>" keeps an absent entry apart from one that is present but empty.
    if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || !value)
        return L"<missing>";
    // The length counts the terminating null, so one is taken off; "Vornelix" comes back with a
    // length of 9.
    return std::wstring(value, length > 0 ? length - 1 : 0);
}

TEST(ProgramResources, VersionResourceFields)
{
    auto program = test::program_path();
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeW(program.c_str(), &handle);
    ASSERT_GT(size, 0u);
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(program.c_str(), 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // 0.3.1.0: major and minor in the high word, patch and build in the low.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x0000'0003u);
    EXPECT_EQ(fixed->dwFileVersionLS, 0x0001'0000u);
    EXPECT_EQ(fixed->dwProductVersionMS, 0x0000'0003u);
    EXPECT_EQ(fixed->dwProductVersionLS, 0x0001'0000u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    const std::pair<const wchar_t*, const wchar_t*> strings[] = {
        {L"FileVersion", L"0.3.1"},        {L"ProductVersion", L"0.3.1"}, {L"ProductName", L"Vornelix"},
        {L"FileDescription", L"Vornelix"}, {L"CompanyName", L"Sarn"},
    };
    for (const auto& [name, value] : strings)
        EXPECT_EQ(string_entry(info, name), value) << static_cast<const void*>(name);
}

// The raw bytes of a resource of the program.
std::string resource_bytes(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    // An absent resource gives an empty string, which then fails the size and PNG checks that
    // follow.
    HRSRC found = FindResourceW(module, name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(module, found);
    const char* data = static_cast<const char*>(LockResource(loaded));
    return data ? std::string(data, SizeofResource(module, found)) : std::string();
}

TEST(ProgramResources, IconGroupHoldsTheLogoAtSixSizesAsPng)
{
    // The program is mapped as a data file and resource image, so its resources can be read
    // without any of its code running.
    HMODULE module = LoadLibraryExW(test::program_path().c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    ASSERT_TRUE(module);
    std::string group = resource_bytes(module, MAKEINTRESOURCEW(32512), MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    ASSERT_GE(group.size(), 6u);
    // Reads a little-endian 16-bit value: the bytes 06 00 at `at` give 6.
    auto word = [&](std::size_t at) {
        return static_cast<unsigned>(static_cast<unsigned char>(group[at]))
            | static_cast<unsigned>(static_cast<unsigned char>(group[at + 1])) << 8;
    };
    // Group header: reserved 0, type 1 for icons, and the count of entries.
    EXPECT_EQ(word(0), 0u);
    EXPECT_EQ(word(2), 1u);
    ASSERT_EQ(word(4), 6u);
    // A 6-byte header plus six 14-byte entries is 90 bytes.
    ASSERT_EQ(group.size(), 6u + 6 * 14);
    std::vector<unsigned> sides;
    for (std::size_t i = 0; i < 6; ++i) {
        std::size_t at = 6 + i * 14;
        unsigned width = static_cast<unsigned char>(group[at]);
        unsigned height = static_cast<unsigned char>(group[at + 1]);
        EXPECT_EQ(width, height);
        // A width byte of 0 stands for 256 in the icon format.
        sides.push_back(width == 0 ? 256 : width);
        EXPECT_EQ(word(at + 4), 1u);  // planes
        EXPECT_EQ(word(at + 6), 32u); // bits per pixel
        // Bytes 8 to 11 of an entry hold the image's size, and bytes 12 and 13 hold the ID of its
        // RT_ICON resource.
        std::uint32_t bytes = word(at + 8) | word(at + 10) << 16;
        std::string image = resource_bytes(module, MAKEINTRESOURCEW(word(at + 12)), MAKEINTRESOURCEW(3)); // RT_ICON
        EXPECT_EQ(image.size(), bytes);
        EXPECT_TRUE(image.starts_with("\x89PNG\r\n\x1a\n")) << "icon " << i << " is not stored as PNG";
    }
    EXPECT_EQ(sides, (std::vector<unsigned>{16, 24, 32, 48, 64, 256}));

    // The system makes an icon of the standard size from the group.
    HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(32512), IMAGE_ICON, 32, 32, 0));
    EXPECT_TRUE(icon);
    if (icon)
        DestroyIcon(icon);

    std::string manifest = resource_bytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24)); // RT_MANIFEST
    EXPECT_NE(manifest.find("Microsoft.Windows.Common-Controls"), std::string::npos);
    EXPECT_NE(manifest.find("version=\"6.0.0.0\""), std::string::npos);
    // The manifest must not name any execution level.
    EXPECT_EQ(manifest.find("requestedExecutionLevel"), std::string::npos);
    FreeLibrary(module);
}

TEST(ProgramResources, NeedsNoRuntimeLibraryBesideIt)
{
    // The whole image is read as bytes, and each import DLL name is searched for as plain text in
    // it.
    std::string image = test::read_text(test::program_path());
    ASSERT_FALSE(image.empty());
    for (const char* dll : {"libstdc++-6.dll", "libgcc_s_seh-1.dll", "libwinpthread-1.dll"})
        EXPECT_EQ(image.find(dll), std::string::npos) << "vornelix.exe imports " << dll;
}

} // namespace
} // namespace vx
