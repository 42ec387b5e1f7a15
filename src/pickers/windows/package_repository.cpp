/*
 * Lists the current user's packaged apps from the registry and looks up resource-reference strings
 * through the shell. packages() opens the repository key and visits each sub-key by name. For each
 * it reads PackageRootFolder, loads AppxManifest.xml from that folder as UTF-8 and parses it with
 * read_manifest, then drops framework packages. ShellIndirectStrings enters a COM apartment in its
 * constructor and leaves it in its destructor only if entry succeeded, so load() calls made in
 * between run inside that apartment.
 */
#include "pickers/windows/package_repository.h"

#include <objbase.h>
#include <shlwapi.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/windows/registry.h"
#include "platform/windows/win_text.h"
#include "util/unicode.h"

namespace vx {

namespace {

// Size of the SHLoadIndirectString output buffer in UTF-16 units; the same count goes to the call
// and to the conversion.
constexpr std::size_t kIndirectUnits = 256;

std::optional<std::string> read_utf8_file(const std::string& path)
{
    // The bytes are rebuilt as a char8_t string so the path reads them as UTF-8, not in the ANSI
    // code page.
    std::ifstream in(std::filesystem::path(std::u8string(path.begin(), path.end())), std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A stream error and bytes that are not valid UTF-8 both give none, so the manifest parser
    // only ever sees valid UTF-8.
    if (in.bad() || !is_valid_utf8(text))
        return std::nullopt;
    return text;
}

} // namespace

PackageRepository PackageRepository::for_current_user()
{
    return PackageRepository(HKEY_CURRENT_USER,
                             L"Software\\Classes\\Local Settings\\Software\\Microsoft\\Windows\\"
                             L"CurrentVersion\\AppModel\\Repository\\Packages");
}

std::vector<Package> PackageRepository::packages()
{
    std::vector<Package> list;
    std::optional<RegistryKey> repository = RegistryKey::open(root_, path_);
    if (!repository)
        return list;
    for (const auto& name : repository->subkey_names()) {
        std::optional<RegistryKey> key = RegistryKey::open(repository->get(), name);
        if (!key)
            continue;
        std::optional<std::string> root = key->text(L"PackageRootFolder");
        if (!root)
            continue;
        std::string manifest_path = *root;
        // A separator is added only when the folder doesn't already end in one: "C:\Apps\Foo"
        // gives "C:\Apps\Foo\AppxManifest.xml", and an empty folder gives the bare file name.
        if (!manifest_path.empty() && manifest_path.back() != '\\' && manifest_path.back() != '/')
            manifest_path += '\\';
        manifest_path += "AppxManifest.xml";
        std::optional<std::string> text = read_utf8_file(manifest_path);
        if (!text)
            continue;
        Package package;
        package.full_name = utf8_from_utf16(name);
        package.root_folder = *root;
        package.manifest = read_manifest(*text);
        // The framework flag comes from the parsed manifest, so this check can only follow
        // parsing.
        if (package.manifest.framework)
            continue;
        package.display_name = key->text(L"DisplayName").value_or("");
        list.push_back(std::move(package));
    }
    return list;
}

// The result is kept so the destructor undoes only an initialisation that succeeded.
ShellIndirectStrings::ShellIndirectStrings() : com_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) { }

ShellIndirectStrings::~ShellIndirectStrings()
{
    if (SUCCEEDED(com_))
        CoUninitialize();
}

std::optional<std::string> ShellIndirectStrings::load(const std::string& indirect)
{
    std::wstring source = utf16_from_utf8(indirect);
    wchar_t buffer[kIndirectUnits] = {};
    if (FAILED(SHLoadIndirectString(source.c_str(), buffer, kIndirectUnits, nullptr)))
        return std::nullopt;
    return utf8_from_utf16_buffer(buffer, kIndirectUnits);
}

} // namespace vx
