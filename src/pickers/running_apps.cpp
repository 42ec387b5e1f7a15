#include "pickers/running_apps.h"

#include "platform/executable_name.h"
#include "util/unicode.h"

namespace vx {

std::vector<AppEntry> collect_running_apps(std::span<const ProcessEntry> processes, std::uint32_t own_pid,
                                           const SystemProgramTest& is_system)
{
    std::vector<AppEntry> list;
    SeenSet seen;
    for (const auto& process : processes) {
        if (process.pid == own_pid || !process.path)
            continue;
        const std::string& path = *process.path;
        if (file_name_of(path).empty())
            continue;
        std::string by_path = executable_image_name(path);
        bool named_by_path = process.image_name.empty() || process.image_name == by_path;
        if (named_by_path && is_system(path))
            continue;
        std::string exe = sanitize_utf8(named_by_path ? by_path : process.image_name);
        if (!take_key(seen, exe))
            continue;
        // The name comes from the image name, so on Linux "python3.11" keeps
        // its dot and loses only the ".exe" the image name added.
        list.push_back(AppEntry{display_name_from_path(exe), exe, sanitize_utf8(path)});
    }
    sort_by_name(list);
    return list;
}

} // namespace vx
