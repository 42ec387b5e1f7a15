/*
 * Builds AppState, a snapshot of settings, session, pet, grace period, hosts blocking, presets and
 * bridge connections, and serializes it to JSON. Core::snapshot copies each piece out through its
 * own guarded accessor. The to_json overloads then turn the views into ordered objects whose key
 * order follows the assignments, and state_json and AppState::serialize chain the two steps.
 */
#include "core/app_state.h"

#include "core/core.h"
#include "platform/path_text.h"

namespace vx {

AppState Core::snapshot()
{
    AppState state;
    state.settings = settings.copy();
    state.session = session.copy();
    auto [total_focus_ms, last_end_ms]
        = stats.with([](const Stats& s) { return std::pair(s.total_focus_ms, s.last_session_end_ms); });
    state.dino = make_dino_view(total_focus_ms, last_end_ms, state.session, state.settings.dinoName, now_ms());

    watch->with([&](const WatchState& w) {
        // A grace view exists only while its end is still ahead; at or past untilMs it stays empty
        // and is serialized as null.
        if (now_ms() < w.untilMs)
            state.grace = GraceView{w.names, w.untilMs};
    });

    // The hosts lock stays held while the pet, the statistics and the
    // bridge's clients are read.
    auto held_hosts = hosts.lock();
    // Hosts blocking counts as active whenever any applied entry is held.
    state.hostsActive = !held_hosts->applied.empty();
    state.appPresets = app_presets(data_dir);
    state.sitePresets = site_presets();
    PetState pet_copy = pet.copy();
    // The level comes from total_focus_ms read in a second stats access, taken while the hosts
    // lock is held.
    std::uint32_t level = stats.with([](const Stats& s) { return level_for_focus(s.total_focus_ms); });
    state.pet = make_pet_view(pet_copy, level);

    state.bridge.port = bridge->port.load();
    // live_bridge_connections receives now_ms to decide which clients count, and the browser names
    // are moved out of the returned list.
    for (LiveBridgeClient& client : live_bridge_connections(*bridge, now_ms()))
        state.bridge.connections.push_back({std::move(client.browser), client.lastSeenMs});
    state.bridge.extensionDir = path_text(data_dir / "extension");
    state.bridge.firefoxExtensionDir = path_text(data_dir / "extension-firefox");
    return state;
}

OrderedJson to_json(const BridgeView& view)
{
    OrderedJson connections = OrderedJson::array();
    for (const BridgeClientView& c : view.connections) {
        OrderedJson j = OrderedJson::object();
        j["browser"] = c.browser;
        j["lastSeenMs"] = c.lastSeenMs;
        connections.push_back(std::move(j));
    }
    OrderedJson j = OrderedJson::object();
    j["port"] = view.port;
    j["connections"] = std::move(connections);
    j["extensionDir"] = view.extensionDir;
    j["firefoxExtensionDir"] = view.firefoxExtensionDir;
    return j;
}

OrderedJson to_json(const GraceView& view)
{
    OrderedJson j = OrderedJson::object();
    j["names"] = view.names;
    j["untilMs"] = view.untilMs;
    return j;
}

OrderedJson to_json(const AppState& state)
{
    OrderedJson apps = OrderedJson::array();
    for (const AppPreset& p : state.appPresets)
        apps.push_back(to_json(p));
    OrderedJson sites = OrderedJson::array();
    for (const SitePreset& p : state.sitePresets)
        sites.push_back(to_json(p));

    OrderedJson j = OrderedJson::object();
    j["appPresets"] = std::move(apps);
    j["sitePresets"] = std::move(sites);
    j["settings"] = to_json(state.settings);
    j["session"] = to_json(state.session);
    j["bridge"] = to_json(state.bridge);
    j["dino"] = to_json(state.dino);
    j["pet"] = to_json(state.pet);
    j["grace"] = state.grace ? to_json(*state.grace) : OrderedJson(nullptr);
    j["hostsActive"] = state.hostsActive;
    return j;
}

std::expected<std::string, std::string> AppState::serialize(const std::expected<AppState, std::string>& outcome)
{
    if (!outcome)
        return std::unexpected(outcome.error());
    // An error text passes through unchanged, and only a successful snapshot is turned into
    // compact JSON.
    return dump_compact(to_json(*outcome));
}

OrderedJson state_json(Core& core)
{
    return to_json(core.snapshot());
}

} // namespace vx
