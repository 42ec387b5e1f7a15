#pragma once
// The application state as the page receives it from get_state and from
// every command that changes something.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "core/pet_progress.h"
#include "core/presets.h"
#include "core/session_info.h"
#include "core/settings.h"
#include "core/wardrobe.h"
#include "util/json.h"

namespace vx {

struct Core;

struct BridgeClientView {
    std::string browser;
    std::uint64_t lastSeenMs = 0;
    friend bool operator==(const BridgeClientView&, const BridgeClientView&) = default;
};

struct BridgeView {
    std::uint16_t port = 0; // 0 when the bridge has none
    std::vector<BridgeClientView> connections;
    std::string extensionDir;
    std::string firefoxExtensionDir;
    friend bool operator==(const BridgeView&, const BridgeView&) = default;
};

// The watcher's running grace for open blocked programs.
struct GraceView {
    std::vector<std::string> names;
    std::uint64_t untilMs = 0;
    friend bool operator==(const GraceView&, const GraceView&) = default;
};

// Plain copies; nothing refers back into Core.
struct AppState {
    std::vector<AppPreset> appPresets;
    std::vector<SitePreset> sitePresets;
    Settings settings;
    SessionInfo session;
    BridgeView bridge;
    DinoView dino;
    PetView pet;
    std::optional<GraceView> grace;
    bool hostsActive = false;

    // A command body's outcome as the page receives it: the state as one
    // compact JSON text, or the failure message unchanged.
    static std::expected<std::string, std::string> serialize(const std::expected<AppState, std::string>& outcome);
};

OrderedJson to_json(const BridgeView& view);
OrderedJson to_json(const GraceView& view);
OrderedJson to_json(const AppState& state);

// The state now, as JSON: what get_state answers.
OrderedJson state_json(Core& core);

} // namespace vx
