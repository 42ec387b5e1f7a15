#pragma once
// Statistics of sessions and blocks, kept in "stats.json".

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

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
    static constexpr std::size_t max_events = 5000;
    static constexpr std::size_t max_sessions = 2000;

    std::vector<BlockEvent> events;
    std::vector<SessionRecord> sessions;
    std::uint64_t total_focus_ms = 0;
    std::uint64_t last_session_end_ms = 0;
    friend bool operator==(const Stats&, const Stats&) = default;
};

} // namespace vx
