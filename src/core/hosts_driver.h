#pragma once
// When the hosts-file block has to change: the engine's side of it.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/hosts_domain.h"
#include "core/hosts_state.h"
#include "core/settings.h"

namespace vx {

struct Core;

// A failed attempt is tried again after this long (only a removal is).
inline constexpr std::uint64_t kHostsRetryMs = 300'000;

// The block the session wants: the active profile's valid domains while a
// session runs with hosts mode on (breaks included), else none.
std::vector<std::string> wanted_hosts_domains(const Settings& settings, bool running);

// Whether a worker should start for `wanted`: none busy, the list differs
// from the applied one, and it is not the list that failed last (a failed
// removal is tried again from retryAtMs on).
bool hosts_worker_needed(const HostsState& hosts, const std::vector<std::string>& wanted, std::uint64_t now);

// The engine's hosts step: starts a worker through the services when one is
// needed. Without a worker service nothing starts and busy stays clear; a
// worker that cannot be started clears busy and counts as a failed attempt.
void drive_hosts(Core& core);

} // namespace vx
