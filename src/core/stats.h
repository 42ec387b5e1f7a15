#pragma once
// Statistics of sessions and blocks, kept in "stats.json".

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/json.h"

namespace vx {

struct Core;
class Clock;

struct BlockEvent {
    std::uint64_t ts_ms = 0;
    std::string kind; // "app" or "site"
    std::string name;
    friend bool operator==(const BlockEvent&, const BlockEvent&) = default;
};

struct SessionRecord {
    std::uint64_t start_ms = 0;
    std::uint64_t end_ms = 0;
    std::uint64_t focus_ms = 0;
    std::string kind;
    std::uint32_t blocks = 0;
    bool completed = false;
    friend bool operator==(const SessionRecord&, const SessionRecord&) = default;
};

struct Stats {
    static constexpr std::size_t kMaxEvents = 5000;
    static constexpr std::size_t kMaxSessions = 2000;

    std::vector<BlockEvent> events;
    std::vector<SessionRecord> sessions;
    // A running total: old sessions dropped by the cap still count.
    std::uint64_t total_focus_ms = 0;
    std::uint64_t last_session_end_ms = 0;
    friend bool operator==(const Stats&, const Stats&) = default;

    // Never fails: a missing file gives the empty record; a file that exists
    // but cannot be read is kept aside first, so its totals are not lost
    // when the next save replaces it.
    static Stats load(const std::filesystem::path& path);
    // None when the text breaks any rule of the file; then nothing of it is kept.
    static std::optional<Stats> parse(std::string_view text);
    // Compact JSON, keys in file order.
    std::string to_text() const;
    // Atomic write; failures are dropped (the next save tries again).
    void save(const std::filesystem::path& path) const;

    // Appends and applies the cap, dropping the oldest entries.
    void add_event(BlockEvent event);
    void add_session(SessionRecord record);
};

OrderedJson to_json(const BlockEvent& event);
OrderedJson to_json(const SessionRecord& record);
// One session record by the rules of "stats.json" (object or array by
// position); the progress document of the account service uses the same form.
std::optional<SessionRecord> session_record_from_json(const Json& value);
OrderedJson to_json(const Stats& stats);

// Names longer than a host name can be (253 bytes), with control characters
// or invalid UTF-8, blank ones, and sites that cannot be domains (white
// space, no dot) are not recorded: they come from outside the program.
bool plausible_block_name(std::string_view kind, std::string_view name);

// Records one block where it happens: a program the watcher ended ("app"),
// a tab the browser extension closed ("site"). A name that is not
// plausible is not recorded.
void record_block(Core& core, std::string kind, std::string name);

// The pace of "stats.json" writes: a burst of block reports is written at
// most once per gap, the rest later by flush_stats. Touched only with the
// statistics lock held.
struct StatsPace {
    static constexpr std::uint64_t kGapMs = 250;
    std::optional<std::uint64_t> written_ms; // none: not written in this run
    bool pending = false;                    // changed since the last write
};
// Writes the record now and notes it (statistics lock held).
void save_stats_now(Core& core, const Stats& stats);
// Writes the record unless it was written less than a gap ago; then it is
// left for flush_stats (statistics lock held).
void save_stats_paced(Core& core, const Stats& stats);
// Writes a change that save_stats_paced held back, once its gap has passed
// (or at once with `Flush::now`). Takes the statistics lock.
enum class Flush { when_due, now };
void flush_stats(Core& core, Flush when);

struct DayStat {
    std::string date; // local date, "YYYY-MM-DD"
    std::uint64_t focusMs = 0;
    std::uint32_t blocks = 0;
    friend bool operator==(const DayStat&, const DayStat&) = default;
};

struct TopBlockedEntry {
    std::string name;
    std::string kind;
    std::uint32_t count = 0;
    friend bool operator==(const TopBlockedEntry&, const TopBlockedEntry&) = default;
};

struct StatsView {
    std::uint64_t todayFocusMs = 0;
    std::uint64_t weekFocusMs = 0;
    std::uint64_t totalFocusMs = 0;
    std::uint64_t sessionsTotal = 0;
    std::uint64_t blocksToday = 0;
    std::uint64_t blocksTotal = 0;
    std::vector<DayStat> days;               // seven, oldest first, today last
    std::vector<TopBlockedEntry> topBlocked; // at most five
};

OrderedJson to_json(const StatsView& view);

// Most frequent first; equal counts by name in byte order. Stable.
void sort_top_blocked(std::vector<TopBlockedEntry>& rows);
// The statistics screen's figures for `now`, by local calendar dates.
StatsView build_stats_view(const Stats& stats, std::uint64_t now, const Clock& clock);
// The command "get_stats".
StatsView get_stats(Core& core);

} // namespace vx
