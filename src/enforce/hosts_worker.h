#pragma once
// The normal program's side of the hosts block: it writes a request file
// and waits for an elevated copy of itself to apply it.

#include <expected>
#include <string>
#include <vector>

namespace vx {

struct Core;
class ProcessControl;

// Why the elevated copy did not apply the request.
enum class HostsApplyFailure {
    declined, // approval was not given
    no_agent, // nobody could be asked for approval (no polkit agent runs)
    exited,   // it ran and ended with another exit code
    not_run,  // it could not be started or given its request
};

struct HostsApplyError {
    HostsApplyFailure kind;
    // "declined", "no agent", "exit N" for exit code N, or why the copy
    // could not be run.
    std::string text;
};

// Writes the request for `domains` to a private temporary file, runs the
// program elevated with `--hosts-apply` and that file, waits, and deletes
// the file.
std::expected<void, HostsApplyError> run_elevated_hosts_apply(ProcessControl& processes,
                                                              const std::vector<std::string>& domains);

// The notification that tells the user of a failed run: title and body in
// the current language.
struct HostsFailureNote {
    std::string title;
    std::string body;
};
HostsFailureNote hosts_failure_note(bool removal, HostsApplyFailure failure);

// One worker run for `domains`; `busy` of Core.hosts was set by whoever
// started it and is cleared here. Records the outcome, tells the user of a
// failure and asks the page to reload.
void hosts_worker(Core& core, const std::vector<std::string>& domains);
void hosts_worker_thread_main(Core& core, std::vector<std::string> domains);

// Starts hosts_worker_thread_main detached (Services::start_hosts_worker);
// false when no thread could be made.
bool start_hosts_worker(Core& core, std::vector<std::string> domains);

// The quit path's removal of an applied block: waits for a running worker,
// claims `busy` for good (no worker may start while the program ends), and
// removes the block when one is applied. Errors are dropped.
void remove_hosts_block_at_quit(Core& core);

} // namespace vx
