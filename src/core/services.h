#pragma once
// What the core needs of the world outside it. The program fills this with
// the real platform services and the bodies that live in layers above the
// core; tests fill it with doubles.

#include <expected>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/browser_list.h"
#include "util/json.h"

namespace vx {

class Clock;
class Notifier;
class EventSink;
class ProcessControl;
class Desktop;
struct Core;

// What a file picked as a program stands for.
struct PickedProgram {
    std::string name;    // shown in the list; empty: taken from the file name
    std::string program; // its path, or its bare name; the image name comes from its file name
    std::string path;    // stored with the program
};

struct Services {
    const Clock* clock = nullptr;
    Notifier* notifier = nullptr;
    EventSink* events = nullptr;
    // Guardian starts and process checks; none in tests of the core alone.
    ProcessControl* processes = nullptr;
    // Start-up entry, main window, tray texts, companion, opener (shell);
    // none in tests of the core alone.
    Desktop* desktop = nullptr;
    // Starts one background sync of the account's progress (account layer);
    // empty when the program has no account layer.
    std::function<void(Core&)> spawn_sync;

    // Browser detection and the extension folders (enforcement layer).
    std::function<BrowserList()> detect_browsers;
    // Rewrites both extension folders under the data folder; gives the
    // Chromium folder, or the failing file operation's error text.
    std::function<std::expected<std::filesystem::path, std::string>(const std::filesystem::path& data_dir)>
        write_extension_folders;

    // Checks a file picked as a program (pickers layer, Linux: an executable
    // file, or the program a ".desktop" launcher starts); the error is the
    // finished text. Empty: the file's own name is taken as it is (Windows).
    std::function<std::expected<PickedProgram, std::string>(const std::string& path)> resolve_picked_program;

    // Starts a hosts worker thread for the wanted list (enforcement layer);
    // false when the thread could not be started. Empty: no hosts changes.
    std::function<bool(Core&, std::vector<std::string>)> start_hosts_worker;
};

} // namespace vx
