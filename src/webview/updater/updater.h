#pragma once
// The updater: asks the feed for a newer release, downloads its package
// into memory and checks its signature against the key built into the
// program, then installs exactly those bytes. Download and install are two
// steps, so that the caller can make sure between them that nothing (a
// focus session) forbids the install.

#include <atomic>
#include <cstdint>
#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "webview/config.h"
#include "webview/updater/download.h"
#include "webview/updater/feed.h"
#include "webview/updater/install.h"
#include "webview/updater/version.h"

namespace vx::updater {

struct UpdaterSettings {
    UpdaterConfig config; // the feed's address and the public key
    std::string running_version;
    std::string platform;
    HttpsOptions https;
    DownloadLimits feed_limits{1 << 20, std::chrono::seconds(30)};
    DownloadLimits package_limits{kMaxPackageBytes, std::chrono::seconds(30 * 60)};
    PackageInstaller installer;
    // After a successful install: starts the new version, where the
    // installer does not (start_installed_program).
    std::function<std::expected<void, std::string>(const PackageInstaller&)> restart = start_installed_program;
};

// The program's own updater: its configuration, this build's version and
// platform, the system's package tool.
UpdaterSettings program_updater_settings(const UpdaterConfig& config);

class Updater {
public:
    // Starts removing what earlier updates left behind
    // (remove_leftover_packages) on a thread of its own.
    explicit Updater(UpdaterSettings settings);
    // Waits for that removal.
    ~Updater();
    Updater(const Updater&) = delete;
    Updater& operator=(const Updater&) = delete;

    // The feed's release when it is newer than the running version, none
    // when it is not; an error when the feed can't be read or used.
    std::expected<std::optional<Release>, std::string> check();

    // Downloads the package of `version` (a release an earlier check
    // found) and checks its signature; the verified bytes are kept for
    // install(). One download at a time.
    std::expected<void, std::string> download(std::string_view version, const DownloadObserver& observer = {});

    // Installs the verified package and starts the new version; on Windows
    // starts the installer, which does both after closing this program.
    std::expected<void, std::string> install();

    // Ends a running download soon; later downloads are refused.
    void cancel();

    const UpdaterSettings& settings() const { return settings_; }

private:
    struct Verified {
        Release release;
        std::string bytes; // the downloaded body itself, checked where it was received
    };

    UpdaterSettings settings_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_; // guards the members below; never held over the network
    std::map<std::string, Release, std::less<>> found_;
    bool downloading_ = false;
    bool installing_ = false;
    std::shared_ptr<const Verified> verified_;
    std::thread leftovers_; // last: starts once the rest is made
};

} // namespace vx::updater
