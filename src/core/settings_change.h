#pragma once
// The one way a command changes the settings: under the settings lock,
// followed by Core::apply_settings before the lock is released.

#include <utility>

#include "core/core.h"

namespace vx {

template <class F>
decltype(auto) change_settings(Core& core, F&& change)
{
    auto settings = core.settings.lock();
    struct Apply {
        Core& core;
        Settings& settings;
        ~Apply() { core.apply_settings(settings); }
    } apply{core, *settings};
    return std::forward<F>(change)(*settings);
}

} // namespace vx
