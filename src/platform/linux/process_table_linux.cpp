/*
 * Linux ProcessTable that lists processes by scanning the /proc folder opened once at
 * construction, reading each through read_process with one scratch string reused between reads.
 * refresh rebuilds entries_ and returns it by reference, so the reference shows the new contents
 * after the next refresh. lookup reads a single pid without touching entries_.
 */
#include "platform/process_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/linux/proc_reader.h"

namespace vx {

namespace {

class LinuxProcessTable final : public ProcessTable {
public:
    LinuxProcessTable() : proc_fd_(::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) { }
    ~LinuxProcessTable() override
    {
        if (proc_fd_ >= 0)
            ::close(proc_fd_);
    }

    const std::vector<ProcessEntry>& refresh(WithParents parents) override
    {
        entries_.clear();
        if (proc_fd_ < 0)
            return entries_;
        // closedir also closes the descriptor it wraps, so a duplicate is handed over and proc_fd_
        // stays open for read_process.
        int dir_fd = ::dup(proc_fd_);
        if (dir_fd < 0)
            return entries_;
        DIR* dir = ::fdopendir(dir_fd);
        if (!dir) {
            ::close(dir_fd);
            return entries_;
        }
        ::rewinddir(dir);
        while (dirent* item = ::readdir(dir)) {
            auto pid = linux_proc::parse_pid(item->d_name);
            if (!pid)
                continue;
            // A process that ends between readdir and the read is skipped when read_process
            // returns none.
            if (auto entry = linux_proc::read_process(proc_fd_, *pid, scratch_, parents))
                entries_.push_back(std::move(*entry));
        }
        ::closedir(dir);
        return entries_;
    }

    std::optional<ProcessEntry> lookup(std::uint32_t pid) override
    {
        if (proc_fd_ < 0 || pid == 0)
            return std::nullopt;
        // Uses read_process's default, so parents are always read here.
        return linux_proc::read_process(proc_fd_, pid, scratch_);
    }

private:
    int proc_fd_;
    std::vector<ProcessEntry> entries_;
    std::string scratch_;
};

} // namespace

std::unique_ptr<ProcessTable> make_process_table()
{
    return std::make_unique<LinuxProcessTable>();
}

} // namespace vx
