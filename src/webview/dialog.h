#pragma once
// The dialog plugin: the system's file chooser for "plugin:dialog|open"
// (linux/: GTK's native file chooser).

#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "util/json.h"
#include "webview/native_window.h"

namespace vx {

struct FileFilter {
    std::optional<std::string> name;
    std::vector<std::string> extensions; // without the dot: "exe", "desktop"
};

struct OpenFileOptions {
    std::string title; // empty: the system's own title
    std::vector<FileFilter> filters;
};

// The page's arguments read leniently, as a file picker takes them: a title
// that is not text is no title; a filter without a list of extensions, and
// an extension or a name that is not text, are left out.
OpenFileOptions open_file_options(const Json& title, const Json& filters);

// The chosen file's path; none when the user cancelled; the system's text
// when the chooser could not be shown.
using FileChoice = std::expected<std::optional<std::string>, std::string>;

// Shows the chooser of one existing file, modal over `parent`. Main thread.
// `done` is called exactly once: from a later turn of the main loop
// (linux/), or before this returns where the chooser runs a modal loop of
// its own.
void open_file_dialog(NativeWindow parent, const OpenFileOptions& options, std::function<void(FileChoice)> done);

} // namespace vx
