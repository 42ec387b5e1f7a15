#pragma once
// The process's own command line on Windows.

#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The arguments as the system splits the command line, the program path
// first, each as UTF-8.
std::vector<std::string> process_arguments();

// Writes one line to the standard error, or to the console of the program
// that started us; where there is neither, shows it in a message box.
void tell_user(std::string_view line);

} // namespace vx
