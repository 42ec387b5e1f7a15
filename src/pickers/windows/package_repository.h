#pragma once
// Packaged apps registered for the user: the package repository's keys
// give each package's folder and display name, its AppxManifest.xml the
// applications; names given as resource references are looked up through
// the shell's indirect strings.

#include <windows.h>

#include <string>

#include "pickers/store_apps.h"

namespace vx {

class PackageRepository final : public PackageSource {
public:
    PackageRepository(HKEY root, std::wstring path) : root_(root), path_(std::move(path)) { }
    // The current user's repository.
    static PackageRepository for_current_user();
    // Packages whose folder and readable UTF-8 manifest were found, in the
    // repository's index order.
    std::vector<Package> packages() override;
    char separator() const override { return '\\'; }

private:
    HKEY root_;
    std::wstring path_;
};

// SHLoadIndirectString with a 256-unit buffer. Holds a single-threaded COM
// apartment on the calling thread for its lifetime, as the lookups need.
class ShellIndirectStrings final : public IndirectStringResolver {
public:
    ShellIndirectStrings();
    ~ShellIndirectStrings() override;
    ShellIndirectStrings(const ShellIndirectStrings&) = delete;
    ShellIndirectStrings& operator=(const ShellIndirectStrings&) = delete;
    std::optional<std::string> load(const std::string& indirect) override;

private:
    HRESULT com_;
};

} // namespace vx
