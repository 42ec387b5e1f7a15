#pragma once
// The pet's growth: its level from the total focus time, its view, its name,
// and the announcements after a recorded session.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "util/json.h"

namespace vx {

struct Core;
struct SessionInfo;

// Total focus minutes each level needs; level 0 is the egg.
inline constexpr std::array<std::uint64_t, 12> kLevelMinutes{25,  90,   180,  300,  450,  650,
                                                             900, 1200, 1600, 2100, 2800, 3600};
inline constexpr std::uint32_t kMaxDinoLevel = 12;

// The number of levels whose threshold the total has reached.
std::uint32_t level_for_focus(std::uint64_t total_focus_ms);

// What a recorded session did to the level; none when nothing was recorded.
struct LevelChange {
    std::uint32_t before = 0;
    std::uint32_t after = 0;
    friend bool operator==(const LevelChange&, const LevelChange&) = default;
};
using RecordOutcome = std::optional<LevelChange>;

struct DinoView {
    std::string stage; // "egg" or "hatchling"
    std::uint8_t stageIndex = 0;
    std::uint32_t level = 0;
    std::uint32_t maxLevel = kMaxDinoLevel;
    std::uint64_t totalFocusMin = 0;
    double progress = 0.0;
    std::optional<std::uint64_t> nextLevelMin; // none at the top level
    std::string mood;                          // "happy", "sleepy", "sad", "focused", "relaxed"
    std::string name;
    std::uint64_t daysAway = 0;
    friend bool operator==(const DinoView&, const DinoView&) = default;
};

OrderedJson to_json(const DinoView& view);

// The view from its inputs, each read by the caller under its own lock.
DinoView make_dino_view(std::uint64_t total_focus_ms, std::uint64_t last_session_end_ms, const SessionInfo& session,
                        std::string name, std::uint64_t now);
// The view of the pet now, reading settings, session and statistics one
// lock at a time.
DinoView dino_view(Core& core);

// Commands. The error is the finished text of the current language.
std::expected<void, std::string> set_dino_name(Core& core, std::string_view name);
void ack_dino_level(Core& core, std::uint8_t level);

// After every Core::record_session, with no lock of Core held: the pet's
// events, a sync request, and the hatch or level-up notification.
void announce_pet_progress(Core& core, const RecordOutcome& outcome);
void emit_pet_changed(Core& core);

} // namespace vx
