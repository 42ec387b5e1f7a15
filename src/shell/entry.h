#pragma once

namespace vx {

// The program's entry: picks the run mode from the command line.
int run(int argc, char** argv);

} // namespace vx
