/*
 * Chooses a headless mode by checking switches in a fixed order, so --hosts-apply wins over the
 * install switch and --guardian wherever each stands; each mode gives an exit code and no switch
 * gives none.
 */
#include "shell/run_modes.h"

#include <chrono>
#include <string_view>
#include <thread>

#include "enforce/guardian_watch.h"
#include "enforce/hosts_block.h"
#include "platform/path_text.h"
#include "platform/process_control.h"
#include "util/clock.h"
#include "webview/updater/elevated_install.h"

namespace vx {

namespace {

// The first element equal to `flag`, counting from the program path.
std::optional<std::size_t> find_flag(const std::vector<std::string>& args, std::string_view flag)
{
    // The search starts at index 0, so the program path itself is compared too.
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == flag)
            return i;
    return std::nullopt;
}

} // namespace

std::optional<int> run_headless_mode(const std::vector<std::string>& args)
{
    if (auto at = find_flag(args, "--hosts-apply")) {
        // The switch is last, so no file follows it: args {exe, --hosts-apply} gives at 1, and 1 +
        // 1 >= 2.
        if (*at + 1 >= args.size())
            return kHostsApplyBadRequest;
        return run_hosts_apply(path_from_text(args[*at + 1]));
    }
    if (auto at = find_flag(args, updater::kInstallPackageFlag)) {
        // Run with administrator rights: nothing but the flag and its
        // three values is taken.
        if (*at != 1)
            return updater::kInstallPackageBadRequest;
        return updater::run_install_package({args.begin() + 2, args.end()});
    }
    if (auto at = find_flag(args, "--guardian")) {
        // A --guardian with no folder after it returns 0 without watching anything.
        if (*at + 1 < args.size()) {
            auto processes = make_process_control();
            SystemClock clock;
            // run_guardian is given a one-second sleep to use between its checks.
            run_guardian(args[*at + 1], *processes, clock,
                         [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
        }
        return 0;
    }
    return std::nullopt;
}

} // namespace vx
