#include "pickers/running_apps.h"

#include "platform/executable_name.h"
#include "util/unicode.h"

namespace vx {

std::vector<AppEntry> collect_running_apps(std::span<const ProcessEntry> processes, std::uint32_t own_pid)
{
    std::vector<AppEntry> list;
    SeenSet seen;
    for (const auto& process : processes) {
        if (process.pid == own_pid || !process.path)
            continue;
        const std::string& path = *process.path;
        if (is_in_windows_dir(path) || file_name_of(path).empty())
            continue;
        std::string exe = sanitize_utf8(process.image_name.empty() ? executable_image_name(path) : process.image_name);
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
