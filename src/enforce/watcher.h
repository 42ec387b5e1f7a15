#pragma once
// The process watcher: once a second during a focus phase it finds the
// programs the active profile blocks, gives a 30-second grace to those open
// as the phase begins, and otherwise ends them with every process they
// started, reporting each rule it enforced.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/watch_state.h"
#include "platform/process_table.h"
#include "util/guarded.h"

namespace vx {

struct Core;
class ProcessControl;

inline constexpr std::uint64_t kGraceMs = 30'000;
// A grace is given only when the watcher first sees a phase within this.
inline constexpr std::uint64_t kGraceWindowMs = 10'000;
// How far up a process's ancestors the watcher looks for a matched one.
inline constexpr int kMaxAncestors = 17;

// A rule's `exe` equals the image name with A-Z folded; its `pathContains`,
// when present, is in the lower-cased path, which must then be known.
bool rule_matches(const WatchRule& rule, std::string_view image_name, const std::optional<std::string>& path);

// The processes (ids) that have a matched process among their first 17
// ancestors.
std::vector<std::uint32_t> find_descendants(const std::vector<ProcessEntry>& processes,
                                            const std::unordered_set<std::uint32_t>& matched);

// Whole minutes left, counting the started one: floor(max(end - now, 0) /
// 60,000) + 1.
std::uint64_t minutes_left(std::uint64_t ends_at_ms, std::uint64_t now_ms);

class Watcher {
public:
    Watcher(Core& core, std::shared_ptr<Guarded<WatchState>> watch, ProcessTable& table, ProcessControl& control);

    // One round, without the one-second wait before it.
    void round();

private:
    struct Match {
        std::uint32_t pid;
        WatchRule rule;
    };
    // A process that outlived an attempt to end it is left alone for a while.
    struct Backoff {
        std::string image_name;
        int failures = 0;
        std::uint64_t retry_at_ms = 0;
    };

    std::vector<Match> find_matches(const std::vector<ProcessEntry>& processes, const std::vector<WatchRule>& rules,
                                    const std::unordered_set<std::uint32_t>& protected_ids);
    std::unordered_set<std::uint32_t> protected_ids(const std::vector<ProcessEntry>& processes);
    void start_grace(const std::vector<Match>& matches, std::uint64_t now);
    void enforce(const std::vector<Match>& matches, const std::vector<ProcessEntry>& processes,
                 const std::unordered_set<std::uint32_t>& protected_ids, std::uint64_t now);
    bool end(std::uint32_t pid, const std::string& image_name, std::uint64_t now);
    void prune_backoff(const std::vector<ProcessEntry>& processes);

    Core& core_;
    std::shared_ptr<Guarded<WatchState>> watch_;
    ProcessTable& table_;
    ProcessControl& control_;
    bool previous_focus_ = false;
    std::unordered_map<std::uint32_t, Backoff> backoff_;
};

// The endless round loop of the watcher thread.
[[noreturn]] void run_watcher(Core& core, std::shared_ptr<Guarded<WatchState>> watch);
[[noreturn]] void watcher_thread_main(Core& core, std::shared_ptr<Guarded<WatchState>> watch);

} // namespace vx
