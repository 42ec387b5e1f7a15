// The main thread's queue on Windows: the tasks wait in a queue of this
// process; a message-only window's message only wakes the thread's message
// loop, which then runs the oldest task. The message carries nothing, so a
// message that another process posts to the window runs no code of its
// choosing: at most it runs one of our own tasks a little early. Every
// waiting task has a wake on its way; one that could not be posted (a full
// message queue) is posted again at the next wake.
#include "webview/main_thread.h"

#include <windows.h>

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>

#include "webview/exception_filter.h"

namespace vx {

namespace {

constexpr UINT kWake = WM_APP + 1;

std::atomic<DWORD> main_thread_id{0};
std::mutex queue_mutex;
std::deque<MainTask> queue;         // guarded by queue_mutex
HWND task_window = nullptr;         // guarded by queue_mutex; none before mark_main_thread
std::size_t wakes_on_their_way = 0; // guarded by queue_mutex

// With queue_mutex held.
void wake_for_waiting_tasks()
{
    while (task_window && wakes_on_their_way < queue.size() && PostMessageW(task_window, kWake, 0, 0))
        ++wakes_on_their_way;
}

std::optional<MainTask> next_task()
{
    std::lock_guard lock(queue_mutex);
    // A wake another process posted counts as ours: the one it stands for
    // is then posted again below.
    if (wakes_on_their_way > 0)
        --wakes_on_their_way;
    if (queue.empty())
        return std::nullopt;
    MainTask task = std::move(queue.front());
    queue.pop_front();
    wake_for_waiting_tasks();
    return task;
}

LRESULT CALLBACK task_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kWake) {
        // One task a wake, so that the loop sees its other messages between
        // tasks as it would between posted messages.
        if (std::optional<MainTask> task = next_task())
            run_filtered("main-loop task", *task);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace

void post_to_main(MainTask task)
{
    std::lock_guard lock(queue_mutex);
    queue.push_back(std::move(task));
    wake_for_waiting_tasks();
}

bool on_main_thread()
{
    return main_thread_id.load() == GetCurrentThreadId();
}

void mark_main_thread()
{
    main_thread_id.store(GetCurrentThreadId());
    std::lock_guard lock(queue_mutex);
    if (task_window)
        return;
    WNDCLASSW type{};
    type.lpfnWndProc = task_window_proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VornelixMainThread";
    RegisterClassW(&type);
    task_window
        = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    // Tasks posted before the window existed.
    wake_for_waiting_tasks();
}

} // namespace vx
