#pragma once
// A table of named commands with typed bodies, shared by the core's
// commands (core/command_table.h) and the web view's plugin commands
// (webview/plugin_commands.h). Each is registered once: the keys name the
// JSON arguments, in the order of the body's parameters after its first
// (the context it runs with), and the parameter types say how each is read
// (util/command_args.h). The first failed read answers the call; the body
// never runs with bad arguments.

#include <algorithm>
#include <array>
#include <cassert>
#include <cstddef>
#include <expected>
#include <functional>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "util/command_args.h"

namespace vx {

namespace detail {

template <class>
struct CommandParams;
template <class R, class First, class... A>
struct CommandParams<R (*)(First, A...)> {
    using Values = std::tuple<std::remove_cvref_t<A>...>;
};
template <class C, class R, class First, class... A>
struct CommandParams<R (C::*)(First, A...) const> : CommandParams<R (*)(First, A...)> { };
template <class C, class R, class First, class... A>
struct CommandParams<R (C::*)(First, A...)> : CommandParams<R (*)(First, A...)> { };

// The values a body reads, after its context.
template <class F>
using CommandValues = typename CommandParams<decltype(&std::remove_cvref_t<F>::operator())>::Values;

} // namespace detail

// `Context` is what every body gets first (Core&, PluginCall&), `Reply` what
// it answers (an error text is an unexpected one), `Run` where it runs.
template <class Context, class Reply, class Run>
class TypedCommands {
public:
    using Body = std::function<Reply(Context, CommandArgs&)>;

    struct Entry {
        std::string_view name;
        Run run;
        std::vector<std::string_view> keys;
        Body body;
    };

    // A command with arguments: `keys[i]` fills the body's parameter i + 1.
    template <std::size_t N, class F>
    void add(std::string_view name, Run run, const std::string_view (&keys)[N], F body)
    {
        using Values = detail::CommandValues<F>;
        static_assert(std::tuple_size_v<Values> == N, "one key for each parameter after the context");
        std::array<std::string_view, N> names;
        std::copy(std::begin(keys), std::end(keys), names.begin());
        add_erased(name, run, {names.begin(), names.end()},
                   [names, body = std::move(body)](Context context, CommandArgs& args) -> Reply {
                       Values values{};
                       bool read = [&]<std::size_t... I>(std::index_sequence<I...>) {
                           return (args.read(names[I], std::get<I>(values)) && ...);
                       }(std::make_index_sequence<N>{});
                       if (!read)
                           return Reply(std::unexpected(args.error()));
                       return std::apply([&](auto&... v) -> Reply { return body(context, std::move(v)...); }, values);
                   });
    }

    // A command without arguments; whatever the page sends is ignored.
    template <class F>
    void add(std::string_view name, Run run, F body)
    {
        add_erased(name, run, {},
                   [body = std::move(body)](Context context, CommandArgs&) -> Reply { return body(context); });
    }

    // None when no command has this name (compared byte for byte).
    const Entry* find(std::string_view name) const
    {
        auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.name == name; });
        return it == entries_.end() ? nullptr : &*it;
    }

    // The commands in the order they were registered.
    const std::vector<Entry>& entries() const { return entries_; }

private:
    void add_erased(std::string_view name, Run run, std::vector<std::string_view> keys, Body body)
    {
        assert(!find(name) && "a command is registered once");
        entries_.push_back(Entry{name, run, std::move(keys), std::move(body)});
    }

    std::vector<Entry> entries_;
};

} // namespace vx
