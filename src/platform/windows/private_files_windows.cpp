/*
 * Creates, reads and replaces files on Windows, with care over who can see them and what kind of
 * file is touched. write_private_temp_file puts a file in a fresh folder of its own. Both are
 * created with a descriptor that gives this user full access and administrators read access, and
 * remove_private_temp_file deletes the pair. read_regular_file and read_file_state read only
 * regular files up to a size limit. replace_file_content writes next to the target under a marked
 * temporary name and swaps it in, or falls back to writing in place. lock_for_update serialises
 * writers through a lock file, and remove_stale_replacements deletes leftover temporary names.
 */
#include "platform/private_files.h"

#include <windows.h>

#include <sddl.h>

#include <algorithm>
#include <cstdint>
#include <cwctype>
#include <vector>

#include "platform/windows/error_text.h"
#include "platform/windows/file_handle.h"
#include "platform/windows/win_text.h"
#include "util/uuid.h"

namespace vx {

namespace {

using win::FileHandle;

// A random part for a new file name.
std::wstring unique_part()
{
    // Sixteen hex characters of a random UUID, or the tick count when no UUID can be made. The
    // process id goes in front of either.
    auto id = uuid_v4_hex();
    std::string text = id ? id->substr(0, 16) : std::to_string(GetTickCount64());
    return utf16_from_utf8(std::to_string(GetCurrentProcessId()) + "-" + text);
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
    // This first call only asks for the size. Its result is ignored, and size stays 0 when the
    // token can't be read.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> buffer(size);
    wchar_t* sid_text = nullptr;
    // The size > 0 check keeps the second call from running with an empty buffer.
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
    // GetTempPathW returns the length without the NUL, or the size it needs when the buffer is too
    // small. A result over MAX_PATH therefore means truncation, and the empty path returned tells
    // the caller it failed.
    DWORD length = GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length > MAX_PATH)
        return {};
    return std::filesystem::path(std::wstring(buffer, length));
}

} // namespace

std::expected<std::filesystem::path, std::string> write_private_temp_file(std::string_view name, std::string_view bytes,
                                                                          const std::filesystem::path& parent)
{
    // Refuses any name that could leave the new folder: separators, a drive colon, or the dot
    // names. For example, "..\\x" and "c:x" are both refused.
    if (name.empty() || name.find_first_of("/\\:") != std::string_view::npos || name == "." || name == "..")
        return std::unexpected("not a file name: " + std::string(name));
    // An empty parent means the user's temporary folder.
    std::filesystem::path base = parent.empty() ? temp_folder() : parent;
    if (base.empty())
        return std::unexpected(win::last_error_text("finding the temporary folder"));
    PSECURITY_DESCRIPTOR descriptor = user_only_descriptor();
    if (!descriptor)
        return std::unexpected(win::last_error_text("making a private file's permissions"));
    // FALSE keeps the handles made with these attributes from being inherited.
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), descriptor, FALSE};
    // The folder and the file are new: never an existing one, nor one a link points to.
    std::filesystem::path folder = base / (L"vornelix-" + unique_part());
    // CreateDirectoryW fails when the name already exists. From here on, the descriptor is freed
    // on every way out.
    if (!CreateDirectoryW(folder.c_str(), &security)) {
        DWORD error = GetLastError();
        LocalFree(descriptor);
        return std::unexpected(win::error_text("creating " + utf8_from_utf16(folder.native()), error));
    }
    std::filesystem::path path = folder / utf16_from_utf8(name);
    FileHandle file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, &security, CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr));
    // The error is read before LocalFree, which can change the last error.
    DWORD create_error = GetLastError();
    LocalFree(descriptor);
    if (!file) {
        // Only the empty folder exists at this point, so removing it is enough.
        RemoveDirectoryW(folder.c_str());
        return std::unexpected(win::error_text("creating " + utf8_from_utf16(path.native()), create_error));
    }
    if (!win::write_all(file.value, bytes) || !FlushFileBuffers(file.value)) {
        // The error text is taken before closing and deleting, since both change the last error.
        std::string error = win::last_error_text("writing " + utf8_from_utf16(path.native()));
        file.close();
        remove_private_temp_file(path);
        return std::unexpected(error);
    }
    return path;
}

void remove_private_temp_file(const std::filesystem::path& file)
{
    // The folder can only be removed once it is empty, so the file goes first. Both calls fail
    // quietly, for example when the file is already gone.
    DeleteFileW(file.c_str());
    RemoveDirectoryW(file.parent_path().c_str());
}

std::optional<std::string> read_regular_file(const std::filesystem::path& path, std::size_t max_bytes)
{
    // The link itself is opened, never what it points to, and refused below.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    // Refuses directories, devices, reparse points and any file larger than max_bytes. The size is
    // the 64-bit join of the two halves.
    if (!win::is_regular_file(file.value, info) || (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0
        || ((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) > max_bytes)
        return std::nullopt;
    std::string text;
    // Anything short of a whole read gives no text.
    if (win::read_all(file.value, text, max_bytes) != win::ReadEnd::whole)
        return std::nullopt;
    return text;
}

FileRead read_file_state(const std::filesystem::path& path)
{
    FileRead result;
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        // Only a missing file or folder counts as missing. A sharing violation or refused access
        // counts as unreadable.
        result.state = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ReadState::missing
                                                                                      : ReadState::unreadable;
        return result;
    }
    // Only a regular file of a sane size is read: a pipe could hold the
    // reader for ever, a device or a huge file fill its memory.
    BY_HANDLE_FILE_INFORMATION info{};
    const bool regular = win::is_regular_file(file.value, info)
        && ((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow)
            <= static_cast<unsigned long long>(kMaxSystemFileBytes);
    result.state = regular
            && win::read_all(file.value, result.text, static_cast<std::size_t>(kMaxSystemFileBytes))
                == win::ReadEnd::whole
        ? ReadState::ok
        : ReadState::unreadable;
    // The text is dropped on failure, so a partial read never reaches the caller.
    if (result.state != ReadState::ok)
        result.text.clear();
    return result;
}

namespace {

std::expected<void, std::string> write_in_place(const std::filesystem::path& path, std::string_view text)
{
    // OPEN_EXISTING means this never creates the file.
    FileHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return std::unexpected(win::last_error_text("opening " + utf8_from_utf16(path.native())));
    // SetEndOfFile cuts off old content past the new text. For example, a 100-byte file written
    // with 40 bytes keeps only those 40.
    if (!win::write_all(file.value, text) || !SetEndOfFile(file.value) || !FlushFileBuffers(file.value))
        return std::unexpected(win::last_error_text("writing " + utf8_from_utf16(path.native())));
    return {};
}

} // namespace

namespace {

constexpr std::wstring_view kReplacementMark = L".vornelix-";

// Whether `name` is one of replace_file_content's temporary names for a
// file named `file`: the mark, a process id, a dash and 16 hex digits.
bool is_replacement_of(std::wstring_view name, std::wstring_view file)
{
    // For a file "hosts", the name "hosts.vornelix-1234-0123456789abcdef" matches. A name with an
    // empty id or with 15 hex digits does not.
    std::wstring prefix = std::wstring(file) + std::wstring(kReplacementMark);
    if (!name.starts_with(prefix))
        return false;
    std::wstring_view rest = name.substr(prefix.size());
    std::size_t dash = rest.find(L'-');
    // dash == 0 rejects an empty process id. The size check wants exactly 16 characters after the
    // first dash.
    if (dash == 0 || dash == std::wstring_view::npos || rest.size() - dash - 1 != 16)
        return false;
    auto digits = rest.substr(0, dash);
    auto hex = rest.substr(dash + 1);
    return std::all_of(digits.begin(), digits.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })
        && std::all_of(hex.begin(), hex.end(), [](wchar_t c) { return std::iswxdigit(c) != 0; });
}

} // namespace

UpdateLock::~UpdateLock()
{
    // -1 stands for no handle; any other value is a HANDLE stored as an integer.
    if (handle_ != -1)
        CloseHandle(reinterpret_cast<HANDLE>(handle_)); // closing releases the lock
}

// The lock is a byte range of a lock file beside the shared file, in a folder
// only administrators can write for the hosts file; it is never removed, so
// every writer locks the same file.
std::expected<UpdateLock, std::string> lock_for_update(const std::filesystem::path& path)
{
    // For example, "C:\\x\\hosts" locks through "C:\\x\\hosts.vornelix-lock".
    std::filesystem::path lock_path = path.parent_path() / (path.filename().native() + L".vornelix-lock");
    HANDLE file = CreateFileW(lock_path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::unexpected(win::last_error_text("opening " + utf8_from_utf16(lock_path.native())));
    OVERLAPPED whole{};
    // Without LOCKFILE_FAIL_IMMEDIATELY this waits until the current holder closes its handle. The
    // range starts at offset 0 and is MAXDWORD:MAXDWORD long, so it covers the whole file however
    // large it grows.
    if (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole)) {
        std::string error = win::last_error_text("locking " + utf8_from_utf16(lock_path.native()));
        CloseHandle(file);
        return std::unexpected(error);
    }
    // The handle now belongs to the UpdateLock, whose destructor closes it.
    return UpdateLock(reinterpret_cast<std::intptr_t>(file));
}

void remove_stale_replacements(const std::filesystem::path& path)
{
    std::wstring file = path.filename().native();
    std::error_code ec;
    std::filesystem::directory_iterator it(path.parent_path(), ec);
    // Any listing error ends the walk quietly, and nothing is reported.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (!is_replacement_of(it->path().filename().native(), file))
            continue;
        std::error_code kind_error;
        // Only regular files that aren't links are deleted. A marked name that is a folder or a
        // link stays.
        if (it->is_regular_file(kind_error) && !it->is_symlink(kind_error))
            DeleteFileW(it->path().c_str());
    }
}

std::expected<void, std::string> replace_file_content(const std::filesystem::path& path, std::string_view text)
{
    std::wstring name = path.filename().native();
    std::filesystem::path temp = path.parent_path() / (name + std::wstring(kReplacementMark) + unique_part());
    // Whether the target exists picks between ReplaceFileW and a plain move below.
    bool existed = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
    // CREATE_NEW with no sharing: the temporary file is always new, and no one else can open it
    // while it is written.
    FileHandle file(CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) {
        DWORD error = GetLastError();
        // A folder that takes no new file: the file itself may still be writable.
        if (existed && error == ERROR_ACCESS_DENIED)
            return write_in_place(path, text);
        return std::unexpected(win::error_text("creating " + utf8_from_utf16(temp.native()), error));
    }
    bool ok = win::write_all(file.value, text) && FlushFileBuffers(file.value);
    // The error text is taken before close, which can change the last error.
    std::string error = ok ? std::string() : win::last_error_text("writing " + utf8_from_utf16(temp.native()));
    file.close();
    if (ok) {
        // ReplaceFileW keeps the old file's permissions and attributes.
        ok = existed
            ? ReplaceFileW(path.c_str(), temp.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr)
            : MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_WRITE_THROUGH);
        if (!ok)
            error = win::last_error_text("replacing " + utf8_from_utf16(path.native()));
    }
    if (!ok) {
        // On any failure the temporary file is deleted here. remove_stale_replacements deletes any
        // that are left over.
        DeleteFileW(temp.c_str());
        return std::unexpected(error);
    }
    return {};
}

} // namespace vx
