#pragma once
// The running processes read from /proc: one entry per numeric folder, the
// path from its "exe" link (none for kernel threads and processes we may
// not inspect).

#include <filesystem>

#include "pickers/process_source.h"

namespace vx {

class ProcProcessSource final : public RunningProcessSource {
public:
    explicit ProcProcessSource(std::filesystem::path proc = "/proc") : proc_(std::move(proc)) { }
    std::vector<RunningProcess> snapshot() override;
    std::uint32_t own_pid() override;

private:
    std::filesystem::path proc_;
};

// The image name of a Wine loader's process: the file name of its argv[0]
// ("/" or "\" separated); empty for every other executable.
std::string wine_image_name(std::string_view exe_path, std::string_view argv0);

} // namespace vx
