#pragma once
// The file dialog on Windows: the system's IFileOpenDialog, one existing
// file, with the filters the page names (webview/dialog.h).

#include <windows.h>

#include <string>

#include "webview/dialog.h"

namespace vx {

// A filter's pattern as the dialog takes it: "*.exe", several joined by ';'.
// Empty for a filter without extensions, which the dialog leaves out.
std::wstring filter_pattern(const FileFilter& filter);

// Shows the dialog, modal to `owner` (may be null), and waits for it while
// the calling thread's messages keep being handled.
FileChoice pick_file(HWND owner, const OpenFileOptions& options);

} // namespace vx
