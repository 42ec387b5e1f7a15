#include "shell/entry.h"

#include "shell/app.h"

namespace vx {

int run(int argc, char** argv)
{
    return run_normal(argc, argv);
}

} // namespace vx
