#include "platform/private_files.h"

#include <windows.h>

#include <sddl.h>

#include <vector>

#include "platform/windows/wide_text.h"
#include "util/uuid.h"

namespace vx {

namespace {

struct Handle {
    HANDLE value = INVALID_HANDLE_VALUE;
    Handle() = default;
    explicit Handle(HANDLE h) : value(h) { }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle()
    {
        if (value != INVALID_HANDLE_VALUE)
            CloseHandle(value);
    }
    explicit operator bool() const { return value != INVALID_HANDLE_VALUE; }
};

bool write_all(HANDLE file, std::string_view text)
{
    while (!text.empty()) {
        DWORD chunk = text.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(text.size());
        DWORD written = 0;
        if (!WriteFile(file, text.data(), chunk, &written, nullptr) || written == 0)
            return false;
        text.remove_prefix(written);
    }
    return true;
}

bool read_all(HANDLE file, std::string& out)
{
    char buffer[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &got, nullptr))
            return false;
        if (got == 0)
            return true;
        out.append(buffer, got);
    }
}

// A random part for a new file name.
std::wstring unique_part()
{
    auto id = uuid_v4_hex();
    std::string text = id ? id->substr(0, 16) : std::to_string(GetTickCount64());
    return win::widen(std::to_string(GetCurrentProcessId()) + "-" + text);
}

// Full access for this user and reading for the administrators (the
// elevated copy that reads a request), nothing for anyone else; nothing
// inherited from the folder. Freed with LocalFree.
PSECURITY_DESCRIPTOR user_only_descriptor()
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token))
        return nullptr;
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* sid_text = nullptr;
    bool ok = size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)
        && ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid_text);
    CloseHandle(token);
    if (!ok)
        return nullptr;
    std::wstring sddl = L"D:P(A;;FA;;;" + std::wstring(sid_text) + L")(A;;FR;;;BA)";
    LocalFree(sid_text);
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor, nullptr))
        return nullptr;
    return descriptor;
}

std::filesystem::path temp_folder()
{
    wchar_t buffer[MAX_PATH + 1];
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, length));
}

} // namespace

std::expected<std::filesystem::path, std::string> write_private_temp_file(std::string_view prefix,
                                                                         std::string_view suffix,
                                                                         std::string_view text)
{
    std::filesystem::path folder = temp_folder();
    if (folder.empty())
        return std::unexpected(win::last_error_text("finding the temporary folder"));
    PSECURITY_DESCRIPTOR descriptor = user_only_descriptor();
    if (!descriptor)
        return std::unexpected(win::last_error_text("making a private file's permissions"));
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    std::filesystem::path path = folder / (win::widen(prefix) + unique_part() + win::widen(suffix));
    // CREATE_NEW: never an existing file, nor one a link points to.
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    DWORD create_error = GetLastError();
    LocalFree(descriptor);
    if (!file)
        return std::unexpected(win::error_text("creating " + win::narrow(path.native()), create_error));
    if (!write_all(file.value, text)) {
        std::string error = win::last_error_text("writing " + win::narrow(path.native()));
        CloseHandle(file.value);
        file.value = INVALID_HANDLE_VALUE;
        DeleteFileW(path.c_str());
        return std::unexpected(error);
    }
    return path;
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path)
{
    // The link itself is opened, never what it points to, and refused below.
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(file.value) != FILE_TYPE_DISK || !GetFileInformationByHandle(file.value, &info)
        || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0)
        return std::nullopt;
    std::string text;
    if (!read_all(file.value, text))
        return std::nullopt;
    return text;
}

FileRead read_file_state(const std::filesystem::path& path)
{
    FileRead result;
    Handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        result.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadState::missing
                                                                                        : ReadState::unreadable;
        return result;
    }
    result.state = read_all(file.value, result.text) ? ReadState::ok : ReadState::unreadable;
    if (result.state != ReadState::ok)
        result.text.clear();
    return result;
}

namespace {

std::expected<void, std::string> write_in_place(const std::filesystem::path& path, std::string_view text)
{
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr));
    if (!file)
        return std::unexpected(win::last_error_text("opening " + win::narrow(path.native())));
    if (!write_all(file.value, text) || !SetEndOfFile(file.value) || !FlushFileBuffers(file.value))
        return std::unexpected(win::last_error_text("writing " + win::narrow(path.native())));
    return {};
}

} // namespace

std::expected<void, std::string> replace_file_content(const std::filesystem::path& path, std::string_view text)
{
    std::wstring name = path.filename().native();
    std::filesystem::path temp = path.parent_path() / (name + L".vornelix-" + unique_part());
    bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    Handle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        // A folder that takes no new file: the file itself may still be writable.
        if (existed && error == ERROR_ACCESS_DENIED)
            return write_in_place(path, text);
        return std::unexpected(win::error_text("creating " + win::narrow(temp.native()), error));
    }
    bool ok = write_all(file.value, text) && FlushFileBuffers(file.value);
    std::string error = ok ? std::string() : win::last_error_text("writing " + win::narrow(temp.native()));
    CloseHandle(file.value);
    file.value = INVALID_HANDLE_VALUE;
    if (ok) {
        // ReplaceFileW keeps the old file's permissions and attributes.
        ok = existed ? ReplaceFileW(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
                     : MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!ok)
            error = win::last_error_text("replacing " + win::narrow(path.native()));
    }
    if (!ok) {
        DeleteFileW(temp.c_str());
        return std::unexpected(error);
    }
    return {};
}

} // namespace vx
