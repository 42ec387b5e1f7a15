/*
 * Converts the live session to and from JSON. to_json writes all eleven fields as one object in
 * the same order as kSessionKeys, and session_from_json reads them back through a RecordView built
 * from that key list.
 */
#include "core/session_info.h"

#include <array>

namespace vx {

// The key list given to RecordView, in the same order as the writes in to_json.
static constexpr std::array<std::string_view, 11> kSessionKeys{
    "running",      "kind",     "phase",    "startedAtMs", "phaseStartedMs", "endsAtMs",
    "focusAccumMs", "focusMin", "breakMin", "cycle",       "label"};

OrderedJson to_json(const SessionInfo& s)
{
    OrderedJson j = OrderedJson::object();
    j["running"] = s.running;
    j["kind"] = s.kind;
    j["phase"] = s.phase;
    j["startedAtMs"] = s.startedAtMs;
    j["phaseStartedMs"] = s.phaseStartedMs;
    j["endsAtMs"] = s.endsAtMs;
    j["focusAccumMs"] = s.focusAccumMs;
    j["focusMin"] = s.focusMin;
    j["breakMin"] = s.breakMin;
    j["cycle"] = s.cycle;
    j["label"] = s.label;
    return j;
}

std::optional<SessionInfo> session_from_json(const Json& value)
{
    auto view = RecordView::of(value, kSessionKeys);
    if (!view)
        return std::nullopt;
    SessionInfo s;
    // The reads are chained with &&, so the first field that fails stops the parse and the whole
    // session is refused rather than returned partly filled.
    bool ok = read_bool(view->get("running"), s.running) && read_string(view->get("kind"), s.kind)
        && read_string(view->get("phase"), s.phase) && read_uint(view->get("startedAtMs"), s.startedAtMs)
        && read_uint(view->get("phaseStartedMs"), s.phaseStartedMs) && read_uint(view->get("endsAtMs"), s.endsAtMs)
        && read_uint(view->get("focusAccumMs"), s.focusAccumMs) && read_uint(view->get("focusMin"), s.focusMin)
        && read_uint(view->get("breakMin"), s.breakMin) && read_uint(view->get("cycle"), s.cycle)
        && read_string(view->get("label"), s.label);
    if (!ok)
        return std::nullopt;
    return s;
}

} // namespace vx
