#pragma once
// The one way to change the settings: under the settings lock, followed by
// Core::apply_settings before the lock is released.

#include <utility>

#include "core/core.h"

namespace vx {

// Runs `change` on the locked settings, then applies and writes them.
template <class F>
decltype(auto) change_settings(Core& core, F&& change)
{
    auto settings = core.settings.lock();
    struct Apply {
        Core& core;
        Guarded<Settings>::Locked& settings;
        ~Apply() { core.apply_settings(settings); }
    } apply{core, settings};
    return std::forward<F>(change)(*settings);
}

// Like change_settings, but `change` may refuse: its result (a bool or an
// std::expected) is tested, and when it is false nothing is applied or
// written. `change` must leave the settings untouched when it refuses.
template <class F>
auto change_settings_if(Core& core, F&& change)
{
    auto settings = core.settings.lock();
    auto result = std::forward<F>(change)(*settings);
    if (result)
        core.apply_settings(settings);
    return result;
}

} // namespace vx
