#include "shell/app.h"

#include <cstdio>

namespace vx {

int run_normal(int, char**)
{
    std::fputs("vornelix 0.3.1: the desktop window is not built yet\n", stderr);
    return 0;
}

} // namespace vx
