#pragma once
// Helpers of the pickers' tests.

#include <ostream>

#include "pickers/app_entry.h"
#include "support/env_guard.h"

namespace vx {

inline void PrintTo(const AppEntry& entry, std::ostream* out)
{
    *out << "{" << entry.name << " | " << entry.exe << " | " << entry.path << "}";
}

} // namespace vx
