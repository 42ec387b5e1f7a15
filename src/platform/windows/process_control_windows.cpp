/*
 * Implements process control on Windows: this program's id and path, whether an id still runs a
 * given image, ending a process, starting a detached program, and whole-file locks. try_lock and
 * lock_held both open the file through open_lock_file and take the lock without waiting. A lock
 * taken by try_lock lasts as long as its HandleLock. make_process_control builds the object,
 * optionally with a path that replaces the real program path.
 */
#include "platform/process_control.h"

#include <windows.h>

#include "platform/windows/error_text.h"
#include "platform/windows/process_snapshot.h"
#include "platform/windows/win_spawn.h"
#include "util/unicode.h"

namespace vx {

namespace {

// How long an ended process may take to go.
constexpr DWORD kEndWaitMs = 500;

class HandleLock final : public FileLock {
public:
    explicit HandleLock(HANDLE file) : file_(file) { }
    ~HandleLock() override { CloseHandle(file_); } // closing releases the lock

private:
    HANDLE file_;
};

// The lock file, opened for locking and shared with every other opener;
// never inherited by a program we start.
HANDLE open_lock_file(const std::filesystem::path& file, DWORD disposition)
{
    // A null descriptor gives the default permissions, and FALSE stops inheritance.
    SECURITY_ATTRIBUTES security{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    return CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &security, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool lock_whole(HANDLE file)
{
    OVERLAPPED at{};
    // Fails at once instead of waiting when another handle holds any part of the range. The last
    // error is then ERROR_LOCK_VIOLATION.
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &at);
}

void unlock_whole(HANDLE file)
{
    OVERLAPPED at{};
    UnlockFileEx(file, 0, MAXDWORD, MAXDWORD, &at);
}

bool still_running(HANDLE process)
{
    // A zero timeout only polls. Only WAIT_TIMEOUT means still running, so a failed wait counts as
    // not running.
    return WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
}

class WindowsProcessControl final : public ProcessControl {
public:
    explicit WindowsProcessControl(std::optional<std::filesystem::path> exe_override)
        : exe_override_(std::move(exe_override))
    {
    }

    std::uint32_t current_pid() const override { return GetCurrentProcessId(); }

    std::expected<std::filesystem::path, std::string> current_exe() const override
    {
        if (exe_override_)
            return *exe_override_;
        // Starts at MAX_PATH characters and doubles each time. A length equal to the buffer size
        // means truncation. The sizes run 260, 520 and so on up to 33280, where a truncated result
        // gives up.
        std::wstring buffer(MAX_PATH, L'\0');
        for (;;) {
            DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
            if (length == 0)
                return std::unexpected(win::last_error_text("reading the program's path"));
            if (length < buffer.size()) {
                buffer.resize(length);
                return std::filesystem::path(buffer);
            }
            if (buffer.size() >= 32768)
                return std::unexpected(std::string("the program's path is too long"));
            buffer.resize(buffer.size() * 2);
        }
    }

    bool process_alive(std::uint32_t pid, std::string_view image_name) override
    {
        if (pid == 0)
            return false;
        auto entry = win::snapshot_process(pid);
        // The image name must match too, so an id now used by another program isn't reported as
        // alive. The comparison ignores ASCII case.
        return entry && ascii_iequals(sanitize_utf8(entry->image_name), image_name);
    }

    EndOutcome end_process(std::uint32_t pid) override
    {
        // Ending the idle id or this process itself is refused.
        if (pid == 0 || pid == GetCurrentProcessId())
            return EndOutcome::failed;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process)
            // No such id: the process is gone; anything else is refused rights.
            return GetLastError() == ERROR_INVALID_PARAMETER ? EndOutcome::gone : EndOutcome::failed;
        EndOutcome outcome;
        if (!still_running(process))
            outcome = EndOutcome::gone;
        else if (!TerminateProcess(process, 1))
            outcome = still_running(process) ? EndOutcome::failed : EndOutcome::gone;
        else
            // TerminateProcess only starts the end; the handle signals when it is done.
            outcome
                = WaitForSingleObject(process, kEndWaitMs) == WAIT_OBJECT_0 ? EndOutcome::ended : EndOutcome::failed;
        CloseHandle(process);
        return outcome;
    }

    std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                    const std::vector<std::string>& args) override
    {
        auto started = win::start(program, args, win::Detach::yes);
        if (!started)
            return std::unexpected(started.error());
        return {};
    }

    std::unique_ptr<FileLock> try_lock(const std::filesystem::path& file) override
    {
        // OPEN_ALWAYS creates the lock file when it is absent. A null result means the lock is
        // held elsewhere or the file can't be opened.
        HANDLE handle = open_lock_file(file, OPEN_ALWAYS);
        if (handle == INVALID_HANDLE_VALUE)
            return nullptr;
        if (!lock_whole(handle)) {
            CloseHandle(handle);
            return nullptr;
        }
        return std::make_unique<HandleLock>(handle);
    }

    std::optional<bool> lock_held(const std::filesystem::path& file) override
    {
        // OPEN_EXISTING means a check never creates the file, and a missing file or folder means
        // no one holds the lock.
        HANDLE handle = open_lock_file(file, OPEN_EXISTING);
        if (handle == INVALID_HANDLE_VALUE) {
            DWORD error = GetLastError();
            if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
                return false;
            return std::nullopt;
        }
        std::optional<bool> held;
        if (lock_whole(handle)) {
            // The probe took the lock itself, so it releases it at once.
            unlock_whole(handle);
            held = false;
        } else if (GetLastError() == ERROR_LOCK_VIOLATION) {
            held = true;
        }
        CloseHandle(handle);
        return held;
    }

private:
    std::optional<std::filesystem::path> exe_override_;
};

} // namespace

std::unique_ptr<ProcessControl> make_process_control(std::optional<std::filesystem::path> exe_override)
{
    return std::make_unique<WindowsProcessControl>(std::move(exe_override));
}

} // namespace vx
