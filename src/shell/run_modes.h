#pragma once
// The run modes that open no window: the elevated hosts-file writer
// (--hosts-apply FILE), on Linux the elevated package install
// (--install-package FILE SHA256 VERSION, webview/updater/elevated_install.h)
// and the guardian (--guardian FOLDER).

#include <optional>
#include <string>
#include <vector>

namespace vx {

// Runs the mode the arguments (the program path first; UTF-8 on Windows)
// choose and gives its exit code; none when they ask for the normal start.
// --hosts-apply wins wherever each switch stands; the value after a switch
// is taken whatever it is. --install-package must come first and be
// followed by exactly its three values.
std::optional<int> run_headless_mode(const std::vector<std::string>& args);

} // namespace vx
