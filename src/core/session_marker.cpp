#include "core/session_marker.h"

#include <array>

#include "util/file_io.h"

namespace vx {

static constexpr std::array<std::string_view, 5> marker_keys{"session", "strict", "pid", "exe", "cleanExit"};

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
    auto view = RecordView::of(*root, marker_keys);
    if (!view)
        return std::nullopt;
    GuardState marker;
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

void write_session_json(const std::filesystem::path& data_dir, const GuardState& marker)
{
    (void)write_file_atomic(data_dir / "session.json", dump_compact(to_json(marker)));
}

std::optional<GuardState> read_session_json(const std::filesystem::path& data_dir)
{
    auto text = read_whole_file(data_dir / "session.json");
    if (!text)
        return std::nullopt;
    return parse_session_json(*text);
}

void ensure_guardian(ProcessControl* processes, const std::filesystem::path&, const GuardState&)
{
    if (!processes)
        return;
}

} // namespace vx
