/*
 * Applies the hosts block through an elevated copy of the program and records each outcome in
 * Core's shared hosts state. Worker runs and the quit-time removal both go through run_for. The
 * `busy` flag in core.hosts keeps them apart: the starter sets it, finish_run clears it, and the
 * quit path takes it for good. A failure becomes a localized notification and a retry time, and
 * every finished worker run emits a session-changed event.
 */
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
#include "platform/private_files.h"
#include "platform/process_control.h"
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
    // The domains reach the elevated copy only through this file, whose path follows
    // `--hosts-apply` on its command line.
    auto request = write_private_temp_file("quor-hosts.json", hosts_request_text(domains));
    if (!request)
        return not_run(request.error());
    auto code = run_elevated(*exe, {"--hosts-apply", exact_path_text(*request)});
    // A request left behind is a private temporary file; the run's outcome
    // is what the user needs to hear about.
    remove_private_temp_file(*request);
    if (!code)
        return not_run(code.error());
    // Only exit 0 is success; the two elevation codes are told apart before any other code, which
    // becomes "exit N".
    if (*code == 0)
        return {};
    if (*code == kElevationDeclined)
        return std::unexpected(HostsApplyError{HostsApplyFailure::declined, "declined"});
    if (*code == kElevationNoAgent)
        return std::unexpected(HostsApplyError{HostsApplyFailure::no_agent, "no agent"});
    return std::unexpected(HostsApplyError{HostsApplyFailure::exited, "exit " + std::to_string(*code)});
}

// The title depends on whether the run was a removal and, for writes, whether approval was
// declined. The body is the reason sentence (only for declined or no agent) followed by what still
// holds. Example: a declined write gives "Hosts block wasn't written" and "Administrator approval
// wasn't given. Site blocking continues with the browser extension only."
HostsFailureNote hosts_failure_note(bool removal, HostsApplyFailure failure)
{
    std::string_view why;
    switch (failure) {
    case HostsApplyFailure::declined:
        why = localize("Yönetici onayı verilmedi.", "Administrator approval wasn't given.");
        break;
    case HostsApplyFailure::no_agent:
        why = localize("Yönetici onayını soracak bir kimlik doğrulama aracı (polkit) çalışmıyor.",
                       "No authentication agent (polkit) is running to ask for administrator approval.");
        break;
    case HostsApplyFailure::exited:
    case HostsApplyFailure::not_run:
        break;
    }
    auto sentence = [&](std::string_view rest) {
        return why.empty() ? std::string(rest) : std::string(why) + " " + std::string(rest);
    };
    if (removal)
        return {std::string(localize("Hosts engeli kaldırılamadı", "Couldn't remove the hosts block")),
                sentence(fill(localize("Siteler açık kalmazsa {} Vornelix bloğunu silebilirsin.",
                                       "You can delete the Vornelix block in {}."),
                              {std::string(system_hosts_file_words())}))};
    std::string_view rest = localize("Site engeli sadece tarayıcı eklentisiyle sürüyor.",
                                     "Site blocking continues with the browser extension only.");
    if (failure == HostsApplyFailure::declined)
        return {std::string(localize("Hosts engeli yazılmadı", "Hosts block wasn't written")), sentence(rest)};
    return {std::string(localize("Hosts engeli yazılamadı", "Couldn't write the hosts block")), sentence(rest)};
}

namespace {

std::expected<void, HostsApplyError> run_for(Core& core, const std::vector<std::string>& domains)
{
    if (!core.services.processes)
        return std::unexpected(HostsApplyError{HostsApplyFailure::not_run, "no process control"});
    return run_elevated_hosts_apply(*core.services.processes, domains);
}

void finish_run(Core& core, const std::vector<std::string>& domains,
                const std::expected<void, HostsApplyError>& outcome)
{
    {
        // The braces release the hosts lock before notify and emit run.
        auto hosts = core.hosts.lock();
        hosts->busy = false;
        // On success `applied` holds what the file now has. On failure `applied` is left as it
        // was, and `failed` plus a retry time kHostsRetryMs ahead are set.
        if (outcome) {
            hosts->applied = domains;
            hosts->failed.reset();
        } else {
            hosts->failed = domains;
            hosts->retryAtMs = core.now_ms() + kHostsRetryMs;
        }
    }
    if (!outcome) {
        // An empty domain list means this run was removing the block, so the removal wording is
        // chosen.
        HostsFailureNote note = hosts_failure_note(domains.empty(), outcome.error().kind);
        notify(core, std::move(note.title), std::move(note.body));
    }
    if (core.services.events)
        core.services.events->emit(event_name::kSessionChanged, nullptr);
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
        // `core` goes by reference and must outlive the detached thread. A failure to create the
        // thread surfaces as std::system_error.
        std::thread(hosts_worker_thread_main, std::ref(core), std::move(domains)).detach();
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

void remove_hosts_block_at_quit(Core& core)
{
    bool applied = false;
    // Polls every 50 ms until no worker holds `busy`, then sets it and never clears it here.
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
    // The empty list removes the block. `applied` is cleared only on success, and a failure is
    // neither recorded nor shown.
    if (run_for(core, {}))
        core.hosts.with([](HostsState& hosts) { hosts.applied.clear(); });
}

} // namespace vx
