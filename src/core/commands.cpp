#include "core/commands.h"

#include <algorithm>
#include <array>
#include <limits>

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

using Result = std::expected<OrderedJson, std::string>;
using Body = Result (*)(Core&, CommandArgs&);

struct Command {
    std::string_view name;
    CommandRun run;
    Body body;
};

// What a body that changed something answers: the state after the change.
Result state_after(Core& core, const std::expected<void, std::string>& done)
{
    if (!done)
        return std::unexpected(done.error());
    return state_json(core);
}

Result state_after(Core& core)
{
    return state_json(core);
}

Result bad_args(const CommandArgs& args)
{
    return std::unexpected(args.error());
}

std::string account_unavailable()
{
    return std::string(localize("Hesap sistemi henüz açık değil.", "The account system isn't available yet."));
}

// The shape of the account status when no account layer answers.
OrderedJson signed_out_status()
{
    OrderedJson j = OrderedJson::object();
    j["enabled"] = false;
    j["email"] = nullptr;
    j["name"] = nullptr;
    j["online"] = true;
    j["synced"] = nullptr;
    return j;
}

BrowserList detect(Core& core)
{
    return core.services.detect_browsers ? core.services.detect_browsers() : BrowserList{};
}

// Browsers of the Firefox family can't open Chromium's extension page.
bool firefox_family(const InstalledBrowser& browser)
{
    std::string text = ascii_lower(browser.name + "\n" + browser.path);
    for (std::string_view mark : {"firefox", "librewolf", "waterfox", "floorp"})
        if (text.find(mark) != std::string::npos)
            return true;
    return false;
}

Result open_browser_extensions(Core& core, std::string_view browser_path)
{
    BrowserList list = detect(core);
    auto it = std::find_if(list.installed.begin(), list.installed.end(),
                           [&](const InstalledBrowser& b) { return same_path_text(b.path, browser_path); });
    if (it == list.installed.end())
        return std::unexpected(std::string(localize("Bilinmeyen tarayıcı", "Unknown browser")));
    if (!core.services.desktop)
        return std::unexpected(std::string("no desktop to start programs"));
    // The detected browser's own path is started, never the text the page sent.
    std::string page = firefox_family(*it) ? "about:addons" : "chrome://extensions";
    auto started = core.services.desktop->start_program(it->path, {page});
    if (!started)
        return std::unexpected(started.error());
    return OrderedJson(nullptr);
}

Result open_extension_folder(Core& core)
{
    if (!core.services.write_extension_folders || !core.services.desktop)
        return std::unexpected(std::string("extension folders are not available"));
    auto folder = core.services.write_extension_folders(core.data_dir);
    if (!folder)
        return std::unexpected(folder.error());
    auto opened = core.services.desktop->open_with_default(path_text(*folder));
    if (!opened)
        return std::unexpected(opened.error());
    return OrderedJson(nullptr);
}

// The page's order.
const std::array<Command, 46> commands{{
    {"get_state", CommandRun::main, [](Core& core, CommandArgs&) { return state_after(core); }},
    {"start_session", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool pomodoro = false;
         std::uint32_t focus = 0, pause = 0;
         if (!a.read("pomodoro", pomodoro) || !a.read("focusMin", focus) || !a.read("breakMin", pause))
             return bad_args(a);
         return state_after(core, start_session(core, pomodoro, focus, pause));
     }},
    {"stop_session", CommandRun::main,
     [](Core& core, CommandArgs&) { return state_after(core, stop_session(core)); }},
    {"set_onboarded", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool done = false;
         if (!a.read("done", done))
             return bad_args(a);
         set_onboarded(core, done);
         return state_after(core);
     }},
    {"set_language", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string language;
         if (!a.read("language", language))
             return bad_args(a);
         return state_after(core, set_language(core, language));
     }},
    {"set_theme", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string theme;
         if (!a.read("theme", theme))
             return bad_args(a);
         return state_after(core, set_theme(core, theme));
     }},
    {"set_dino_name", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string name;
         if (!a.read("name", name))
             return bad_args(a);
         return state_after(core, set_dino_name(core, name));
     }},
    {"ack_dino_level", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::uint8_t level = 0;
         if (!a.read("level", level))
             return bad_args(a);
         ack_dino_level(core, level);
         return state_after(core);
     }},
    {"equip_item", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         if (!a.read("id", id))
             return bad_args(a);
         return state_after(core, equip_item(core, id));
     }},
    {"set_dino_color", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string color;
         if (!a.read("color", color))
             return bad_args(a);
         return state_after(core, set_dino_color(core, color));
     }},
    {"unequip_item", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string slot;
         if (!a.read("slot", slot))
             return bad_args(a);
         return state_after(core, unequip_item(core, slot));
     }},
    {"get_pet_state", CommandRun::main, [](Core& core, CommandArgs&) -> Result { return to_json(get_pet_state(core)); }},
    {"set_companion", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool enabled = false;
         std::string when;
         if (!a.read("enabled", enabled) || !a.read("when", when))
             return bad_args(a);
         return state_after(core, set_companion(core, enabled, when));
     }},
    {"show_main_window", CommandRun::main,
     [](Core& core, CommandArgs&) -> Result {
         show_main_window(core);
         return OrderedJson(nullptr);
     }},
    {"prepare_update", CommandRun::main,
     [](Core& core, CommandArgs&) -> Result {
         auto done = prepare_update(core);
         if (!done)
             return std::unexpected(done.error());
         return OrderedJson(nullptr);
     }},
    {"account_status", CommandRun::task,
     [](Core& core, CommandArgs&) -> Result {
         if (!core.services.account_status)
             return std::unexpected(account_unavailable());
         return core.services.account_status();
     }},
    {"account_sign_in", CommandRun::task,
     [](Core& core, CommandArgs& a) -> Result {
         std::string email, password;
         if (!a.read("email", email) || !a.read("password", password))
             return bad_args(a);
         if (!core.services.account_sign_in)
             return std::unexpected(account_unavailable());
         return core.services.account_sign_in(std::move(email), std::move(password));
     }},
    {"account_sign_out", CommandRun::main,
     [](Core& core, CommandArgs&) -> Result {
         if (!core.services.account_sign_out)
             return signed_out_status();
         return core.services.account_sign_out();
     }},
    {"set_strict_mode", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool enabled = false;
         if (!a.read("enabled", enabled))
             return bad_args(a);
         return state_after(core, set_strict_mode(core, enabled));
     }},
    {"request_emergency_exit", CommandRun::main,
     [](Core& core, CommandArgs&) -> Result {
         auto prompt = request_emergency_exit(core);
         if (!prompt)
             return std::unexpected(prompt.error());
         return to_json(*prompt);
     }},
    {"confirm_emergency_exit", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string typed;
         if (!a.read("typed", typed))
             return bad_args(a);
         return state_after(core, confirm_emergency_exit(core, typed));
     }},
    {"cancel_emergency_exit", CommandRun::main,
     [](Core& core, CommandArgs&) -> Result {
         cancel_emergency_exit(core);
         return OrderedJson(nullptr);
     }},
    {"create_profile", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string name;
         if (!a.read("name", name))
             return bad_args(a);
         return state_after(core, create_profile(core, name));
     }},
    {"rename_profile", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id, name;
         if (!a.read("id", id) || !a.read("name", name))
             return bad_args(a);
         return state_after(core, rename_profile(core, id, name));
     }},
    {"delete_profile", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         if (!a.read("id", id))
             return bad_args(a);
         return state_after(core, delete_profile(core, id));
     }},
    {"set_active_profile", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         if (!a.read("id", id))
             return bad_args(a);
         return state_after(core, set_active_profile(core, id));
     }},
    {"add_schedule", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string name, start, end, profile;
         std::vector<std::uint8_t> days;
         if (!a.read("name", name) || !a.read("days", days) || !a.read("start", start) || !a.read("end", end)
             || !a.read("profileId", profile))
             return bad_args(a);
         return state_after(core, add_schedule(core, name, days, start, end, profile));
     }},
    {"remove_schedule", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         if (!a.read("id", id))
             return bad_args(a);
         return state_after(core, remove_schedule(core, id));
     }},
    {"set_schedule_enabled", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         bool enabled = false;
         if (!a.read("id", id) || !a.read("enabled", enabled))
             return bad_args(a);
         return state_after(core, set_schedule_enabled(core, id, enabled));
     }},
    {"get_stats", CommandRun::main, [](Core& core, CommandArgs&) -> Result { return to_json(get_stats(core)); }},
    {"set_launch_at_startup", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool enabled = false;
         if (!a.read("enabled", enabled))
             return bad_args(a);
         return state_after(core, set_launch_at_startup(core, enabled));
     }},
    {"set_notifications", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool enabled = false;
         if (!a.read("enabled", enabled))
             return bad_args(a);
         set_notifications(core, enabled);
         return state_after(core);
     }},
    {"set_hosts_mode", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         bool enabled = false;
         if (!a.read("enabled", enabled))
             return bad_args(a);
         return state_after(core, set_hosts_mode(core, enabled));
     }},
    {"set_app_preset", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         bool enabled = false;
         if (!a.read("id", id) || !a.read("enabled", enabled))
             return bad_args(a);
         set_app_preset(core, id, enabled);
         return state_after(core);
     }},
    {"add_custom_app", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string name, exe;
         std::optional<std::string> path;
         if (!a.read("name", name) || !a.read("exe", exe) || !a.read("path", path))
             return bad_args(a);
         return state_after(core, add_custom_app(core, name, exe, path));
     }},
    {"add_custom_app_from_path", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string path;
         if (!a.read("path", path))
             return bad_args(a);
         return state_after(core, add_custom_app_from_path(core, path));
     }},
    {"remove_custom_app", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         if (!a.read("id", id))
             return bad_args(a);
         remove_custom_app(core, id);
         return state_after(core);
     }},
    {"set_site_preset", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string id;
         bool enabled = false;
         if (!a.read("id", id) || !a.read("enabled", enabled))
             return bad_args(a);
         set_site_preset(core, id, enabled);
         return state_after(core);
     }},
    {"add_custom_site", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string input;
         if (!a.read("input", input))
             return bad_args(a);
         return state_after(core, add_custom_site(core, input));
     }},
    {"remove_custom_site", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string domain;
         if (!a.read("domain", domain))
             return bad_args(a);
         remove_custom_site(core, domain);
         return state_after(core);
     }},
    {"get_browsers", CommandRun::main, [](Core& core, CommandArgs&) -> Result { return to_json(detect(core)); }},
    {"open_extension_folder", CommandRun::main, [](Core& core, CommandArgs&) { return open_extension_folder(core); }},
    {"open_browser_extensions", CommandRun::main,
     [](Core& core, CommandArgs& a) -> Result {
         std::string path;
         if (!a.read("browserPath", path))
             return bad_args(a);
         return open_browser_extensions(core, path);
     }},
    {"list_running_apps", CommandRun::task,
     [](Core& core, CommandArgs&) -> Result {
         return core.services.list_running_apps ? core.services.list_running_apps() : OrderedJson::array();
     }},
    {"list_installed_apps", CommandRun::task,
     [](Core& core, CommandArgs&) -> Result {
         return core.services.list_installed_apps ? core.services.list_installed_apps() : OrderedJson::array();
     }},
    {"get_app_icons", CommandRun::task,
     [](Core& core, CommandArgs& a) -> Result {
         std::vector<std::string> paths;
         if (!a.read("paths", paths))
             return bad_args(a);
         return core.services.get_app_icons ? core.services.get_app_icons(std::move(paths)) : OrderedJson::object();
     }},
}};

const Command* find_command(std::string_view name)
{
    auto it = std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == name; });
    return it == commands.end() ? nullptr : &*it;
}

// How a JSON value shows in an argument error.
std::string describe(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return "null";
    case Json::value_t::boolean:
        return fill("boolean `{}`", {value.get<bool>() ? "true" : "false"});
    case Json::value_t::number_unsigned:
    case Json::value_t::number_integer:
        return fill("integer `{}`", {value.dump()});
    case Json::value_t::number_float:
        return fill("floating point `{}`", {value.dump()});
    case Json::value_t::string:
        return fill("string {}", {value.dump(-1, ' ', false, Json::error_handler_t::replace)});
    case Json::value_t::array:
        return "sequence";
    case Json::value_t::object:
        return "map";
    default:
        return "value";
    }
}

// An unsigned integer of at most `max`, or the reason it is not one.
std::expected<std::uint64_t, std::string> unsigned_value(const Json& value, std::uint64_t max, std::string_view type)
{
    std::uint64_t out = 0;
    if (read_unsigned(&value, max, out))
        return out;
    if (value.is_number_integer())
        return std::unexpected(fill("invalid value: {}, expected {}", {describe(value), type}));
    return std::unexpected(fill("invalid type: {}, expected {}", {describe(value), type}));
}

} // namespace

std::optional<CommandRun> command_run(std::string_view name)
{
    const Command* command = find_command(name);
    if (!command)
        return std::nullopt;
    return command->run;
}

const std::vector<std::string_view>& command_names()
{
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        for (const Command& c : commands)
            out.push_back(c.name);
        return out;
    }();
    return names;
}

const Json* CommandArgs::find(std::string_view key) const
{
    if (!args_.is_object())
        return nullptr;
    auto it = args_.find(key);
    return it == args_.end() ? nullptr : &*it;
}

bool CommandArgs::fail(std::string_view key, std::string reason)
{
    if (error_.empty())
        error_ = fill("invalid args `{}` for command `{}`: {}", {key, command_, reason});
    return false;
}

bool CommandArgs::read(std::string_view key, std::string& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_string())
        return fail(key, fill("invalid type: {}, expected a string", {describe(*value)}));
    out = value->get<std::string>();
    return true;
}

bool CommandArgs::read(std::string_view key, bool& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_boolean())
        return fail(key, fill("invalid type: {}, expected a boolean", {describe(*value)}));
    out = value->get<bool>();
    return true;
}

bool CommandArgs::read(std::string_view key, std::uint32_t& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    auto number = unsigned_value(*value, std::numeric_limits<std::uint32_t>::max(), "u32");
    if (!number)
        return fail(key, number.error());
    out = static_cast<std::uint32_t>(*number);
    return true;
}

bool CommandArgs::read(std::string_view key, std::uint8_t& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    auto number = unsigned_value(*value, std::numeric_limits<std::uint8_t>::max(), "u8");
    if (!number)
        return fail(key, number.error());
    out = static_cast<std::uint8_t>(*number);
    return true;
}

bool CommandArgs::read(std::string_view key, std::vector<std::uint8_t>& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_array())
        return fail(key, fill("invalid type: {}, expected a sequence", {describe(*value)}));
    std::vector<std::uint8_t> items;
    for (const Json& item : *value) {
        auto number = unsigned_value(item, std::numeric_limits<std::uint8_t>::max(), "u8");
        if (!number)
            return fail(key, number.error());
        items.push_back(static_cast<std::uint8_t>(*number));
    }
    out = std::move(items);
    return true;
}

bool CommandArgs::read(std::string_view key, std::vector<std::string>& out)
{
    const Json* value = find(key);
    if (!value)
        return fail(key, fill("command {} missing required key {}", {command_, key}));
    if (!value->is_array())
        return fail(key, fill("invalid type: {}, expected a sequence", {describe(*value)}));
    std::vector<std::string> items;
    for (const Json& item : *value) {
        if (!item.is_string())
            return fail(key, fill("invalid type: {}, expected a string", {describe(item)}));
        items.push_back(item.get<std::string>());
    }
    out = std::move(items);
    return true;
}

bool CommandArgs::read(std::string_view key, std::optional<std::string>& out)
{
    const Json* value = find(key);
    if (!value || value->is_null()) {
        out.reset();
        return true;
    }
    if (!value->is_string())
        return fail(key, fill("invalid type: {}, expected a string or null", {describe(*value)}));
    out = value->get<std::string>();
    return true;
}

std::expected<OrderedJson, std::string> invoke_command(Core& core, std::string_view name, const Json& args)
{
    const Command* command = find_command(name);
    if (!command)
        return std::unexpected(fill("command {} not found", {name}));
    CommandArgs reader(name, args);
    return command->body(core, reader);
}

} // namespace vx
