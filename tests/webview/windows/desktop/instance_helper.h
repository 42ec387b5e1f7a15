#pragma once
// The single-instance tests' second process: the test program started again
// with --acquire (see main.cpp).

#include <windows.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/windows/command_line.h"
#include "platform/windows/win_text.h"
#include "support/windows_pump.h"
#include "webview/single_instance.h"

namespace vx::test {

inline constexpr int kHandedOver = 20;
inline constexpr int kPrimaryReached = 30;
inline constexpr int kPrimaryAlone = 31;
inline constexpr int kRefused = 40;

// The command line as UTF-8: --acquire NAME CWD [ARGUMENT...], or
// --acquire-filled NAME CWD LENGTH, which hands over one argument of LENGTH
// letters (longer than a command line can be).
inline int run_acquire_helper()
{
    std::vector<std::string> line = process_arguments();
    if (line.size() < 4)
        return 2;
    std::vector<std::string> args(line.begin() + 4, line.end());
    if (line[1] == "--acquire-filled") {
        if (args.size() != 1)
            return 2;
        args = {std::string(std::stoul(args[0]), 'x')};
    }
    bool reached = false;
    auto [outcome, guard] = SingleInstance::acquire(utf16_from_utf8(line[2]), args, line[3],
                                                    [&](std::vector<std::string>, std::string) { reached = true; });
    if (outcome == SingleInstance::Outcome::handed_over)
        return kHandedOver;
    if (outcome == SingleInstance::Outcome::refused)
        return kRefused;
    return pump_until([&] { return reached; }, std::chrono::seconds(10)) ? kPrimaryReached : kPrimaryAlone;
}

} // namespace vx::test
