/*
 * Serializes the session marker and parses its text. parse_session_json first requires strictly
 * valid JSON, then reads the nested session through session_from_json, then the four flat fields.
 * Any failing part refuses the whole marker.
 */
#include "core/session_marker.h"

#include <array>

namespace vx {

static constexpr std::array<std::string_view, 5> kMarkerKeys{"session", "strict", "pid", "exe", "cleanExit"};

OrderedJson to_json(const GuardState& marker)
{
    OrderedJson j = OrderedJson::object();
    j["session"] = to_json(marker.session);
    j["strict"] = marker.strict;
    j["pid"] = marker.pid;
    j["exe"] = marker.exe;
    j["cleanExit"] = marker.cleanExit;
    return j;
}

std::optional<GuardState> parse_session_json(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root)
        return std::nullopt;
    auto view = RecordView::of(*root, kMarkerKeys);
    if (!view)
        return std::nullopt;
    GuardState marker;
    // An absent session keeps the default session, which is not running, so start-up finds nothing
    // to resume. A present but unreadable one fails the whole marker.
    if (const Json* session = view->get("session")) {
        auto parsed = session_from_json(*session);
        if (!parsed)
            return std::nullopt;
        marker.session = std::move(*parsed);
    }
    bool ok = read_bool(view->get("strict"), marker.strict) && read_uint(view->get("pid"), marker.pid)
        && read_string(view->get("exe"), marker.exe) && read_bool(view->get("cleanExit"), marker.cleanExit);
    if (!ok)
        return std::nullopt;
    return marker;
}

} // namespace vx
