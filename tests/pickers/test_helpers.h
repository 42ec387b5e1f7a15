#pragma once
// Helpers of the pickers' tests.

#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>

#include "pickers/app_entry.h"

namespace vx {

inline void PrintTo(const AppEntry& entry, std::ostream* out)
{
    *out << "{" << entry.name << " | " << entry.exe << " | " << entry.path << "}";
}

} // namespace vx

namespace vx::test {

// Sets or clears one environment variable for a test's scope.
class EnvGuard {
public:
    EnvGuard(const char* name, std::optional<std::string> value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        set(value);
    }
    ~EnvGuard() { set(old_); }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    void set(const std::optional<std::string>& value)
    {
        if (value)
            ::setenv(name_.c_str(), value->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    std::string name_;
    std::optional<std::string> old_;
};

} // namespace vx::test
