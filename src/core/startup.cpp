#include "core/startup.h"

#include <cstdio>

#include "core/block_lists.h"
#include "core/core.h"
#include "core/session.h"
#include "core/session_marker.h"
#include "platform/file_io.h"
#include "util/clock.h"
#include "util/lang.h"
#include "util/uuid.h"

namespace vx {

// A marker that is a folder, a pipe, a device or far too large would block
// every marker write of this run; one that only fails to parse is simply
// written over.
static void keep_aside_unusable_marker(const std::filesystem::path& path)
{
    auto text = read_regular_file_capped(path, kSessionMarkerMaxBytes);
    if (!text && (text.error() == ReadFailure::not_regular || text.error() == ReadFailure::too_large))
        keep_aside_and_report(path, read_failure_text(text.error()));
}

// A marker names a session to resume when it ran, did not end cleanly and
// its end is still ahead.
static std::optional<SessionInfo> session_to_resume(const std::optional<GuardState>& marker, std::uint64_t now)
{
    if (!marker || !marker->session.running || marker->cleanExit || now >= marker->session.endsAtMs)
        return std::nullopt;
    return marker->session;
}

std::expected<StartedCore, std::string> start_core(StartupInputs in)
{
    const std::filesystem::path& dir = in.data_dir;
    // The folder holds the bridge token: only this user may look inside.
    // Without it every write below fails, and the program still runs.
    if (auto made = create_private_folder(dir); !made)
        std::fprintf(stderr, "veri klasörü oluşturulamadı: %s\n", made.error().c_str());
    keep_aside_unusable_marker(dir / "session.json");
    Settings settings = Settings::load(dir / "settings.json");
    set_language_from(settings.language);

    if (settings.bridgeToken.empty()) {
        auto token = uuid_v4_hex();
        if (!token)
            return std::unexpected(token.error());
        settings.bridgeToken = *token;
        settings.save(dir / "settings.json");
    }

    auto bridge = std::make_shared<BridgeState>(settings.bridgeToken);
    set_bridge_domains(*bridge, blocked_domains(settings));

    auto watch = std::make_shared<Guarded<WatchState>>(WatchState{.rules = blocked_app_rules(settings, dir)});

    auto core = std::make_shared<Core>(CoreInit{
        .data_dir = dir,
        .services = in.services,
        .watch = std::move(watch),
        .bridge = std::move(bridge),
        .settings = std::move(settings),
        .stats = Stats::load(dir / "stats.json"),
        .pet = PetState::load(dir / "pet.json"),
        .hosts_applied = in.hosts_block.value_or(std::vector<std::string>{}),
    });

    auto previous = read_session_json(dir);
    auto previous_written_ms = session_marker_written_ms(dir);
    auto resume = session_to_resume(previous, core->now_ms());

    bool strict = core->settings.with([](const Settings& s) { return s.strictMode; });
    core->guard.with([&](GuardState& marker) {
        marker.pid = in.pid;
        marker.exe = in.exe_path;
        marker.strict = strict;
        marker.cleanExit = false;
        write_session_json(dir, marker);
        ensure_guardian(core->services.processes, dir, marker);
    });

    RecordOutcome recovered;
    if (resume) {
        core->session.with([&](SessionInfo& live) { live = *resume; });
        core->set_session(*resume);
    } else if (previous && previous_written_ms) {
        recovered = record_unfinished_session(*core, *previous, *previous_written_ms);
    }
    return StartedCore{std::move(core), recovered};
}

} // namespace vx
