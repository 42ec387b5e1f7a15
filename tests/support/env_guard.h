/*
 * Saves the variable's earlier value on construction and restores it on destruction, so a test's
 * change never outlives its scope.
 */
#pragma once
// Sets or clears one environment variable for a test's scope.

#include <cstdlib>
#include <optional>
#include <string>

namespace vx::test {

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
    // An empty optional unsets the variable, and the destructor reuses this path, so a variable
    // that was unset before is unset again afterwards.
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
