/*
 * Runs an update as three calls in order. check records a newer release in found_, keyed by
 * version. download fetches that release's package into memory and publishes the bytes as
 * verified_ once the signature holds. install writes exactly those bytes to a private temp file,
 * checks their declared version and hands them to the platform installer. mutex_ guards the shared
 * flags and maps but is released around network and disk work, and downloading_ and installing_
 * keep the two long steps exclusive.
 */
#include "webview/updater/updater.h"

#include <chrono>
#include <span>
#include <system_error>
#include <utility>

#include "platform/private_files.h"
#include "webview/updater/minisign.h"

namespace vx::updater {

// Keeps only ASCII letters, digits, '+', '-' and '.', so "1.4.0/x y" becomes "1.4.0_x_y" between
// prefix and suffix, and no path separator from the feed reaches the file name.
std::string package_file_name(std::string_view version)
{
    std::string name(kPackageFilePrefix);
    for (char c : version)
        name += c == '+' || c == '-' || c == '.' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z')
                || (c >= 'A' && c <= 'Z')
            ? c
            : '_';
    return name + std::string(kPackageFileSuffix);
}

namespace {

std::span<const std::uint8_t> as_bytes(const std::string& bytes)
{
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Passes the received lengths on at most ten times a second, summed, and
// whatever is left at the end: a package arrives in thousands of chunks, and
// each report is a script call in every window.
struct ProgressPace {
    static constexpr std::chrono::milliseconds kInterval{100};

    const std::function<void(std::size_t)>& report;
    std::size_t pending = 0;
    std::chrono::steady_clock::time_point last{};
    bool reported = false;

    // The first chunk is reported at once; later ones within 100 ms of the last report only add
    // up, e.g. chunks at 0, 40 and 110 ms give one report for the first and one for the sum of the
    // other two.
    void add(std::size_t chunk)
    {
        pending += chunk;
        const auto now = std::chrono::steady_clock::now();
        if (reported && now - last < kInterval)
            return;
        reported = true;
        last = now;
        flush();
    }
    // Called after the transfer so the remainder summed since the last report is not lost; an
    // empty report callback drops the sums.
    void flush()
    {
        if (pending > 0 && report)
            report(std::exchange(pending, 0));
    }
};

} // namespace

UpdaterSettings program_updater_settings(const UpdaterConfig& config)
{
    UpdaterSettings settings;
    settings.config = config;
    settings.running_version = std::string(kAppVersion);
    settings.platform = std::string(current_platform());
    settings.installer = system_package_installer();
    return settings;
}

// leftovers_ is declared last, so settings_ is already built when the thread starts reading
// settings_.installer.
Updater::Updater(UpdaterSettings settings)
    : settings_(std::move(settings))
    , leftovers_([this] { remove_leftover_packages(settings_.installer); })
{
}

Updater::~Updater()
{
    leftovers_.join();
}

std::expected<std::optional<Release>, std::string> Updater::check()
{
    auto running = parse_version(settings_.running_version);
    if (!running)
        return std::unexpected("the running version is not a semantic version: " + settings_.running_version);
    if (settings_.config.endpoints.empty())
        return std::unexpected(std::string("no update feed is configured"));
    std::string last_error;
    // Endpoints are tried in order; only a failed fetch moves on to the next, while a feed that
    // arrives but can't be parsed ends the check with its error.
    for (const std::string& endpoint : settings_.config.endpoints) {
        auto text = https_get(endpoint, settings_.feed_limits, settings_.https);
        if (!text) {
            last_error = "the update feed could not be fetched: " + text.error();
            continue;
        }
        auto release = parse_feed(*text, settings_.platform);
        if (!release)
            return std::unexpected(release.error());
        auto newer = newer_release(std::move(*release), *running);
        // Recorded so download can find the release by its version text; a repeated check replaces
        // the earlier entry.
        if (newer) {
            std::lock_guard lock(mutex_);
            found_.insert_or_assign(newer->version, *newer);
        }
        return newer;
    }
    return std::unexpected(last_error);
}

std::expected<void, std::string> Updater::download(std::string_view version, const DownloadObserver& observer)
{
    Release release;
    {
        std::lock_guard lock(mutex_);
        auto it = found_.find(version);
        if (it == found_.end())
            return std::unexpected("no update to version " + std::string(version) + " was found");
        if (downloading_ || installing_)
            return std::unexpected(std::string("an update is already being downloaded or installed"));
        release = it->second;
        // Set under the same lock as the checks above, so a second download or an install arriving
        // now is refused.
        downloading_ = true;
        // Only what the latest download verified may be installed.
        verified_.reset();
    }
    // Clears downloading_ on every return below, success or failure, so a failed download does not
    // block later ones.
    struct Done {
        Updater& updater;
        ~Done()
        {
            std::lock_guard lock(updater.mutex_);
            updater.downloading_ = false;
        }
    } done{*this};

    if (cancelled_.load())
        return std::unexpected(std::string("the download was cancelled"));
    // Key and signature are parsed before any network use, so a bad configuration or a malformed
    // signature fails without downloading.
    auto key = parse_configured_public_key(settings_.config.pubkey);
    if (!key)
        return std::unexpected(key.error());
    auto signature = parse_signature(release.signature);
    if (!signature)
        return std::unexpected(signature.error());

    ProgressPace pace{observer.progress};
    // The caller's observer is copied with its progress routed through the pacer and its cancel
    // query tied to cancel(); pace, and its reference to observer.progress, outlive the transfer.
    DownloadObserver watched = observer;
    watched.progress = [&pace](std::size_t chunk) { pace.add(chunk); };
    watched.cancelled = [this] { return cancelled_.load(); };
    auto bytes = https_get(release.url, settings_.package_limits, settings_.https, watched);
    if (!bytes)
        return std::unexpected("the update could not be downloaded: " + bytes.error());
    pace.flush();
    if (cancelled_.load())
        return std::unexpected(std::string("the download was cancelled"));
    auto verified = std::make_shared<Verified>(Verified{release, std::move(*bytes)});
    // The bytes checked here are the very string kept in Verified, so install writes what was
    // verified.
    if (auto valid = verify_signature(*key, *signature, as_bytes(verified->bytes)); !valid)
        return std::unexpected("the update's signature is not valid: " + valid.error());

    // verified_ is published only after the check; the lock is taken again here rather than held
    // over the download.
    std::lock_guard lock(mutex_);
    verified_ = std::move(verified);
    return {};
}

std::expected<void, std::string> Updater::install()
{
    std::shared_ptr<const Verified> verified;
    {
        std::lock_guard lock(mutex_);
        if (!verified_)
            return std::unexpected(std::string("no verified update has been downloaded"));
        if (downloading_ || installing_)
            return std::unexpected(std::string("an update is already being downloaded or installed"));
        // A shared copy keeps the bytes alive through the install even if verified_ is reset
        // meanwhile.
        verified = verified_;
        installing_ = true;
    }
    struct Done {
        Updater& updater;
        ~Done()
        {
            std::lock_guard lock(updater.mutex_);
            updater.installing_ = false;
        }
    } done{*this};

    const PackageInstaller& installer = settings_.installer;
    if (auto from_package = check_runs_from_package(installer); !from_package)
        return from_package;
    auto file
        = write_private_temp_file(package_file_name(verified->release.version), verified->bytes, installer.temp_dir);
    if (!file)
        return std::unexpected(file.error());
    // The signature proves who made the package, not which release it is:
    // an older signed package offered under a newer version is refused.
    auto installed = [&]() -> std::expected<StagedFile, std::string> {
        auto declared = package_version(*file);
        if (!declared)
            return std::unexpected("the update's version could not be read: " + declared.error());
        if (*declared != verified->release.version)
            return std::unexpected("the update's package is version " + *declared + ", not the "
                                   + verified->release.version + " that the update feed names");
        return install_package(installer, StagedPackage{*file, verified->release.version, verified->bytes});
    }();
    // An installer still running from its folder keeps it.
    if (!installed || *installed == StagedFile::done_with)
        remove_private_temp_file(*file);
    if (!installed)
        return std::unexpected(installed.error());
    {
        std::lock_guard lock(mutex_);
        // Cleared so the same package is not installed twice; a new download is needed first.
        verified_.reset();
    }
    // A restart failure still reports that the install happened, since the package has already
    // been handed to the installer.
    if (auto restarted = settings_.restart(installer); !restarted)
        return std::unexpected("the update was installed, but " + restarted.error());
    return {};
}

void Updater::cancel()
{
    // Never reset: once set, every later download is refused at its first check.
    cancelled_.store(true);
}

} // namespace vx::updater
