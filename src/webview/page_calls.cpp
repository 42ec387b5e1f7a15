/*
 * Reads the page's command messages and builds the scripts that answer it. `read_page_call` gives
 * none only when there is no integer id to answer; any other bad message still comes back, with a
 * refusal the caller settles as the call's error. Both scripts test `window.__VX__` first, so on a
 * page without the bridge they do nothing.
 */
#include "webview/page_calls.h"

namespace vx {

std::optional<PageCall> read_page_call(const std::string& text)
{
    auto message = parse_json_strict(text);
    if (!message || !message->is_object() || !message->contains("id") || !(*message)["id"].is_number_integer())
        return std::nullopt;
    PageCall call;
    call.id = (*message)["id"].get<std::int64_t>();
    const Json* cmd = message->contains("cmd") ? &(*message)["cmd"] : nullptr;
    const Json* args = message->contains("args") ? &(*message)["args"] : nullptr;
    if (!cmd || !cmd->is_string()) {
        call.refusal = "invalid command message";
        return call;
    }
    call.name = cmd->get<std::string>();
    // A missing args leaves the default empty object; args that are present but not an object,
    // such as an array, are refused.
    if (args && !args->is_object()) {
        call.refusal = "invalid args for command " + call.name + ": expected an object";
        return call;
    }
    if (args)
        call.args = *args;
    return call;
}

std::string settle_script(std::int64_t id, const CommandResult& result)
{
    std::string text = result ? dump_compact(*result) : dump_compact(OrderedJson(result.error()));
    // The answer is encoded twice: a result {"a":1} becomes the text {"a":1}, sent as the JSON
    // string "{\"a\":1}", which the page parses itself; an error is first encoded as a JSON
    // string, then wrapped the same way.
    return "window.__VX__&&window.__VX__.settle(" + std::to_string(id) + "," + (result ? "true" : "false") + ","
        + dump_compact(OrderedJson(text)) + ")";
}

std::string dispatch_script(std::string_view event, const OrderedJson& payload)
{
    // The payload travels the same way, as its compact JSON text inside a JSON string.
    return "window.__VX__&&window.__VX__.dispatch(" + dump_compact(OrderedJson(std::string(event))) + ","
        + dump_compact(OrderedJson(dump_compact(payload))) + ")";
}

} // namespace vx
