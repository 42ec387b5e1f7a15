/*
 * Registers every page command in one CommandTable and runs calls through it; all of them are
 * registered as CommandRun::main. Most bodies call a module function that returns success or a
 * message, then answer through state_after with the same state get_state gives. A failure message
 * passes through unchanged instead. A few answer with their own JSON (pet state, stats, browsers,
 * the emergency prompt) or with null. The table is built on the first invoke_command and is only
 * read after that.
 */
#include "core/commands.h"

#include <algorithm>

#include "core/app_state.h"
#include "core/block_list_commands.h"
#include "core/browser_list.h"
#include "core/core.h"
#include "core/emergency.h"
#include "core/pet_progress.h"
#include "core/profiles.h"
#include "core/session.h"
#include "core/settings_commands.h"
#include "core/stats.h"
#include "core/wardrobe.h"
#include "platform/desktop.h"
#include "platform/path_text.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {
namespace {

using Result = CommandResult;

// What a body that changed something answers: the state after the change.
Result state_after(Core& core, const std::expected<void, std::string>& done)
{
    // A failure returns before state_json runs, so the page gets only the message and no state.
    if (!done)
        return std::unexpected(done.error());
    return state_json(core);
}

// Used after actions that return nothing, such as set_onboarded or remove_custom_app.
Result state_after(Core& core)
{
    return state_json(core);
}

BrowserList detect(Core& core)
{
    // Without a detector the list is empty. get_browsers then answers with no browsers, and
    // open_browser_extensions refuses every path as unknown.
    return core.services.detect_browsers ? core.services.detect_browsers() : BrowserList{};
}

// Browsers of the Firefox family can't open Chromium's extension page.
bool firefox_family(const InstalledBrowser& browser)
{
    // The name and path are joined with a newline and lower-cased, so a mark found in either one
    // matches, while the newline keeps a match from being formed across the join. For example, the
    // name "LibreWolf" matches "librewolf".
    std::string text = ascii_lower(browser.name + "\n" + browser.path);
    for (std::string_view mark : {"firefox", "librewolf", "waterfox", "floorp"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

Result open_browser_extensions(Core& core, std::string_view browser_path)
{
    // The page's path only selects a detected browser through same_path_text; an unmatched path
    // gets the localized refusal.
    BrowserList list = detect(core);
    auto it = std::find_if(list.installed.begin(), list.installed.end(),
                           [&](const InstalledBrowser& b) { return same_path_text(b.path, browser_path); });
    if (it == list.installed.end())
        return std::unexpected(std::string(localize("Bilinmeyen tarayıcı", "Unknown browser")));
    if (!core.services.desktop)
        return std::unexpected(std::string("no desktop to start programs"));
    // The detected browser's own path is started, never the text the page sent.
    std::string page = firefox_family(*it) ? "about:addons" : "chrome://extensions";
    // With command {"flatpak","run","org.mozilla.firefox"} and a Firefox name, "flatpak" is
    // started with the arguments "run", "org.mozilla.firefox", "about:addons". With no command,
    // the path itself is started with just the page.
    std::string program = it->command.empty() ? it->path : it->command.front();
    std::vector<std::string> args;
    if (!it->command.empty())
        args.assign(it->command.begin() + 1, it->command.end());
    args.push_back(page);
    auto started = core.services.desktop->start_program(program, args);
    if (!started)
        return std::unexpected(started.error());
    // On success the answer is null, not state, because no settings changed.
    return OrderedJson(nullptr);
}

Result open_extension_folder(Core& core)
{
    // The folder writer and the desktop are both required, and both are checked before anything is
    // written.
    if (!core.services.write_extension_folders || !core.services.desktop)
        return std::unexpected(std::string("extension folders are not available"));
    // The folders are written for core.data_dir, and the returned path is turned into text for
    // open_with_default. An error from either step is returned as is.
    auto folder = core.services.write_extension_folders(core.data_dir);
    if (!folder)
        return std::unexpected(folder.error());
    auto opened = core.services.desktop->open_with_default(path_text(*folder));
    if (!opened)
        return std::unexpected(opened.error());
    return OrderedJson(nullptr);
}

} // namespace

void register_core_commands(CommandTable& t)
{
    t.add("get_state", CommandRun::main, [](Core& core) { return state_after(core); });
    // Keys bind to parameters by position: "pomodoro" to pomodoro, "focusMin" to focus, "breakMin"
    // to pause. Reordering either list changes the binding.
    t.add("start_session", CommandRun::main, {"pomodoro", "focusMin", "breakMin"},
          [](Core& core, bool pomodoro, std::uint32_t focus, std::uint32_t pause) {
              return state_after(core, start_session(core, pomodoro, focus, pause));
          });
    t.add("stop_session", CommandRun::main, [](Core& core) { return state_after(core, stop_session(core)); });
    t.add("set_onboarded", CommandRun::main, {"done"}, [](Core& core, bool done) {
        set_onboarded(core, done);
        return state_after(core);
    });
    t.add("set_language", CommandRun::main, {"language"},
          [](Core& core, std::string language) { return state_after(core, set_language(core, language)); });
    t.add("set_theme", CommandRun::main, {"theme"},
          [](Core& core, std::string theme) { return state_after(core, set_theme(core, theme)); });
    t.add("set_dino_name", CommandRun::main, {"name"},
          [](Core& core, std::string name) { return state_after(core, set_dino_name(core, name)); });
    // The level is read into std::uint8_t, as the parameter type asks.
    t.add("ack_dino_level", CommandRun::main, {"level"}, [](Core& core, std::uint8_t level) {
        ack_dino_level(core, level);
        return state_after(core);
    });
    t.add("equip_item", CommandRun::main, {"id"},
          [](Core& core, std::string id) { return state_after(core, equip_item(core, id)); });
    t.add("set_dino_color", CommandRun::main, {"color"},
          [](Core& core, std::string color) { return state_after(core, set_dino_color(core, color)); });
    t.add("unequip_item", CommandRun::main, {"slot"},
          [](Core& core, std::string slot) { return state_after(core, unequip_item(core, slot)); });
    // Answers with the pet view alone, not the whole state.
    t.add("get_pet_state", CommandRun::main, [](Core& core) -> Result { return to_json(get_pet_state(core)); });
    t.add("set_companion", CommandRun::main, {"enabled", "when"}, [](Core& core, bool enabled, std::string when) {
        return state_after(core, set_companion(core, enabled, when));
    });
    t.add("show_main_window", CommandRun::main, [](Core& core) -> Result {
        show_main_window(core);
        return OrderedJson(nullptr);
    });
    // Answers null on success and passes the error on otherwise.
    t.add("prepare_update", CommandRun::main, [](Core& core) -> Result {
        auto done = prepare_update(core);
        if (!done)
            return std::unexpected(done.error());
        return OrderedJson(nullptr);
    });
    t.add("set_strict_mode", CommandRun::main, {"enabled"},
          [](Core& core, bool enabled) { return state_after(core, set_strict_mode(core, enabled)); });
    // Answers with the prompt JSON rather than the state; confirm_emergency_exit below answers
    // with the state once the typed text is accepted.
    t.add("request_emergency_exit", CommandRun::main, [](Core& core) -> Result {
        auto prompt = request_emergency_exit(core);
        if (!prompt)
            return std::unexpected(prompt.error());
        return to_json(*prompt);
    });
    t.add("confirm_emergency_exit", CommandRun::main, {"typed"},
          [](Core& core, std::string typed) { return state_after(core, confirm_emergency_exit(core, typed)); });
    t.add("cancel_emergency_exit", CommandRun::main, [](Core& core) -> Result {
        cancel_emergency_exit(core);
        return OrderedJson(nullptr);
    });
    t.add("create_profile", CommandRun::main, {"name"},
          [](Core& core, std::string name) { return state_after(core, create_profile(core, name)); });
    t.add("rename_profile", CommandRun::main, {"id", "name"}, [](Core& core, std::string id, std::string name) {
        return state_after(core, rename_profile(core, id, name));
    });
    t.add("delete_profile", CommandRun::main, {"id"},
          [](Core& core, std::string id) { return state_after(core, delete_profile(core, id)); });
    t.add("set_active_profile", CommandRun::main, {"id"},
          [](Core& core, std::string id) { return state_after(core, set_active_profile(core, id)); });
    // Five keys bind to five parameters in order, with "profileId" going to profile and "days"
    // read as a list of std::uint8_t.
    t.add("add_schedule", CommandRun::main, {"name", "days", "start", "end", "profileId"},
          [](Core& core, std::string name, std::vector<std::uint8_t> days, std::string start, std::string end,
             std::string profile) { return state_after(core, add_schedule(core, name, days, start, end, profile)); });
    t.add("remove_schedule", CommandRun::main, {"id"},
          [](Core& core, std::string id) { return state_after(core, remove_schedule(core, id)); });
    t.add("set_schedule_enabled", CommandRun::main, {"id", "enabled"}, [](Core& core, std::string id, bool enabled) {
        return state_after(core, set_schedule_enabled(core, id, enabled));
    });
    // Answers with the stats JSON alone.
    t.add("get_stats", CommandRun::main, [](Core& core) -> Result { return to_json(get_stats(core)); });
    t.add("set_launch_at_startup", CommandRun::main, {"enabled"},
          [](Core& core, bool enabled) { return state_after(core, set_launch_at_startup(core, enabled)); });
    t.add("set_notifications", CommandRun::main, {"enabled"}, [](Core& core, bool enabled) {
        set_notifications(core, enabled);
        return state_after(core);
    });
    t.add("set_hosts_mode", CommandRun::main, {"enabled"},
          [](Core& core, bool enabled) { return state_after(core, set_hosts_mode(core, enabled)); });
    t.add("set_app_preset", CommandRun::main, {"id", "enabled"}, [](Core& core, std::string id, bool enabled) {
        set_app_preset(core, id, enabled);
        return state_after(core);
    });
    // path is read into std::optional, so insert_custom_app can receive none and store no path.
    t.add("add_custom_app", CommandRun::main, {"name", "exe", "path"},
          [](Core& core, std::string name, std::string exe, std::optional<std::string> path) {
              return state_after(core, add_custom_app(core, name, exe, path));
          });
    t.add("add_custom_app_from_path", CommandRun::main, {"path"},
          [](Core& core, std::string path) { return state_after(core, add_custom_app_from_path(core, path)); });
    t.add("remove_custom_app", CommandRun::main, {"id"}, [](Core& core, std::string id) {
        remove_custom_app(core, id);
        return state_after(core);
    });
    t.add("set_site_preset", CommandRun::main, {"id", "enabled"}, [](Core& core, std::string id, bool enabled) {
        set_site_preset(core, id, enabled);
        return state_after(core);
    });
    t.add("add_custom_site", CommandRun::main, {"input"},
          [](Core& core, std::string input) { return state_after(core, add_custom_site(core, input)); });
    t.add("remove_custom_site", CommandRun::main, {"domain"}, [](Core& core, std::string domain) {
        remove_custom_site(core, domain);
        return state_after(core);
    });
    // Detects browsers anew on each call; nothing is cached here.
    t.add("get_browsers", CommandRun::main, [](Core& core) -> Result { return to_json(detect(core)); });
    // Both open commands answer null on success rather than the state.
    t.add("open_extension_folder", CommandRun::main, [](Core& core) { return open_extension_folder(core); });
    t.add("open_browser_extensions", CommandRun::main, {"browserPath"},
          [](Core& core, std::string path) { return open_browser_extensions(core, path); });
}

CommandResult invoke_command(Core& core, std::string_view name, const Json& args)
{
    // A function-local static is initialized once, on first use, with thread-safe start-up
    // guaranteed by the language. Calls after that share the const table without locking.
    static const CommandTable table = [] {
        CommandTable t;
        register_core_commands(t);
        return t;
    }();
    return table.invoke(core, name, args);
}

} // namespace vx
