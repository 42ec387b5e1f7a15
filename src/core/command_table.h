#pragma once
// The page's commands by name. Each is registered once, with a typed body:
// the keys name the JSON arguments, in the order of the body's parameters
// after Core&, and the parameter types say how each is read. Adding a
// command is one `add` and its body.
//
//     table.add("rename_profile", CommandRun::main, {"id", "name"},
//               [](Core& core, std::string id, std::string name) -> CommandResult { ... });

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

#include "util/command_args.h"
#include "util/json.h"

namespace vx {

struct Core;

using CommandResult = std::expected<OrderedJson, std::string>;

// Where a command runs: on the thread that delivers the call, or on the
// pool of blocking workers.
enum class CommandRun { main, task };

namespace detail {

template <class>
struct CommandParams;
template <class R, class... A>
struct CommandParams<R (*)(Core&, A...)> {
    using Values = std::tuple<std::remove_cvref_t<A>...>;
};
template <class C, class R, class... A>
struct CommandParams<R (C::*)(Core&, A...) const> : CommandParams<R (*)(Core&, A...)> { };
template <class C, class R, class... A>
struct CommandParams<R (C::*)(Core&, A...)> : CommandParams<R (*)(Core&, A...)> { };

template <class F>
using CommandValues = typename CommandParams<decltype(&std::remove_cvref_t<F>::operator())>::Values;

} // namespace detail

class CommandTable {
public:
    using Body = std::function<CommandResult(Core&, CommandArgs&)>;

    struct Entry {
        std::string_view name;
        CommandRun run;
        std::vector<std::string_view> keys;
        Body body;
    };

    // A command with arguments: `keys[i]` fills the body's parameter i + 1.
    // The arguments are read in order and the first failed read answers the
    // call; the body never runs with bad arguments.
    template <std::size_t N, class F>
    void add(std::string_view name, CommandRun run, const std::string_view (&keys)[N], F body)
    {
        using Values = detail::CommandValues<F>;
        static_assert(std::tuple_size_v<Values> == N, "one key for each parameter after Core&");
        std::array<std::string_view, N> names;
        std::copy(std::begin(keys), std::end(keys), names.begin());
        add_erased(name, run, {names.begin(), names.end()},
                   [names, body = std::move(body)](Core& core, CommandArgs& args) -> CommandResult {
                       Values values{};
                       bool read = [&]<std::size_t... I>(std::index_sequence<I...>) {
                           return (args.read(names[I], std::get<I>(values)) && ...);
                       }(std::make_index_sequence<N>{});
                       if (!read)
                           return std::unexpected(args.error());
                       return std::apply([&](auto&... v) -> CommandResult { return body(core, std::move(v)...); },
                                         values);
                   });
    }

    // A command without arguments; whatever the page sends is ignored.
    template <class F>
    void add(std::string_view name, CommandRun run, F body)
    {
        add_erased(name, run, {},
                   [body = std::move(body)](Core& core, CommandArgs&) -> CommandResult { return body(core); });
    }

    // None when no command has this name (compared byte for byte).
    const Entry* find(std::string_view name) const;
    // The commands in the order they were registered.
    const std::vector<Entry>& entries() const { return entries_; }

    // Runs one command to its end on the calling thread, task commands
    // included (their caller moves them to the pool). An unknown name is
    // refused with a text naming it.
    CommandResult invoke(Core& core, std::string_view name, const Json& args) const;

private:
    void add_erased(std::string_view name, CommandRun run, std::vector<std::string_view> keys, Body body);

    std::vector<Entry> entries_;
};

} // namespace vx
