#pragma once
// What both hosts do with a message from the page: read the call, admit a
// plugin command through the capability table, run it on the pool or the
// main thread, or hand a program command to the handler, and settle the
// page's promise. `Host` is a host's `App::Impl`; it brings its windows
// (`find`), its way to answer (`settle` on the main thread, `reply_later`
// from a worker), the pool, the alive flag and the handlers.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/post.hpp>

#include "webview/exception_filter.h"
#include "webview/native_window.h"
#include "webview/page_calls.h"
#include "webview/plugin_commands.h"

namespace vx {

template <class Host>
void dispatch_page_call(Host& host, std::string label, std::uint64_t serial, const std::string& text)
{
    auto* record = host.find(label, serial);
    if (!record)
        return;
    std::optional<PageCall> page_call = read_page_call(text);
    if (!page_call)
        return; // not ours: no id to answer
    const std::int64_t id = page_call->id;
    if (page_call->refusal) {
        host.settle(label, serial, id, std::unexpected(*page_call->refusal));
        return;
    }
    const std::string& name = page_call->name;
    const Json& arguments = page_call->args;

    if (name.starts_with("plugin:")) {
        auto admitted = host.plugins.admit(name, label);
        if (!admitted) {
            host.settle(label, serial, id, std::unexpected(admitted.error()));
            return;
        }
        const PluginCommands::Entry& entry = **admitted;
        if (entry.run == PluginRun::pool) {
            boost::asio::post(
                host.pool, [&host, alive = host.alive, label, serial, id, name, &entry, arguments = Json(arguments)] {
                    PluginCall call{host.app.context(), label, {}, host.app, {}};
                    CommandResult result = call_filtered(name, [&] {
                        return PluginCommands::run(entry, call, arguments)
                            .value_or(std::unexpected("command " + name + " gave no answer"));
                    });
                    if (alive->load())
                        host.reply_later(label, serial, id, std::move(result));
                });
            return;
        }
        PluginCall call{host.app.context(), label, NativeWindow{record->window}, host.app,
                        [&host, alive = host.alive, label, serial, id](const CommandResult& result) {
                            if (alive->load())
                                host.settle(label, serial, id, result);
                        }};
        std::optional<CommandResult> result
            = call_filtered(name, [&] { return PluginCommands::run(entry, call, arguments); });
        if (result) // none: the command settles the call later
            host.settle(label, serial, id, *result);
        return;
    }
    if (!host.handler) {
        host.settle(label, serial, id, std::unexpected("command " + name + " not found"));
        return;
    }
    if (host.on_pool && host.on_pool(name)) {
        boost::asio::post(
            host.pool,
            [&host, alive = host.alive, handler = host.handler, label, serial, id, name, arguments = Json(arguments)] {
                CommandResult result = call_filtered(name, [&] { return handler(label, name, arguments); });
                if (alive->load())
                    host.reply_later(label, serial, id, std::move(result));
            });
        return;
    }
    host.settle(label, serial, id, call_filtered(name, [&] { return host.handler(label, name, arguments); }));
}

} // namespace vx
