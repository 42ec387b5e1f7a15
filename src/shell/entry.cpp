#include "shell/entry.h"

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "enforce/guardian.h"
#include "enforce/hosts_block.h"
#include "platform/process_control.h"
#include "shell/app.h"
#include "util/clock.h"

namespace vx {

namespace {

// The first element equal to `flag`, counting from the program path.
std::optional<std::size_t> find_flag(const std::vector<std::string>& args, std::string_view flag)
{
    for (std::size_t i = 0; i < args.size(); ++i)
        if (args[i] == flag)
            return i;
    return std::nullopt;
}

} // namespace

int run(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);

    // --hosts-apply wins wherever each switch stands; the value after a
    // switch is taken whatever it is.
    if (auto at = find_flag(args, "--hosts-apply")) {
        if (*at + 1 >= args.size())
            return HOSTS_APPLY_BAD_REQUEST;
        return run_hosts_apply(args[*at + 1]);
    }
    if (auto at = find_flag(args, "--guardian")) {
        if (*at + 1 < args.size()) {
            auto processes = make_process_control();
            SystemClock clock;
            run_guardian(args[*at + 1], *processes, clock,
                         [] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
        }
        return 0;
    }
    return run_normal(argc, argv);
}

} // namespace vx
