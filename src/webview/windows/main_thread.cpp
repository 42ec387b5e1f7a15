// The main thread's queue on Windows: a message-only window whose messages
// carry the tasks, run by the thread's message loop in the order posted.
#include "webview/main_thread.h"

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "webview/exception_filter.h"

namespace vx {

namespace {

constexpr UINT kRunTask = WM_APP + 1;

std::atomic<DWORD> main_thread_id{0};
std::atomic<HWND> task_window{nullptr};
std::mutex early_mutex;
std::vector<MainTask*> early_tasks; // posted before the window existed

LRESULT CALLBACK task_window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kRunTask) {
        std::unique_ptr<MainTask> task(reinterpret_cast<MainTask*>(lparam));
        run_filtered("main-loop task", *task);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

bool post(HWND window, MainTask* task)
{
    return PostMessageW(window, kRunTask, 0, reinterpret_cast<LPARAM>(task)) != FALSE;
}

} // namespace

void post_to_main(MainTask task)
{
    auto* heap = new MainTask(std::move(task));
    if (HWND window = task_window.load(); window && post(window, heap))
        return;
    std::lock_guard lock(early_mutex);
    if (HWND window = task_window.load(); window && post(window, heap))
        return;
    early_tasks.push_back(heap);
}

bool on_main_thread()
{
    return main_thread_id.load() == GetCurrentThreadId();
}

void mark_main_thread()
{
    main_thread_id.store(GetCurrentThreadId());
    if (task_window.load())
        return;
    WNDCLASSW type{};
    type.lpfnWndProc = task_window_proc;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"VornelixMainThread";
    RegisterClassW(&type);
    HWND window
        = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance, nullptr);
    std::lock_guard lock(early_mutex);
    task_window.store(window);
    for (MainTask* task : early_tasks) {
        if (!post(window, task))
            delete task;
    }
    early_tasks.clear();
}

} // namespace vx
