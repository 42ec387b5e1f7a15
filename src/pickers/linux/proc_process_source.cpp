/*
 * Lists running processes by scanning a /proc-style folder, where each all-digit entry is a
 * process. The path comes from the entry's exe link, minus the kernel's trailing deleted marker. A
 * Wine loader's process also gets an image name: the file name of argv[0], read from its cmdline.
 * Entries whose link cannot be read keep no path but are still listed, and own_pid asks the OS.
 */
#include "pickers/linux/proc_process_source.h"

#include <charconv>
#include <system_error>

#include <unistd.h>

#include "util/file_io.h"

namespace vx {

std::string wine_image_name(std::string_view exe_path, std::string_view argv0)
{
    // With no '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole path is taken as
    // the file name.
    std::string_view file = exe_path.substr(exe_path.find_last_of('/') + 1);
    bool loader = file == "wine" || file == "wine64" || file == "wine-preloader" || file == "wine64-preloader";
    if (!loader || argv0.empty())
        return {};
    // Cuts at the last '/' or '\', so "C:\Games\game.exe" gives "game.exe"; an argv0 with neither
    // separator is used whole.
    std::size_t cut = argv0.find_last_of("/\\");
    return std::string(cut == std::string_view::npos ? argv0 : argv0.substr(cut + 1));
}

std::vector<RunningProcess> ProcProcessSource::snapshot()
{
    std::vector<RunningProcess> list;
    std::error_code error;
    std::filesystem::directory_iterator it(proc_, error);
    if (error)
        return list;
    // Advances with the error_code form, so a failure mid-walk breaks out and returns what was
    // gathered instead of throwing.
    for (; it != std::filesystem::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        std::string name = it->path().filename().string();
        std::uint32_t pid = 0;
        // Names like "self" or "12a" fail the whole-string parse and are skipped.
        auto [end, status] = std::from_chars(name.data(), name.data() + name.size(), pid);
        if (status != std::errc() || end != name.data() + name.size())
            continue;
        RunningProcess process{pid, std::nullopt, {}};
        std::error_code link_error;
        std::filesystem::path target = std::filesystem::read_symlink(it->path() / "exe", link_error);
        if (!link_error && !target.empty()) {
            std::string path = target.string();
            // The kernel marks an executable replaced on disk (an upgrade)
            // this way; the program is still the one at that path.
            constexpr std::string_view deleted = " (deleted)";
            if (path.ends_with(deleted))
                path.resize(path.size() - deleted.size());
            // Only paths containing "/wine" pay for reading cmdline. argv0 is its bytes up to the
            // first NUL, or all of them if there is none.
            if (path.find("/wine") != std::string::npos) {
                auto cmdline = read_whole_file(it->path() / "cmdline");
                if (cmdline)
                    process.image_name = wine_image_name(path, cmdline->substr(0, cmdline->find('\0')));
            }
            process.path = std::move(path);
        }
        list.push_back(std::move(process));
    }
    return list;
}

std::uint32_t ProcProcessSource::own_pid()
{
    return static_cast<std::uint32_t>(::getpid());
}

} // namespace vx
