#ifdef _WIN32

#include "platform/windows/command_line.h"
#include "shell/run_modes.h"

// The Windows build runs the modes that need no window; the window itself
// needs a web view host that this build does not have yet.
int main()
{
    if (auto code = vx::run_headless_mode(vx::process_arguments()))
        return *code;
    vx::tell_user("Vornelix: this Windows build has no window host yet; it runs only --hosts-apply and --guardian.");
    return 1;
}

#else

#include "shell/entry.h"

int main(int argc, char** argv)
{
    return vx::run(argc, argv);
}

#endif
