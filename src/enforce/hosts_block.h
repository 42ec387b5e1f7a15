#pragma once
// The hosts-file block as the elevated copy of the program writes it
// (`--hosts-apply FILE`), and the scan of an existing block at start.

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace vx {

// Exit codes of the hosts-apply mode.
inline constexpr int kHostsApplyDone = 0;
inline constexpr int kHostsApplyBadRequest = 3;
inline constexpr int kHostsApplyNotWritten = 4;

// The largest request the elevated side reads: far more than any block
// list's domains, and never what a swapped file would make it hold.
inline constexpr std::size_t kMaxHostsRequestBytes = std::size_t(16) << 20;

// The system's hosts file.
std::filesystem::path hosts_file_path();

// Reads the request at `request` (a regular file only) and rewrites the
// program's block in the hosts file: 0 done (also when nothing changed),
// 3 request missing or invalid, 4 hosts file unreadable or not written.
// The DNS cache is flushed after every run that gets past the write.
int run_hosts_apply(const std::filesystem::path& request);
int run_hosts_apply(const std::filesystem::path& request, const std::filesystem::path& hosts_file);

// The base domains of the program's blocks in the hosts file, sorted; empty
// when it has none or can't be read.
std::vector<std::string> scan_hosts_block();
std::vector<std::string> scan_hosts_block(const std::filesystem::path& hosts_file);

} // namespace vx
