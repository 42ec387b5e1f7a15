#pragma once
// The per-user start-up registration: the program started with
// "--minimized" when the user signs in. An XDG autostart entry on Linux
// (platform/linux/xdg_autostart.h), a value of the user's Run key on
// Windows (platform/windows/run_key_autostart.h).

#include <expected>
#include <filesystem>
#include <memory>
#include <string>

namespace vx {

// The program a registration starts, and the names it goes by.
struct AutostartProgram {
    std::string identifier; // the application's identifier: the entry file's name on Linux
    std::string name;       // the product's name: the entry's Name, the Run value's name
    std::filesystem::path executable;
};

class Autostart {
public:
    virtual ~Autostart() = default;

    // Errors are the system's descriptions, shown to the user unchanged.
    virtual std::expected<bool, std::string> is_enabled() const = 0;
    // Enabling again keeps one registration.
    virtual std::expected<void, std::string> enable() const = 0;
    // Removing a registration that isn't there succeeds.
    virtual std::expected<void, std::string> disable() const = 0;
};

// This user's registration of `program`.
std::unique_ptr<Autostart> make_autostart(const AutostartProgram& program);

} // namespace vx
