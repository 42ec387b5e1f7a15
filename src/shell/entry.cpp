/*
 * Starts the program: a headless mode found in the arguments returns its own exit code, otherwise
 * the normal run starts.
 */
#include "shell/entry.h"

#include <string>
#include <vector>

#include "shell/app.h"
#include "shell/run_modes.h"

namespace vx {

int run(int argc, char** argv)
{
    std::vector<std::string> args(argv, argv + argc);
    if (auto code = run_headless_mode(args))
        return *code;
    return run_normal(argc, argv);
}

} // namespace vx
