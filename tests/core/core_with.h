#pragma once
// Rebuilds a fixture's Core with changed services (hooks of other layers).

#include <functional>
#include <memory>

#include "support/fakes.h"

namespace vx::test {

inline void rebuild_core(CoreFixture& f, const std::function<void(Services&)>& change)
{
    Services services = f.services();
    change(services);
    f.core = std::make_unique<Core>(CoreInit{
        .data_dir = f.dir.path(),
        .services = std::move(services),
        .watch = f.watch,
        .bridge = f.bridge,
        .settings = f.core->settings.copy(),
        .stats = f.core->stats.copy(),
        .pet = f.core->pet.copy(),
        .hosts_applied = f.core->hosts.copy().applied,
    });
}

} // namespace vx::test
