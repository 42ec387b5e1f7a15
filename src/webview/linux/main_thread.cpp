/*
 * Runs tasks on GLib's default main context and tells whether the caller is on the thread recorded
 * by mark_main_thread. on_main_thread is false on every thread until mark_main_thread has run.
 */
#include "webview/main_thread.h"

#include <atomic>
#include <thread>

#include <glib.h>

#include "webview/exception_filter.h"

namespace vx {

namespace {

std::atomic<std::thread::id> main_thread_id{};

gboolean run_task(gpointer data)
{
    run_filtered("main-loop task", *static_cast<MainTask*>(data));
    return G_SOURCE_REMOVE;
}

void free_task(gpointer data)
{
    delete static_cast<MainTask*>(data);
}

} // namespace

void post_to_main(MainTask task)
{
    auto* heap = new MainTask(std::move(task));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_HIGH_IDLE);
    // free_task deletes the heap task when the one-shot source is destroyed.
    g_source_set_callback(source, run_task, heap, free_task);
    g_source_attach(source, g_main_context_default());
    // The context keeps its own reference to the attached source, so dropping ours here does not
    // cancel the task.
    g_source_unref(source);
}

bool on_main_thread()
{
    return main_thread_id.load() == std::this_thread::get_id();
}

void mark_main_thread()
{
    main_thread_id.store(std::this_thread::get_id());
}

} // namespace vx
