#include "enforce/hosts_worker.h"

#include <chrono>
#include <thread>

#include "core/core.h"
#include "core/hosts_driver.h"
#include "enforce/hosts_text.h"
#include "platform/elevation.h"
#include "platform/event_names.h"
#include "platform/event_sink.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "platform/private_files.h"
#include "util/lang.h"

namespace vx {

std::expected<void, HostsApplyError> run_elevated_hosts_apply(ProcessControl& processes,
                                                              const std::vector<std::string>& domains)
{
    auto not_run = [](std::string text) {
        return std::unexpected(HostsApplyError{HostsApplyFailure::not_run, std::move(text)});
    };
    auto exe = processes.current_exe();
    if (!exe)
        return not_run(exe.error());
    auto request = write_private_temp_file("quor-hosts-", ".json", hosts_request_text(domains));
    if (!request)
        return not_run(request.error());
    auto code = run_elevated(*exe, {"--hosts-apply", exact_path_text(*request)});
    // A request left behind is a private temporary file; the run's outcome
    // is what the user needs to hear about.
    std::error_code ignored;
    std::filesystem::remove(*request, ignored);
    if (!code)
        return not_run(code.error());
    if (*code == 0)
        return {};
    if (*code == ELEVATION_DECLINED)
        return std::unexpected(HostsApplyError{HostsApplyFailure::declined, "declined"});
    return std::unexpected(HostsApplyError{HostsApplyFailure::exited, "exit " + std::to_string(*code)});
}

namespace {

std::expected<void, HostsApplyError> run_for(Core& core, const std::vector<std::string>& domains)
{
    if (!core.services.processes)
        return std::unexpected(HostsApplyError{HostsApplyFailure::not_run, "no process control"});
    return run_elevated_hosts_apply(*core.services.processes, domains);
}

void finish_run(Core& core, const std::vector<std::string>& domains, const std::expected<void, HostsApplyError>& outcome)
{
    {
        auto hosts = core.hosts.lock();
        hosts->busy = false;
        if (outcome) {
            hosts->applied = domains;
            hosts->failed.reset();
        } else {
            hosts->failed = domains;
            hosts->retryAtMs = core.now_ms() + hosts_retry_ms;
        }
    }
    if (!outcome) {
        if (!domains.empty() && outcome.error().kind == HostsApplyFailure::declined) {
            notify(core, std::string(localize("Hosts engeli yazılmadı", "Hosts block wasn't written")),
                   std::string(localize("Yönetici onayı verilmedi. Site engeli sadece tarayıcı eklentisiyle sürüyor.",
                                        "Administrator approval wasn't given. Site blocking continues with the "
                                        "browser extension only.")));
        } else if (!domains.empty()) {
            notify(core, std::string(localize("Hosts engeli yazılamadı", "Couldn't write the hosts block")),
                   std::string(localize("Site engeli sadece tarayıcı eklentisiyle sürüyor.",
                                        "Site blocking continues with the browser extension only.")));
        } else {
            notify(core, std::string(localize("Hosts engeli kaldırılamadı", "Couldn't remove the hosts block")),
                   std::string(localize("Yönetici onayı verilmedi. Siteler açık kalmazsa Windows hosts dosyasındaki "
                                        "Vornelix bloğunu silebilirsin.",
                                        "Administrator approval wasn't given. You can delete the Vornelix block in "
                                        "the Windows hosts file.")));
        }
    }
    if (core.services.events)
        core.services.events->emit(event_name::session_changed, nullptr);
}

} // namespace

void hosts_worker(Core& core, const std::vector<std::string>& domains)
{
    finish_run(core, domains, run_for(core, domains));
}

void hosts_worker_thread_main(Core& core, std::vector<std::string> domains)
{
    hosts_worker(core, domains);
}

bool start_hosts_worker(Core& core, std::vector<std::string> domains)
{
    try {
        std::thread(hosts_worker_thread_main, std::ref(core), std::move(domains)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void remove_hosts_block_at_quit(Core& core)
{
    bool applied = false;
    for (;;) {
        {
            auto hosts = core.hosts.lock();
            if (!hosts->busy) {
                hosts->busy = true;
                applied = !hosts->applied.empty();
                break;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (!applied)
        return;
    if (run_for(core, {}))
        core.hosts.with([](HostsState& hosts) { hosts.applied.clear(); });
}

} // namespace vx
