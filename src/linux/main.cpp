/*
 * Hands the command line to the shared entry and returns its exit code.
 */
#include "shell/entry.h"

int main(int argc, char** argv)
{
    return vx::run(argc, argv);
}
