// The pickers' Windows sources against what the tests put in place: keys
// written under a private registry key, manifests, shortcuts made through
// the shell, and this test program's own icon resource.

#include <gtest/gtest.h>

#include <windows.h>

#include <objbase.h>
#include <objidl.h>
#include <shlguid.h>
#include <shobjidl.h>

#include <map>

#include "pickers/installed_apps.h"
#include "pickers/store_apps.h"
#include "pickers/windows/package_repository.h"
#include "pickers/windows/shell_icons.h"
#include "pickers/windows/shell_links.h"
#include "pickers/windows/uninstall_keys.h"
#include "platform/windows/registry.h"
#include "platform/windows/win_text.h"
#include "support/fakes.h"
#include "support/windows_test_key.h"

namespace vx {
namespace {

using test::TempDir;
using test::TestKey;
using test::write_text;

// Produces the path's UTF-8 bytes whatever the process code page, which is the form the picker's
// own strings compare against.
std::string text_of(const std::filesystem::path& path)
{
    std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::wstring wide_of(const std::filesystem::path& path)
{
    return path.wstring();
}

// text() returns UTF-8 from string-typed values. Trailing nulls are dropped (plain stores two),
// and a value without a terminator still reads. REG_EXPAND_SZ is not expanded. A multi-string is
// joined with "\n" without its final empty item. An empty name reads the default value.
TEST(RegistryText, KindsAndShapes)
{
    TestKey key;
    key.set(L"", L"plain", REG_SZ, std::wstring(L"Caf\u00e9 \u0130") + L'\0' + L'\0');
    key.set(L"", L"unterminated", REG_SZ, L"abc");
    key.set(L"", L"expand", REG_EXPAND_SZ, std::wstring(L"%WINDIR%\\x.exe") + L'\0');
    key.set(L"", L"multi", REG_MULTI_SZ, std::wstring(L"one") + L'\0' + L"two" + L'\0' + L'\0');
    key.set(L"", L"", REG_SZ, std::wstring(L"default") + L'\0');
    DWORD number = 7;
    key.set_bytes(L"", L"number", REG_DWORD, &number, sizeof number);
    const wchar_t lone[] = {L'a', static_cast<wchar_t>(0xD800), L'b'};
    key.set_bytes(L"", L"surrogate", REG_SZ, lone, sizeof lone);

    auto opened = RegistryKey::open(HKEY_CURRENT_USER, key.path());
    ASSERT_TRUE(opened);
    // A DWORD and a missing value both give nullopt. A lone surrogate does not fail the read: the
    // text around it converts, with a substitute sequence in its place.
    const std::map<std::wstring, std::optional<std::string>> expected = {
        {L"plain", "Caf\xC3\xA9 \xC4\xB0"},
        {L"unterminated", "abc"},
        {L"expand", "%WINDIR%\\x.exe"},
        {L"multi", "one\ntwo"},
        {L"", "default"},
        {L"number", std::nullopt},
        {L"missing", std::nullopt},
        {L"surrogate",
         "a\xEF\xBF\xBD"
         "b"},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(opened->text(name), value) << utf8_from_utf16(name);
    // Opening an absent subkey fails rather than creating it.
    EXPECT_FALSE(RegistryKey::open(HKEY_CURRENT_USER, key.path() + L"\\absent"));
}

// The subkeys of each root are read in the order the roots are given, and the absent middle root
// adds nothing, which leaves four value sets. collect_installed_apps strips the quotes and the
// ",0" or ",-101" icon index to find the target. It drops NoIcon (no icon) and Gone (no file). It
// keeps Player with an empty name, which comes first in the expected order.
TEST(UninstallKeys, ReadsEveryKeyInOrderAndFeedsTheInstalledList)
{
    TempDir dir;
    write_text(dir / "Editor" / "editor.exe", "");
    write_text(dir / "Player" / "player.exe", "");
    std::string editor = text_of(dir / "Editor" / "editor.exe");
    std::string player = text_of(dir / "Player" / "player.exe");
    TestKey first;
    TestKey second;
    first.set_text(L"Editor", L"DisplayName", L"Editor Suite");
    first.set_text(L"Editor", L"DisplayIcon", L"\"" + utf16_from_utf8(editor) + L"\",0");
    first.set_text(L"NoIcon", L"DisplayName", L"No Icon");
    second.set_text(L"Player", L"DisplayName", L"");
    second.set_text(L"Player", L"DisplayIcon", utf16_from_utf8(player) + L",-101");
    second.set_text(L"Gone", L"DisplayName", L"Gone");
    second.set_text(L"Gone", L"DisplayIcon", utf16_from_utf8(text_of(dir / "gone.exe")));

    UninstallKeys keys({{HKEY_CURRENT_USER, first.path()},
                        {HKEY_CURRENT_USER, first.path() + L"\\absent"},
                        {HKEY_CURRENT_USER, second.path()}});
    std::vector<UninstallValues> values = keys.read();
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].display_name, "Editor Suite");
    EXPECT_EQ(values[1].display_icon, std::nullopt); // NoIcon

    InstalledSources sources;
    sources.uninstall = &keys;
    std::vector<AppEntry> list = collect_installed_apps(sources);
    std::vector<AppEntry> expected = {
        {"", "player.exe", player},
        {"Editor Suite", "editor.exe", editor},
    };
    EXPECT_EQ(list, expected);
}

// Makes a shortcut through the shell's own link object.
void make_shortcut(const std::filesystem::path& shortcut, const std::filesystem::path& target)
{
    std::filesystem::create_directories(shortcut.parent_path());
    IShellLinkW* link = nullptr;
    ASSERT_TRUE(SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                           reinterpret_cast<void**>(&link))));
    link->SetPath(wide_of(target).c_str());
    IPersistFile* file = nullptr;
    ASSERT_TRUE(SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))));
    EXPECT_TRUE(SUCCEEDED(file->Save(wide_of(shortcut).c_str(), TRUE)));
    file->Release();
    link->Release();
}

TEST(ShellLinks, ShortcutsResolveAndJoinTheInstalledList)
{
    // COM is released as soon as the shortcuts are written, and only if this call succeeded. The
    // resolver and the installed-list collection below therefore run without the test's
    // initialisation.
    HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    TempDir dir;
    std::filesystem::path programs = dir / "Programs";
    write_text(dir / "apps" / "Writer.exe", "");
    write_text(dir / "apps" / "deep.exe", "");
    write_text(dir / "apps" / "too-deep.exe", "");
    write_text(dir / "apps" / "unins000.exe", "");
    make_shortcut(programs / "Writer Pro.lnk", dir / "apps" / "Writer.exe");
    make_shortcut(programs / "a" / "b" / "c" / "d" / "Deep.LNK", dir / "apps" / "deep.exe");
    make_shortcut(programs / "a" / "b" / "c" / "d" / "e" / "Too Deep.lnk", dir / "apps" / "too-deep.exe");
    make_shortcut(programs / "Writer" / "Uninstall Writer.lnk", dir / "apps" / "unins000.exe");
    write_text(programs / "broken.lnk", "not a link");
    if (SUCCEEDED(com))
        CoUninitialize();

    std::vector<std::string> found;
    // The search starts at depth 0 and matches the extension without case, so "Deep.LNK" counts.
    // The walk finds Writer Pro, Deep four folders down, the uninstaller link and the broken file.
    collect_shortcuts(programs, found, 0, "lnk");
    EXPECT_EQ(found.size(), 4u); // the broken one too; the one five levels down not

    ShellLinkResolver resolver;
    std::vector<ResolvedShortcut> resolved = resolver.resolve(found);
    std::map<std::string, std::string> targets;
    for (const auto& shortcut : resolved)
        targets[std::string(file_name_of(shortcut.shortcut))] = lower(shortcut.target);
    // Targets are lower-cased, because the shell may report a path's case differently from how it
    // was written.
    EXPECT_EQ(targets.size(), 3u); // the broken file resolves to nothing
    EXPECT_EQ(targets["Writer Pro.lnk"], lower(text_of(dir / "apps" / "Writer.exe")));

    InstalledSources sources;
    sources.shortcut_roots = {programs};
    sources.shortcuts = &resolver;
    // The uninstaller shortcut is dropped, and entries are named after the shortcut file without
    // its extension, listed here as Deep before Writer Pro.
    std::vector<AppEntry> list = collect_installed_apps(sources);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Deep");
    EXPECT_EQ(list[1].name, "Writer Pro");
    EXPECT_EQ(lower(list[1].exe), "writer.exe");
}

TEST(StartMenuFolders, FromTheEnvironmentInOrder)
{
    // Both folders come from the environment; only the first one's ending is checked.
    std::vector<std::filesystem::path> folders = start_menu_program_folders();
    ASSERT_EQ(folders.size(), 2u);
    std::string all = lower(text_of(folders[0]));
    EXPECT_TRUE(all.ends_with("microsoft\\windows\\start menu\\programs")) << all;
}

constexpr std::string_view kManifestHead = R"(<?xml version="1.0" encoding="utf-8"?>
<Package xmlns="http://schemas.microsoft.com/appx/manifest/foundation/windows10"
         xmlns:uap="http://schemas.microsoft.com/appx/manifest/uap/windows10">
  <Identity Name="Contoso.Writer" Publisher="CN=Contoso" Version="1.0.0.0"/>
)";

struct AppRow {
    std::string executable;
    std::string display_name;
    bool hidden;
    bool operator==(const AppRow&) const = default;
};

// The same reader as on the other builds, checked against this build's parser. It also shows that
// non-ASCII UTF-8 in attribute values comes back byte for byte.
TEST(ManifestReader, TheSystemReaderGivesTheEvents)
{
    struct Case {
        std::string name;
        std::string text;
        std::string identity;
        bool framework;
        std::vector<AppRow> apps;
    };
    const std::string head(kManifestHead);
    // clang-format off
    const Case cases[] = {
        {"applications, hidden in any case, missing names",
         head + R"(<Applications>
  <Application Executable="Writer/writer.exe"><uap:VisualElements DisplayName="Writer" AppListEntry="default"/></Application>
  <Application Executable="helper.exe"><uap:VisualElements DisplayName="Helper" AppListEntry="NONE"/></Application>
  <Application Id="NoExe"><uap:VisualElements DisplayName="Nothing"/></Application>
</Applications></Package>)",
         "Contoso.Writer", false,
         {{"Writer/writer.exe", "Writer", false}, {"helper.exe", "Helper", true}, {"", "Nothing", false}}},
        {"framework text with white space and capitals",
         head + "<Properties><Framework>\n  TRUE \n</Framework></Properties></Package>", "Contoso.Writer", true, {}},
        {"framework false", head + "<Properties><Framework>false</Framework></Properties></Package>",
         "Contoso.Writer", false, {}},
        {"byte-order marks skipped", "\xEF\xBB\xBF" + head + "</Package>", "Contoso.Writer", false, {}},
        {"malformed keeps what came before",
         head + R"(<Applications>
  <Application Executable="first.exe"><uap:VisualElements DisplayName="First"/></Application>
  <Application Executable="second.exe"><uap:VisualElements DisplayName="Second"/></Wrong>
  <Application Executable="third.exe"><uap:VisualElements DisplayName="Third"/></Application>
</Applications></Package>)",
         "Contoso.Writer", false, {{"first.exe", "First", false}, {"second.exe", "Second", false}}},
        {"entities decoded", head + R"(<Applications><Application Executable="a&amp;b.exe">
  <uap:VisualElements DisplayName="Q&amp;A &lt;1&gt;"/></Application></Applications></Package>)",
         "Contoso.Writer", false, {{"a&b.exe", "Q&A <1>", false}}},
        {"non-ASCII names", head + "<Applications><Application Executable=\"\xC3\xA7.exe\">"
                                   "<uap:VisualElements DisplayName=\"\xC3\x87izer\"/></Application></Applications></Package>",
         "Contoso.Writer", false, {{"\xC3\xA7.exe", "\xC3\x87izer", false}}},
        {"not xml", "hello", "", false, {}},
        {"empty", "", "", false, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        Manifest manifest = read_manifest(c.text);
        std::vector<AppRow> rows;
        for (const auto& app : manifest.applications)
            rows.push_back({app.executable, app.display_name, app.hidden});
        EXPECT_EQ(manifest.identity_name, c.identity) << c.name;
        EXPECT_EQ(manifest.framework, c.framework) << c.name;
        EXPECT_EQ(rows, c.apps) << c.name;
    }
}

// Only Writer comes back. NoRoot has no root value, Missing has no folder, and Broken's manifest
// is not valid UTF-8. Runtime, a framework package with no applications, is not returned either.
TEST(PackageRepository, PackagesWithReadableManifests)
{
    TempDir dir;
    const std::string head(kManifestHead);
    write_text(dir / "Writer" / "AppxManifest.xml", head + R"(<Applications>
  <Application Executable="bin/writer.exe"><uap:VisualElements DisplayName="ms-resource:AppName"/></Application>
</Applications></Package>)");
    write_text(dir / "Runtime" / "AppxManifest.xml",
               head + "<Properties><Framework>true</Framework></Properties></Package>");
    write_text(dir / "Broken" / "AppxManifest.xml", "\xFF\xFE not utf-8");
    TestKey key;
    key.set_text(L"Contoso.Writer_1.0_x64__abc", L"PackageRootFolder", wide_of(dir / "Writer"));
    key.set_text(L"Contoso.Writer_1.0_x64__abc", L"DisplayName", L"Contoso Writer");
    key.set_text(L"Contoso.Runtime_1.0_x64__abc", L"PackageRootFolder", wide_of(dir / "Runtime"));
    key.set_text(L"Contoso.Broken_1.0_x64__abc", L"PackageRootFolder", wide_of(dir / "Broken"));
    key.set_text(L"Contoso.Missing_1.0_x64__abc", L"PackageRootFolder", wide_of(dir / "Missing"));
    key.set_text(L"Contoso.NoRoot_1.0_x64__abc", L"DisplayName", L"No Root");

    // The key path's subkeys stand for the packages, each named by its full name.
    PackageRepository repository(HKEY_CURRENT_USER, key.path());
    std::vector<Package> packages = repository.packages();
    ASSERT_EQ(packages.size(), 1u);
    EXPECT_EQ(packages[0].full_name, "Contoso.Writer_1.0_x64__abc");
    EXPECT_EQ(packages[0].display_name, "Contoso Writer");

    // The reference resolves nowhere here, so the identity's last part names
    // the app; the executable's forward slash becomes a backslash.
    ShellIndirectStrings strings;
    SeenSet seen;
    std::vector<AppEntry> list;
    collect_store_apps(seen, list, repository, &strings);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].name, "Writer");
    EXPECT_EQ(list[0].exe, "writer.exe");
    EXPECT_EQ(list[0].path, text_of(dir / "Writer") + "\\bin\\writer.exe");
    // A missing repository key yields an empty list, not an error.
    EXPECT_TRUE(PackageRepository(HKEY_CURRENT_USER, key.path() + L"\\absent").packages().empty());
}

// Path of the running test executable; the buffer is zero-filled so a failed call yields an empty
// string.
std::string own_executable()
{
    wchar_t buffer[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    return utf8_from_utf16(buffer);
}

TEST(ShellIndirectStrings, LoadsAModulesStringAndFailsOnNonsense)
{
    ShellIndirectStrings strings;
    // "@path,-101" asks for string resource 101 of the test executable; "Known Writer" is the text
    // that resource is expected to hold.
    EXPECT_EQ(strings.load("@" + own_executable() + ",-101"), "Known Writer");
    EXPECT_EQ(strings.load("@{Nobody.Package_1.0_x64__abc?ms-resource:Nothing}"), std::nullopt);
}

// The pixels of a PNG this program's encoder wrote: its image data sits in
// stored deflate blocks, one filter byte before each row.
std::vector<std::uint8_t> png_pixels(const std::string& png, int& width, int& height)
{
    // Reads a big-endian 32-bit value, as PNG stores lengths, width and height.
    auto u32 = [&](std::size_t at) {
        return std::uint32_t(std::uint8_t(png[at])) << 24 | std::uint32_t(std::uint8_t(png[at + 1])) << 16
            | std::uint32_t(std::uint8_t(png[at + 2])) << 8 | std::uint32_t(std::uint8_t(png[at + 3]));
    };
    std::string data;
    // Walks the chunks after the 8-byte signature. Each chunk is a 4-byte length, a 4-byte type,
    // the data and a 4-byte CRC, so the next chunk starts 12 + length bytes on. The IDAT data is
    // concatenated.
    for (std::size_t at = 8; at + 8 <= png.size();) {
        std::uint32_t length = u32(at);
        std::string type = png.substr(at + 4, 4);
        if (type == "IHDR") {
            width = static_cast<int>(u32(at + 8));
            height = static_cast<int>(u32(at + 12));
        } else if (type == "IDAT") {
            data += png.substr(at + 8, length);
        }
        at += 12 + length;
    }
    std::string raw;
    // Skips the 2-byte zlib header, then reads stored blocks. Each block has a header byte whose
    // bit 0 marks the last block, then a little-endian length and its 2-byte complement, 5 bytes
    // in all.
    for (std::size_t at = 2; at + 5 <= data.size();) {
        bool last = data[at] & 1;
        std::size_t length = std::uint8_t(data[at + 1]) | std::uint8_t(data[at + 2]) << 8;
        raw += data.substr(at + 5, length);
        at += 5 + length;
        if (last)
            break;
    }
    std::vector<std::uint8_t> pixels;
    // Each row is a filter byte followed by width * 4 bytes: 13 bytes for width 3. The filter byte
    // is skipped and the rest is taken as is.
    std::size_t row = static_cast<std::size_t>(width) * 4 + 1;
    for (int y = 0; y < height; ++y)
        pixels.insert(pixels.end(), raw.begin() + y * row + 1, raw.begin() + (y + 1) * row);
    return pixels;
}

std::string base64_decode(std::string_view text)
{
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=')
            break;
        // Each character adds 6 bits, and a byte is emitted whenever at least 8 are pending; older
        // bits simply shift out of the 32-bit accumulator.
        bits = bits << 6 | static_cast<std::uint32_t>(alphabet.find(c));
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

TEST(PngEncoder, WritesAReadableImage)
{
    // The buffer is 24 bytes for 3 x 2 pixels, and its values i * 7 reach 161, so none wrap.
    Pixels rgba(3 * 2 * 4);
    for (std::size_t i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<std::uint8_t>(i * 7);
    std::optional<std::string> png = encode_png_rgba(rgba, 3, 2);
    ASSERT_TRUE(png);
    EXPECT_EQ(png->substr(0, 8), std::string("\x89PNG\r\n\x1A\n", 8));
    int w = 0;
    int h = 0;
    EXPECT_EQ(png_pixels(*png, w, h), rgba);
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // A 4 x 2 image needs 32 bytes but the buffer holds 24, so encoding refuses.
    EXPECT_FALSE(encode_png_rgba(rgba, 4, 2)); // the buffer doesn't fit
}

// Every Windows maps ".exe" to "exefile", whose icon is the file's own; a
// bare wine prefix lacks the mapping, so the test lends it for its time.
class ExeFileClass {
public:
    ExeFileClass()
    {
        HKEY key = nullptr;
        // When the machine already has a ".exe" class, nothing is written and the destructor
        // removes nothing.
        if (RegOpenKeyExW(HKEY_CLASSES_ROOT, L".exe", 0, KEY_READ, &key) == ERROR_SUCCESS) {
            RegCloseKey(key);
            return;
        }
        const wchar_t value[] = L"exefile";
        if (RegSetKeyValueW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.exe", nullptr, REG_SZ, value, sizeof value)
            == ERROR_SUCCESS)
            lent_ = true;
    }
    ~ExeFileClass()
    {
        if (lent_)
            RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Classes\\.exe");
    }

private:
    // Set only when this object wrote the key, so it never deletes a mapping it did not create.
    bool lent_ = false;
};

TEST(ShellIcons, TheProgramsOwnIconComesBackAsPng)
{
    ExeFileClass exe_class;
    std::string self = own_executable();
    TempDir dir;
    // The program itself appears twice, next to a missing file and a path containing a tab.
    // Results are keyed by path, so the duplicate collapses and the failures leave no entry.
    std::vector<std::string> paths = {self, text_of(dir / "missing.exe"), "C:\\bad\tpath.exe", self};
    int pauses = 0;
    ShellIconSource source;
    auto icons = extract_app_icons(paths, source, [&](std::chrono::milliseconds) { ++pauses; });
    // The pause callback is never called for this input.
    EXPECT_EQ(pauses, 0);
    ASSERT_EQ(icons.size(), 1u);
    const std::string& text = icons.at(self);
    // The PNG comes back as base64 text; its first 16 characters are printed on failure.
    EXPECT_TRUE(text.starts_with("iVBORw0KGgo")) << text.substr(0, 16);
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> pixels = png_pixels(base64_decode(text), w, h);
    ASSERT_EQ(w, 32);
    ASSERT_EQ(h, 32);
    auto at = [&](int x, int y) {
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * 32 + x) * 4];
        return std::vector<int>{p[0], p[1], p[2], p[3]};
    };
    // Pixels are read as red, green, blue, alpha. The expected colours, and the partial alpha in
    // the lower half, are those of the test program's own icon resource after scaling to 32 x 32.
    EXPECT_EQ(at(0, 0), (std::vector<int>{0, 255, 0, 255})); // the green corner, top left
    EXPECT_EQ(at(5, 3), (std::vector<int>{255, 0, 0, 255})); // red, opaque
    EXPECT_EQ(at(31, 15), (std::vector<int>{255, 0, 0, 255}));
    EXPECT_GT(at(5, 20)[3], 0); // the lower half keeps its own alpha
    EXPECT_LT(at(5, 20)[3], 255);
}

} // namespace
} // namespace vx
