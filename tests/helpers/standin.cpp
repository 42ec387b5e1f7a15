// A stand-in program for the watcher's and the guardian's tests. It notes
// each start (its id and the time) in $VX_STANDIN_LOG, starts the program
// after "--spawn" as its child, and then waits to be ended.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

int main(int argc, char** argv)
{
    if (const char* log = std::getenv("VX_STANDIN_LOG")) {
        auto now
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        if (FILE* out = std::fopen(log, "a")) {
            std::fprintf(out, "%d %lld\n", static_cast<int>(getpid()), static_cast<long long>(now));
            std::fclose(out);
        }
    }
    if (argc >= 3 && std::strcmp(argv[1], "--spawn") == 0) {
        pid_t child = 0;
        if (posix_spawn(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0)
            return 1;
    }
    for (;;)
        pause();
}
