// The running programs from the system's process table, the same table
// the watcher reads.

#include "pickers/pickers.h"

#include <windows.h>

#include "pickers/app_entry.h"
#include "pickers/running_apps.h"
#include "platform/process_table.h"

namespace vx {

OrderedJson list_running_apps_json()
{
    try {
        auto table = make_process_table();
        return to_json(collect_running_apps(table->refresh(WithParents::no), GetCurrentProcessId(), is_in_windows_dir));
    } catch (...) {
        return OrderedJson::array();
    }
}

} // namespace vx
