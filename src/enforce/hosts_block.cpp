#include "enforce/hosts_block.h"

#include "enforce/hosts_text.h"
#include "platform/elevation.h"
#include "platform/private_files.h"

namespace vx {

std::filesystem::path hosts_file_path()
{
    return system_hosts_file();
}

int run_hosts_apply(const std::filesystem::path& request)
{
    return run_hosts_apply(request, hosts_file_path());
}

int run_hosts_apply(const std::filesystem::path& request, const std::filesystem::path& hosts_file)
{
    auto request_text = read_regular_file(request, kMaxHostsRequestBytes);
    if (!request_text)
        return kHostsApplyBadRequest;
    auto req = parse_hosts_request(*request_text);
    if (!req)
        return kHostsApplyBadRequest;

    // Two runs at once would each read the other's half-written file.
    auto lock = lock_for_update(hosts_file);
    if (!lock)
        return kHostsApplyNotWritten;
    remove_stale_replacements(hosts_file);

    // A file that is there but can't be read must not be replaced by the
    // block alone: the user's own entries would be lost.
    FileRead current = read_file_state(hosts_file);
    if (current.state == ReadState::unreadable)
        return kHostsApplyNotWritten;

    std::string updated = rewrite_hosts_text(current.text, req->domains);
    if (updated != current.text && !replace_file_content(hosts_file, updated))
        return kHostsApplyNotWritten;
    flush_dns_cache();
    return kHostsApplyDone;
}

std::vector<std::string> scan_hosts_block()
{
    return scan_hosts_block(hosts_file_path());
}

std::vector<std::string> scan_hosts_block(const std::filesystem::path& hosts_file)
{
    FileRead current = read_file_state(hosts_file);
    if (current.state != ReadState::ok)
        return {};
    return scan_hosts_text(current.text);
}

} // namespace vx
