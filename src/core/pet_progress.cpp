/*
 * Derives the pet from recorded focus time. The level is the number of kLevelMinutes thresholds
 * reached. make_dino_view adds progress toward the next threshold, a mood taken from the live
 * session or from the days since the last one, and the name from settings. dino_view gathers these
 * inputs from settings, session and stats, one lock at a time. announce_pet_progress turns a new
 * statistics record into page events, a sync and, when the level rises, a notification.
 */
#include "core/pet_progress.h"

#include <algorithm>

#include "core/core.h"
#include "core/settings_change.h"
#include "platform/event_names.h"
#include "platform/event_sink.h"
#include "util/clock.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {
namespace {

constexpr std::uint64_t kDayMs = 86'400'000;
// Counted in code points after trimming.
constexpr std::size_t kMaxNameChars = 20;

void emit(Core& core, std::string_view event, const OrderedJson& payload)
{
    if (core.services.events)
        core.services.events->emit(event, payload);
}

} // namespace

std::uint32_t level_for_focus(std::uint64_t total_focus_ms)
{
    std::uint32_t level = 0;
    // Counts every threshold met rather than stopping at the first miss.
    for (std::uint64_t minutes : kLevelMinutes) {
        if (minutes * kMinuteMs <= total_focus_ms)
            ++level;
    }
    return level;
}

std::uint32_t Core::dino_level()
{
    return level_for_focus(stats.with([](const Stats& s) { return s.total_focus_ms; }));
}

OrderedJson to_json(const DinoView& view)
{
    OrderedJson j = OrderedJson::object();
    j["stage"] = view.stage;
    j["stageIndex"] = view.stageIndex;
    j["level"] = view.level;
    j["maxLevel"] = view.maxLevel;
    j["totalFocusMin"] = view.totalFocusMin;
    j["progress"] = view.progress;
    j["nextLevelMin"] = view.nextLevelMin ? OrderedJson(*view.nextLevelMin) : OrderedJson(nullptr);
    j["mood"] = view.mood;
    j["name"] = view.name;
    j["daysAway"] = view.daysAway;
    return j;
}

DinoView make_dino_view(std::uint64_t total_focus_ms, std::uint64_t last_session_end_ms, const SessionInfo& session,
                        std::string name, std::uint64_t now)
{
    DinoView view;
    view.totalFocusMin = total_focus_ms / kMinuteMs;
    view.level = level_for_focus(total_focus_ms);
    // There are only two stages: level 0 is the egg, and any other level is the hatchling.
    bool egg = view.level == 0;
    view.stage = egg ? "egg" : "hatchling";
    view.stageIndex = egg ? 0 : 1;
    // At the top level, progress is full and nextLevelMin stays empty, so it is sent as null.
    if (view.level >= kMaxDinoLevel) {
        view.progress = 1.0;
    } else {
        std::uint64_t previous = view.level == 0 ? 0 : kLevelMinutes[view.level - 1];
        std::uint64_t next = kLevelMinutes[view.level];
        // Example: thresholds of 60 and 180 minutes with 120 minutes of focus give progress 60 /
        // 120 = 0.5.
        double done = static_cast<double>(view.totalFocusMin) - static_cast<double>(previous);
        view.progress = std::min(1.0, done / static_cast<double>(next - previous));
        view.nextLevelMin = next;
    }

    // A clock behind the last session end counts as zero time away.
    std::uint64_t away = now > last_session_end_ms ? now - last_session_end_ms : 0;
    if (session.running)
        view.mood = session.phase == "break" ? "relaxed" : "focused";
    else if (last_session_end_ms == 0 || away < 2 * kDayMs)
        view.mood = "happy";
    else if (away < 4 * kDayMs)
        view.mood = "sleepy";
    else
        view.mood = "sad";
    view.daysAway = last_session_end_ms == 0 ? 0 : away / kDayMs;
    view.name = std::move(name);
    return view;
}

DinoView dino_view(Core& core)
{
    // Each part is copied under its own lock in turn, so the view may combine states from slightly
    // different moments.
    std::string name = core.settings.with([](const Settings& s) { return s.dinoName; });
    SessionInfo session = core.session.copy();
    auto [total, last_end]
        = core.stats.with([](const Stats& s) { return std::pair{s.total_focus_ms, s.last_session_end_ms}; });
    return make_dino_view(total, last_end, session, std::move(name), core.now_ms());
}

std::expected<void, std::string> set_dino_name(Core& core, std::string_view name)
{
    std::string_view trimmed = trim_white_space(name);
    std::size_t chars = code_point_count(trimmed);
    // Example: "  Rex  " is stored as "Rex"; an all-space name counts 0 characters and is refused.
    if (chars == 0 || chars > kMaxNameChars)
        return std::unexpected(
            std::string(localize("Ad 1 ile 20 karakter arasında olmalı", "The name must be 1 to 20 characters")));
    change_settings(core, [&](Settings& s) { s.dinoName = std::string(trimmed); });
    return {};
}

void ack_dino_level(Core& core, std::uint8_t level)
{
    change_settings(core, [&](Settings& s) {
        // Levels above the top are stored as the top level.
        s.dinoSeenLevel = static_cast<std::uint8_t>(std::min<std::uint32_t>(level, kMaxDinoLevel));
    });
}

void emit_pet_changed(Core& core)
{
    emit(core, event_name::kPetChanged, nullptr);
}

void announce_pet_progress(Core& core, const RecordOutcome& outcome)
{
    // No record, as for a session under 10 s of focus, means no events at all.
    if (!outcome)
        return;
    emit(core, event_name::kDinoEvent, OrderedJson{{"kind", "celebrate"}});
    emit_pet_changed(core);
    // The sync runs for every record, before the level check.
    if (core.services.spawn_sync)
        core.services.spawn_sync(core);
    // Only a rise in level goes on to the level events and notification.
    if (outcome->after <= outcome->before)
        return;

    // Rising from level 0 counts as hatching; any later rise is a level-up.
    bool hatched = outcome->before == 0;
    OrderedJson payload = OrderedJson::object();
    payload["kind"] = hatched ? "hatched" : "levelup";
    payload["level"] = outcome->after;
    emit(core, event_name::kDinoEvent, payload);

    // The name is read only after the events are sent.
    std::string name = core.settings.with([](const Settings& s) { return s.dinoName; });
    if (hatched) {
        notify(core, std::string(localize("Yumurta çatladı", "The egg hatched")),
               fill(localize("{} dünyaya geldi. Quorlanmaya devam et, seviye atlayıp yeni eşyalar aç.",
                             "{} is born. Keep focusing to level up and unlock new items."),
                    {name}));
        return;
    }
    std::string level = std::to_string(outcome->after);
    notify(core, fill(localize("{} Seviye {} oldu", "{} reached Level {}"), {name, level}),
           std::string(localize("Gardıropta yeni eşyalar açılmış olabilir.",
                                "You may have unlocked new items in the wardrobe.")));
}

} // namespace vx
