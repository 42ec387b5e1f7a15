#pragma once
// The page's side of the command bridge as text: the calls the page sends
// and the scripts that answer it, the same for both hosts.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "webview/app.h"

namespace vx {

// A command message from the page: {"id": n, "cmd": "name", "args": {...}}.
struct PageCall {
    std::int64_t id = 0;
    std::string name;
    Json args = Json::object();
    // Set when the message is refused before any command runs; the page
    // gets it as the call's error.
    std::optional<std::string> refusal;
};

// None when the text is not a call of ours (no numeric id to answer).
std::optional<PageCall> read_page_call(const std::string& text);

// The script that settles call `id`: the value or the error travels as
// JSON text inside a JSON string, parsed on the page.
std::string settle_script(std::int64_t id, const CommandResult& result);

// The script that hands `event` with its payload to the page's listeners.
std::string dispatch_script(std::string_view event, const OrderedJson& payload);

} // namespace vx
