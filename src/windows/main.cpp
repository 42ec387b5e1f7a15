#include <string>
#include <vector>

#include "platform/windows/command_line.h"
#include "shell/entry.h"

// The arguments as UTF-8, from the wide command line (main's own are in
// the system's code page).
int main()
{
    std::vector<std::string> args = vx::process_arguments();
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    return vx::run(static_cast<int>(args.size()), argv.data());
}
