/*
 * Keeps the statistics record: it parses and writes the record's JSON file, appends block events
 * and session records under fixed caps, paces disk writes, and turns the record into the figures
 * of the statistics screen. Callers hold Core's statistics lock around the record. record_block
 * and flush_stats take that lock themselves, while save_stats_now and save_stats_paced expect it
 * already held. All three share the StatsPace state that flush_stats reads later. Parsing accepts
 * the whole file or nothing, and build_stats_view places timestamps on the last seven local
 * calendar dates through the injected Clock.
 */
#include "core/stats.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <unordered_map>

#include "core/core.h"
#include "platform/file_io.h"
#include "util/clock.h"
#include "util/json_list.h"
#include "util/unicode.h"

namespace vx {
namespace {

// Each key list is in the order its to_json writes the keys.
constexpr std::array<std::string_view, 4> kStatsKeys{"events", "sessions", "total_focus_ms", "last_session_end_ms"};
constexpr std::array<std::string_view, 3> kEventKeys{"ts_ms", "kind", "name"};
constexpr std::array<std::string_view, 6> kSessionRecordKeys{"start_ms", "end_ms", "focus_ms",
                                                             "kind",     "blocks", "completed"};

constexpr std::size_t kMaxNameBytes = 253;

// Returns false when any of the three keys is missing or has the wrong type.
bool read_event(const Json& value, BlockEvent& event)
{
    auto view = RecordView::of(value, kEventKeys);
    if (!view || !view->has("ts_ms") || !view->has("kind") || !view->has("name"))
        return false;
    return read_uint(view->get("ts_ms"), event.ts_ms) && read_string(view->get("kind"), event.kind)
        && read_string(view->get("name"), event.name);
}

// Adapts session_record_from_json to the bool-and-out-parameter form that read_record_list takes;
// record is written only on success.
bool read_session_record(const Json& value, SessionRecord& record)
{
    auto read = session_record_from_json(value);
    if (read)
        record = std::move(*read);
    return read.has_value();
}

// Drops from the front, where the oldest entries sit because both lists are appended at the back.
// With 5001 events and a cap of 5000, only the first one goes.
template <class T>
void keep_newest(std::vector<T>& list, std::size_t cap)
{
    if (list.size() > cap)
        list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(list.size() - cap));
}

// Covers the C0 controls, DEL, the C1 range, and the Unicode line and paragraph separators.
bool is_control(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

// Zero-pads the year, month and day to four, two and two digits, matching the "YYYY-MM-DD" form of
// DayStat::date.
std::string format_date(CivilDate d)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
    return text;
}

// Hash for the (name, kind) keys of build_stats_view. The second hash is mixed with shifted copies
// of the first, so swapping the two strings generally changes the result.
struct PairHash {
    std::size_t operator()(const std::pair<std::string_view, std::string_view>& key) const
    {
        std::size_t h = std::hash<std::string_view>{}(key.first);
        return h ^ (std::hash<std::string_view>{}(key.second) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    }
};

} // namespace

// Needs strict JSON whose root object has both events and sessions; a failure reading either list
// or either total makes the whole parse fail.
std::optional<Stats> Stats::parse(std::string_view text)
{
    auto root = parse_json_strict(text);
    if (!root)
        return std::nullopt;
    auto view = RecordView::of(*root, kStatsKeys);
    if (!view || !view->has("events") || !view->has("sessions"))
        return std::nullopt;
    Stats stats;
    if (!read_record_list(*view->get("events"), stats.events, read_event)
        || !read_record_list(*view->get("sessions"), stats.sessions, read_session_record)
        || !read_uint(view->get("total_focus_ms"), stats.total_focus_ms)
        || !read_uint(view->get("last_session_end_ms"), stats.last_session_end_ms))
        return std::nullopt;
    // A stored zero is rebuilt from the sessions still in the list: focus of 1000 and 2500 ms
    // gives 3500. Focus from sessions the cap already dropped is not recovered this way.
    if (stats.total_focus_ms == 0) {
        for (const SessionRecord& s : stats.sessions)
            stats.total_focus_ms += s.focus_ms;
    }
    // Takes the latest end_ms among the kept sessions, not the end_ms of the last one in list
    // order.
    if (stats.last_session_end_ms == 0) {
        for (const SessionRecord& s : stats.sessions)
            stats.last_session_end_ms = std::max(stats.last_session_end_ms, s.end_ms);
    }
    return stats;
}

Stats Stats::load(const std::filesystem::path& path)
{
    // The record at both caps is a few megabytes, even with every name at
    // its longest and written with escapes.
    constexpr std::size_t max_file_bytes = std::size_t(16) << 20;
    return load_or_keep_aside<Stats>(path, max_file_bytes, &Stats::parse, Stats{});
}

// Keys and their order match kEventKeys, so the text written here reads back through read_event.
OrderedJson to_json(const BlockEvent& event)
{
    OrderedJson j = OrderedJson::object();
    j["ts_ms"] = event.ts_ms;
    j["kind"] = event.kind;
    j["name"] = event.name;
    return j;
}

OrderedJson to_json(const SessionRecord& record)
{
    OrderedJson j = OrderedJson::object();
    j["start_ms"] = record.start_ms;
    j["end_ms"] = record.end_ms;
    j["focus_ms"] = record.focus_ms;
    j["kind"] = record.kind;
    j["blocks"] = record.blocks;
    j["completed"] = record.completed;
    return j;
}

// Both totals are written as stored, so the running focus total survives the caps across a save
// and a load.
OrderedJson to_json(const Stats& stats)
{
    OrderedJson events = OrderedJson::array();
    for (const BlockEvent& e : stats.events)
        events.push_back(to_json(e));
    OrderedJson sessions = OrderedJson::array();
    for (const SessionRecord& s : stats.sessions)
        sessions.push_back(to_json(s));
    OrderedJson j = OrderedJson::object();
    j["events"] = std::move(events);
    j["sessions"] = std::move(sessions);
    j["total_focus_ms"] = stats.total_focus_ms;
    j["last_session_end_ms"] = stats.last_session_end_ms;
    return j;
}

std::string Stats::to_text() const
{
    return dump_compact(to_json(*this));
}

void Stats::save(const std::filesystem::path& path) const
{
    // The state in memory stays right and the next change writes it again;
    // a failed write leaves the old file whole.
    (void)write_file_atomic(path, to_text());
}

// At the cap, each new event pushes out exactly the oldest one.
void Stats::add_event(BlockEvent event)
{
    events.push_back(std::move(event));
    keep_newest(events, kMaxEvents);
}

void Stats::add_session(SessionRecord record)
{
    sessions.push_back(std::move(record));
    keep_newest(sessions, kMaxSessions);
}

// Checks run cheapest first: length, UTF-8 and blankness on the whole string, then a walk by code
// point. A site needs a dot and no white space, so "example.com" passes while "localhost" and "my
// site.com" fail. An "app" name may hold spaces but no control characters.
bool plausible_block_name(std::string_view kind, std::string_view name)
{
    if (name.empty() || name.size() > kMaxNameBytes || !is_valid_utf8(name))
        return false;
    if (trim_white_space(name).empty())
        return false;
    bool site = kind == "site";
    bool has_dot = false;
    std::size_t pos = 0;
    while (pos < name.size()) {
        char32_t c = next_code_point(name, pos);
        if (is_control(c))
            return false;
        if (site && is_white_space(c))
            return false;
        has_dot = has_dot || c == '.';
    }
    return !site || has_dot;
}

// The name is checked before the lock, so a rejected name costs no locking. The event is stamped
// with Core's clock and saved through the pace under the same lock.
void record_block(Core& core, std::string kind, std::string name)
{
    if (!plausible_block_name(kind, name))
        return;
    auto stats = core.stats.lock();
    stats->add_event(BlockEvent{.ts_ms = core.now_ms(), .kind = std::move(kind), .name = std::move(name)});
    save_stats_paced(core, *stats);
}

// Clears pending, so flush_stats skips writing until the next paced change.
void save_stats_now(Core& core, const Stats& stats)
{
    stats.save(core.stats_path);
    core.stats_pace.written_ms = core.now_ms();
    core.stats_pace.pending = false;
}

// Example: after a write at 1000 ms, a report at 1100 ms is only marked pending (100 < 250). One
// at 1300 ms writes at once, and since the whole record is written, any earlier pending change
// goes with it.
void save_stats_paced(Core& core, const Stats& stats)
{
    StatsPace& pace = core.stats_pace;
    std::uint64_t now = core.now_ms();
    // A clock set back counts as a gap passed.
    bool due = !pace.written_ms || now < *pace.written_ms || now - *pace.written_ms >= StatsPace::kGapMs;
    if (due)
        save_stats_now(core, stats);
    else
        pace.pending = true;
}

// The lock comes first because pending and the write time are only touched under it. With nothing
// pending nothing is written; when_due still respects the gap, so a caller can poll it.
void flush_stats(Core& core, Flush when)
{
    auto stats = core.stats.lock();
    if (!core.stats_pace.pending)
        return;
    if (when == Flush::now)
        save_stats_now(core, *stats);
    else
        save_stats_paced(core, *stats);
}

// Uses the page's camelCase names; days keep the oldest-first order that build_stats_view gives
// them.
OrderedJson to_json(const StatsView& view)
{
    OrderedJson days = OrderedJson::array();
    for (const DayStat& d : view.days) {
        OrderedJson day = OrderedJson::object();
        day["date"] = d.date;
        day["focusMs"] = d.focusMs;
        day["blocks"] = d.blocks;
        days.push_back(std::move(day));
    }
    OrderedJson top = OrderedJson::array();
    for (const TopBlockedEntry& t : view.topBlocked) {
        OrderedJson row = OrderedJson::object();
        row["name"] = t.name;
        row["kind"] = t.kind;
        row["count"] = t.count;
        top.push_back(std::move(row));
    }
    OrderedJson j = OrderedJson::object();
    j["todayFocusMs"] = view.todayFocusMs;
    j["weekFocusMs"] = view.weekFocusMs;
    j["totalFocusMs"] = view.totalFocusMs;
    j["sessionsTotal"] = view.sessionsTotal;
    j["blocksToday"] = view.blocksToday;
    j["blocksTotal"] = view.blocksTotal;
    j["days"] = std::move(days);
    j["topBlocked"] = std::move(top);
    return j;
}

// Ties on count fall back to name. Rows with the same name but different kinds keep their prior
// order, because the sort is stable.
void sort_top_blocked(std::vector<TopBlockedEntry>& rows)
{
    std::stable_sort(rows.begin(), rows.end(), [](const TopBlockedEntry& a, const TopBlockedEntry& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.name < b.name; // std::string compares bytes as unsigned char
    });
}

StatsView build_stats_view(const Stats& stats, std::uint64_t now, const Clock& clock)
{
    constexpr int day_count = 7;
    // Calendar arithmetic, not "now minus k days of ms": a daylight-saving
    // change must neither repeat nor skip a date.
    CivilDate today = date_of(clock.local_time(now));
    std::array<CivilDate, day_count> dates;
    for (int k = 0; k < day_count; ++k)
        dates[static_cast<std::size_t>(k)] = add_days(today, k - (day_count - 1));
    // Serial day number of the first date; a timestamp's day number minus this value is its slot.
    std::int64_t first_day = days_from_civil(dates.front());

    std::array<std::uint64_t, day_count> focus{};
    std::array<std::uint32_t, day_count> blocks{};
    // Times more than nine days before now or two days after it cannot fall
    // on one of the seven dates in any time zone; they skip the conversion.
    constexpr std::uint64_t day_ms = 86'400'000;
    // Clamped at zero so that an early now does not wrap around.
    std::uint64_t earliest = now > 9 * day_ms ? now - 9 * day_ms : 0;
    std::uint64_t latest = now + 2 * day_ms;
    // Returns a slot from 0 to 6, or -1 outside the seven dates; a time on the day before today
    // gives offset 5.
    auto slot_of = [&](std::uint64_t ts) -> int {
        if (ts < earliest || ts > latest)
            return -1;
        std::int64_t offset = days_from_civil(date_of(clock.local_time(ts))) - first_day;
        return offset >= 0 && offset < day_count ? static_cast<int>(offset) : -1;
    };

    // Focus counts on the local date its session ended, even when the session started on an
    // earlier date.
    for (const SessionRecord& s : stats.sessions) {
        if (int slot = slot_of(s.end_ms); slot >= 0)
            focus[static_cast<std::size_t>(slot)] += s.focus_ms;
    }

    std::vector<TopBlockedEntry> rows;
    // The keys are views into stats.events and stay valid because stats is const for the whole
    // call. Name and kind together form the key, so one name blocked as both app and site gives
    // two rows.
    std::unordered_map<std::pair<std::string_view, std::string_view>, std::size_t, PairHash> row_of;
    for (const BlockEvent& e : stats.events) {
        if (int slot = slot_of(e.ts_ms); slot >= 0)
            ++blocks[static_cast<std::size_t>(slot)];
        // Each new pair gets the next row index, so before sorting the rows are in first-seen
        // order.
        auto [it, inserted] = row_of.try_emplace({e.name, e.kind}, rows.size());
        if (inserted)
            rows.push_back(TopBlockedEntry{.name = e.name, .kind = e.kind, .count = 0});
        // Counts every event in the record, not only those in the seven days.
        ++rows[it->second].count;
    }
    // Sorting before cutting to five keeps the five most frequent rows.
    sort_top_blocked(rows);
    if (rows.size() > 5)
        rows.resize(5);

    StatsView view;
    for (std::size_t k = 0; k < dates.size(); ++k) {
        view.days.push_back(DayStat{.date = format_date(dates[k]), .focusMs = focus[k], .blocks = blocks[k]});
        view.weekFocusMs += focus[k];
    }
    // The last slot is today.
    view.todayFocusMs = focus.back();
    view.blocksToday = blocks.back();
    // These totals cover the whole record: the running focus total, and the current list lengths,
    // which the caps bound.
    view.totalFocusMs = stats.total_focus_ms;
    view.sessionsTotal = stats.sessions.size();
    view.blocksTotal = stats.events.size();
    view.topBlocked = std::move(rows);
    return view;
}

StatsView get_stats(Core& core)
{
    // The view is built while the lock is held, so all figures come from one state of the record.
    auto stats = core.stats.lock();
    return build_stats_view(*stats, core.now_ms(), *core.services.clock);
}

// start_ms, end_ms, focus_ms and kind are required by the has checks; blocks and completed are
// not.
std::optional<SessionRecord> session_record_from_json(const Json& value)
{
    auto view = RecordView::of(value, kSessionRecordKeys);
    if (!view || !view->has("start_ms") || !view->has("end_ms") || !view->has("focus_ms") || !view->has("kind"))
        return std::nullopt;
    SessionRecord record;
    if (!read_uint(view->get("start_ms"), record.start_ms) || !read_uint(view->get("end_ms"), record.end_ms)
        || !read_uint(view->get("focus_ms"), record.focus_ms) || !read_string(view->get("kind"), record.kind)
        || !read_uint(view->get("blocks"), record.blocks) || !read_bool(view->get("completed"), record.completed))
        return std::nullopt;
    return record;
}

} // namespace vx
