#include "core/hosts_driver.h"

#include <algorithm>

#include "core/block_lists.h"
#include "core/core.h"

namespace vx {

std::vector<std::string> wanted_hosts_domains(const Settings& settings, bool running)
{
    if (!running || !settings.hostsMode)
        return {};
    // In the form the writer gives them, so that the list read back from the
    // hosts file at the next start compares equal.
    std::vector<std::string> wanted;
    for (const std::string& d : blocked_domains(settings))
        if (auto form = hosts_domain_form(d))
            wanted.push_back(std::move(*form));
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    return wanted;
}

bool hosts_worker_needed(const HostsState& hosts, const std::vector<std::string>& wanted, std::uint64_t now)
{
    if (hosts.busy || wanted == hosts.applied)
        return false;
    bool same_as_failed = hosts.failed && *hosts.failed == wanted;
    return !(same_as_failed && (!wanted.empty() || now < hosts.retryAtMs));
}

void drive_hosts(Core& core)
{
    bool running = core.session.with([](const SessionInfo& s) { return s.running; });
    std::vector<std::string> wanted
        = core.settings.with([&](const Settings& s) { return wanted_hosts_domains(s, running); });
    if (!core.services.start_hosts_worker)
        return;
    bool start = core.hosts.with([&](HostsState& hosts) {
        if (!hosts_worker_needed(hosts, wanted, core.now_ms()))
            return false;
        hosts.busy = true;
        return true;
    });
    if (!start)
        return;
    if (core.services.start_hosts_worker(core, wanted))
        return;
    // No thread, no worker to clear busy: do it here, or no hosts change
    // would ever run again.
    core.hosts.with([&](HostsState& hosts) {
        hosts.busy = false;
        hosts.failed = std::move(wanted);
        hosts.retryAtMs = core.now_ms() + kHostsRetryMs;
    });
}

} // namespace vx
