#pragma once
// The page's plugin commands ("plugin:<plugin>|<command>") by name, as the
// core's CommandTable holds the program's own: each registered once, with
// where it runs and a typed body. The keys name the JSON arguments in the
// order of the body's parameters after PluginCall&, and the parameter types
// say how each is read (util/command_args.h); a bad argument answers the
// page before the body runs.
//
//     table.add("plugin:opener|open_url", PluginRun::main, {"url"},
//               [](PluginCall& call, std::string url) -> CommandResult { ... });
//
// A host asks `admit` about every plugin command a page sends: that is the
// one place where the capability tables (capabilities.h) are consulted.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/event_sink.h"
#include "util/command_args.h"
#include "util/json.h"
#include "webview/config.h"
#include "webview/native_window.h"

namespace vx {

namespace updater {
class Updater;
}

using CommandResult = std::expected<OrderedJson, std::string>;

// Where a plugin command runs: on the main thread, which owns the windows,
// or on the host's pool of blocking workers (it waits on the network or on
// another program).
enum class PluginRun { main, pool };

// What a plugin command's body may use.
struct PluginCall {
    const AppContext& context;
    std::string window;  // the calling window's label
    NativeWindow native; // the calling window; main-thread commands only
    EventSink& events;   // events to every window
    // Settles the call from a later turn of the main loop; does nothing once
    // the application or the calling page is gone. For main-thread commands
    // that answer later (a dialog).
    std::function<void(const CommandResult&)> settle_later;
};

// A body's answer; none when it settles the call later through
// `PluginCall::settle_later`.
using PluginReply = std::optional<CommandResult>;

namespace detail {

template <class>
struct PluginParams;
template <class R, class... A>
struct PluginParams<R (*)(PluginCall&, A...)> {
    using Values = std::tuple<std::remove_cvref_t<A>...>;
};
template <class C, class R, class... A>
struct PluginParams<R (C::*)(PluginCall&, A...) const> : PluginParams<R (*)(PluginCall&, A...)> { };
template <class C, class R, class... A>
struct PluginParams<R (C::*)(PluginCall&, A...)> : PluginParams<R (*)(PluginCall&, A...)> { };

template <class F>
using PluginValues = typename PluginParams<decltype(&std::remove_cvref_t<F>::operator())>::Values;

} // namespace detail

class PluginCommands {
public:
    using Body = std::function<PluginReply(PluginCall&, CommandArgs&)>;

    struct Entry {
        std::string_view name; // "plugin:" + plugin + "|" + command
        PluginRun run;
        std::vector<std::string_view> keys;
        Body body;
    };

    // A command with arguments: `keys[i]` fills the body's parameter i + 1.
    template <std::size_t N, class F>
    void add(std::string_view name, PluginRun run, const std::string_view (&keys)[N], F body)
    {
        using Values = detail::PluginValues<F>;
        static_assert(std::tuple_size_v<Values> == N, "one key for each parameter after PluginCall&");
        std::array<std::string_view, N> names;
        std::copy(std::begin(keys), std::end(keys), names.begin());
        add_erased(name, run, {names.begin(), names.end()},
                   [names, body = std::move(body)](PluginCall& call, CommandArgs& args) -> PluginReply {
                       Values values{};
                       bool read = [&]<std::size_t... I>(std::index_sequence<I...>) {
                           return (args.read(names[I], std::get<I>(values)) && ...);
                       }(std::make_index_sequence<N>{});
                       if (!read)
                           return CommandResult(std::unexpected(args.error()));
                       return std::apply([&](auto&... v) -> PluginReply { return body(call, std::move(v)...); },
                                         values);
                   });
    }

    // A command without arguments; whatever the page sends is ignored.
    template <class F>
    void add(std::string_view name, PluginRun run, F body)
    {
        add_erased(name, run, {},
                   [body = std::move(body)](PluginCall& call, CommandArgs&) -> PluginReply { return body(call); });
    }

    // None when no command has this name (compared byte for byte).
    const Entry* find(std::string_view name) const
    {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
        return it == entries_.end() ? nullptr : &*it;
    }

    // The commands in the order they were registered.
    const std::vector<Entry>& entries() const { return entries_; }

    // Decides a plugin command sent by a page of `window`: the capability
    // tables first, then the registry. The refusal is the text the page
    // sees.
    std::expected<const Entry*, std::string> admit(std::string_view name, std::string_view window) const;

    // Runs an admitted command to its end on the calling thread: a main
    // command on the main thread, a pool command on the worker the host
    // chose.
    static PluginReply run(const Entry& entry, PluginCall& call, const Json& args)
    {
        // Errors name the command as the page knows it, after its plugin.
        std::string_view command = entry.name.substr(entry.name.find('|') + 1);
        CommandArgs reader(command, args);
        return entry.body(call, reader);
    }

private:
    void add_erased(std::string_view name, PluginRun run, std::vector<std::string_view> keys, Body body)
    {
        assert(!find(name) && "a plugin command is registered once");
        entries_.push_back(Entry{name, run, std::move(keys), std::move(body)});
    }

    std::vector<Entry> entries_;
};

// The app and event commands, which need nothing of the platform.
void register_app_commands(PluginCommands& table);

// Every plugin command of the program: the app and event commands, the
// window drag, the opener, the dialog and the updater
// (program_plugins.cpp). `updater` answers the updater's commands (it is
// not used while the table is made, so any Updater serves a table that is
// only listed) and must outlive the table.
PluginCommands program_plugin_commands(updater::Updater& updater);

} // namespace vx
