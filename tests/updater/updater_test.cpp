#include "webview/updater/updater.h"

#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <optional>
#include <utility>

#include "support/env_guard.h"
#include "updater/download_events.h"
#include "updater/large_allocations.h"
#include "updater/updater_fixture.h"
#include "webview/updater/plugin.h"
#include "webview/updater/sha256.h"

namespace vx::test {
namespace {

using updater::Updater;
using updater::updater_command;

// Every call in a test reports to the same recorder, so a test can read all the events afterwards.
class UpdaterPlugin : public UpdaterFixture {
protected:
    std::expected<OrderedJson, std::string> call(Updater& updater, std::string_view name,
                                                 const Json& args = Json::object())
    {
        return updater_command(updater, name, args, events_);
    }

    RecordingEvents events_;
};

TEST_F(UpdaterPlugin, FindsDownloadsVerifiesAndInstallsANewerSignedRelease)
{
    // Each pass builds a new Updater, but dir_ and restarts_ belong to the test and carry over
    // between passes. That is why tool.log is removed first and why the expected restart count
    // grows from 1 to 2.
    for (auto form : {SigningKey::Form::prehashed, SigningKey::Form::legacy}) {
        SCOPED_TRACE(form == SigningKey::Form::prehashed ? "ED" : "Ed");
        fs::remove(dir_ / "tool.log");
        serve(feed("0.4.0", key_->sign(package_, form)), package_);
        Updater updater(settings());

        auto found = call(updater, "plugin:updater|check");
        ASSERT_TRUE(found) << found.error();
        // The check answer maps the feed's version, notes and pub_date to version, body and date,
        // and adds the running version as currentVersion.
        EXPECT_EQ(
            dump_compact(*found),
            R"({"version":"0.4.0","currentVersion":"0.3.1","date":"2026-12-01T10:00:00Z","body":"Faster blocking"})");

        auto downloaded = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
        ASSERT_TRUE(downloaded) << downloaded.error();
        // Downloading writes and runs nothing yet.
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
        EXPECT_FALSE(fs::exists(dir_ / "tool.log"));

        // install copies the verified bytes to the user's temp folder. The elevated step copies
        // them again under admin, and the script copies its last argument to received.deb.
        auto installed = call(updater, "plugin:updater|install");
        ASSERT_TRUE(installed) << installed.error();
        EXPECT_EQ(read_file(dir_ / "received.deb"), package_);
        // The tool installs the elevated step's own copy, in a folder only
        // that step's user may enter, a file only it may read.
        const std::string log = read_file(dir_ / "tool.log");
        // The tool gets the fixed arguments and then one path: a fresh folder under admin whose
        // name begins with the install prefix, holding a file named after the package.
        EXPECT_TRUE(log.starts_with("install -y " + (dir_ / "admin").string() + "/vornelix-install-")) << log;
        EXPECT_TRUE(log.ends_with("/vornelix_0.4.0_amd64.deb\n")) << log;
        const std::string modes = read_file(dir_ / "modes.log");
        // ls -ld lists the folder first, so the log starts with the folder's mode and the file's
        // mode follows on a later line.
        EXPECT_TRUE(modes.starts_with("drwx------")) << modes;
        EXPECT_NE(modes.find("\n-rw-------"), std::string::npos) << modes;
        // Both copies are gone afterwards, and the new version started.
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
        EXPECT_TRUE(fs::is_empty(dir_ / "admin"));
        // The first pass restarts once; the legacy pass adds a second restart to the same counter.
        EXPECT_EQ(restarts_, form == SigningKey::Form::prehashed ? 1 : 2);
        // The verified bytes were used up.
        EXPECT_FALSE(call(updater, "plugin:updater|install"));
    }
}

TEST_F(UpdaterPlugin, ReportsTheDownloadsLengthAndWhatArrived)
{
    for (bool with_length : {true, false}) {
        SCOPED_TRACE(with_length ? "with a length" : "without a length");
        RecordingEvents events;
        server_.script(kFeedPath, ScriptedAnswer{200, feed()});
        ScriptedAnswer package{200, package_};
        package.without_length = !with_length;
        server_.script(kPackagePath, package);
        Updater updater(settings());
        ASSERT_TRUE(updater_command(updater, "plugin:updater|check", Json::object(), events));
        auto downloaded = updater_command(updater, "plugin:updater|download", Json{{"version", "0.4.0"}}, events);
        ASSERT_TRUE(downloaded) << downloaded.error();

        // Checks the recorded events against the package's size, with or without an announced
        // length.
        expect_whole_download_reported(events.events(), package_.size(), with_length);
    }
}

// Thousands of chunks make a few reports, each summing what came since the
// one before, and the sum is the whole package.
TEST_F(UpdaterPlugin, ReportsProgressAtMostTenTimesASecondPlusTheLast)
{
    // 8 << 20 gives 8,388,608 bytes that cannot be compressed, enough for thousands of chunks.
    const std::string large = varied_bytes(std::size_t(8) << 20);
    serve(feed("0.4.0", key_->sign(large)), large);
    Updater updater(settings());
    ASSERT_TRUE(call(updater, "plugin:updater|check"));
    const auto start = std::chrono::steady_clock::now();
    auto downloaded = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
    // Only the download call is timed, so the bound below depends on that call alone.
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(downloaded) << downloaded.error();

    std::size_t reports = 0;
    std::size_t received = 0;
    for (const auto& event : events_.events()) {
        Json payload = Json::parse(event.payload);
        // Other events are skipped. Each Progress report carries the bytes that arrived since the
        // previous report.
        if (payload["event"] != "Progress")
            continue;
        ++reports;
        received += payload["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(received, large.size());
    // The bound is whole tenths of a second plus two: 350 ms gives 3 tenths, so at most 5 reports.
    // The two extra reports cover the partial tenth and the last report.
    const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count() / 100;
    EXPECT_GE(reports, 1u);
    EXPECT_LE(reports, static_cast<std::size_t>(tenths) + 2) << "in " << tenths << " tenths of a second";
}

// The package is held once, where it was received: verified there and kept
// for the install without a copy, also when its length is not announced.
TEST_F(UpdaterPlugin, TheDownloadHoldsThePackageOnce)
{
    for (bool with_length : {true, false}) {
        SCOPED_TRACE(with_length ? "with a length" : "without a length");
        server_.script(kFeedPath, ScriptedAnswer{200, feed()});
        ScriptedAnswer package{200, package_};
        package.without_length = !with_length;
        server_.script(kPackagePath, package);
        Updater updater(settings());
        ASSERT_TRUE(call(updater, "plugin:updater|check"));
        int held = 0;
        {
            // Counts only this thread's allocations of at least the package's size. The block ends
            // before install, so only the download is measured.
            LargeAllocations whole(package_.size());
            auto downloaded = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
            ASSERT_TRUE(downloaded) << downloaded.error();
            held = whole.count();
        }
        // One such allocation is the buffer the body was received into. A copy, or a second buffer
        // of that size, would make the count 2.
        EXPECT_EQ(held, 1);
        ASSERT_TRUE(call(updater, "plugin:updater|install"));
        EXPECT_EQ(read_file(dir_ / "received.deb"), package_);
    }
}

// A valid signature proves who made a package, not which release it is: a
// signed package whose own version is not the feed's is never installed.
TEST_F(UpdaterPlugin, ASignedPackageOfAnotherVersionThanTheFeedsIsNotInstalled)
{
    struct Case {
        const char* why;
        std::string package;
        const char* error_part;
    };
    // Every package is signed with the configured key, so download accepts it. Only the version
    // read from the package itself can refuse it, and that happens at install.
    const Case cases[] = {
        {"an older release offered as a newer one", debian_package(dir_, "0.3.0"), "version 0.3.0, not the 0.4.0"},
        {"the running release offered again", debian_package(dir_, "0.3.1"), "version 0.3.1, not the 0.4.0"},
        {"a later release under the feed's version", debian_package(dir_, "0.4.1"), "version 0.4.1, not the 0.4.0"},
        {"a signed file that is no package", varied_bytes(4096), "version could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve(feed("0.4.0", key_->sign(c.package)), c.package);
        Updater updater(settings());
        ASSERT_TRUE(call(updater, "plugin:updater|check"));
        auto downloaded = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
        ASSERT_TRUE(downloaded) << downloaded.error();
        auto installed = call(updater, "plugin:updater|install");
        // The version error names both versions, so a maintainer can see which package was offered
        // under which feed version.
        ASSERT_FALSE(installed);
        EXPECT_NE(installed.error().find(c.error_part), std::string::npos) << installed.error();
        expect_nothing_written_or_run();
    }
}

TEST_F(UpdaterPlugin, RefusesWhatIsNotExactlyWhatWasSignedWithNothingWrittenOrRun)
{
    std::string flipped = package_;
    // Flips bit 0x20 of the byte a third of the way in, so the length stays the same.
    flipped[flipped.size() / 3] ^= 0x20;

    const std::string good = key_->sign(package_);
    // Returns the offset where line index starts and the offset of its newline, so callers can
    // splice a new line in.
    auto line = [](const std::string& text, int index) {
        std::size_t start = 0;
        for (int i = 0; i < index; ++i)
            start = text.find('\n', start) + 1;
        return std::pair{start, text.find('\n', start)};
    };
    auto [sig_start, sig_end] = line(good, 1);
    std::string raw = unbase64(good.substr(sig_start, sig_end - sig_start));
    // Byte 5 lies within key id bytes 2 to 9, so the signature names a key that is not configured.
    raw[5] ^= 0x01; // inside the key id
    const std::string wrong_key_id = good.substr(0, sig_start) + base64(raw) + good.substr(sig_end);
    // Another key's signature claiming our key's id.
    const std::string foreign = other_key_->sign(package_);
    auto [foreign_start, foreign_end] = line(foreign, 1);
    std::string foreign_raw = unbase64(foreign.substr(foreign_start, foreign_end - foreign_start));
    // Copies our key id into the other key's signature line, so the ids match but the signature
    // bytes do not.
    foreign_raw.replace(2, 8, unbase64(good.substr(sig_start, sig_end - sig_start)).substr(2, 8));
    const std::string disguised = foreign.substr(0, foreign_start) + base64(foreign_raw) + foreign.substr(foreign_end);
    auto [comment_start, comment_end] = line(good, 2);
    // Inserts text just before the trusted comment's newline, so the signed comment no longer
    // matches the global signature.
    const std::string altered_comment = good.substr(0, comment_end) + " file:other.deb" + good.substr(comment_end);

    struct Case {
        const char* why;
        std::string feed;
        std::string package;
        // Zero leaves the settings' default cap in place.
        std::size_t max_bytes = 0; // the package's size cap, when not the default
    };
    const Case cases[] = {
        {"a flipped byte in the package", feed(), flipped},
        {"the package cut short", feed(), package_.substr(0, package_.size() - 100)},
        {"a wrong key id", feed("0.4.0", wrong_key_id), package_},
        {"a signature by another key", feed("0.4.0", foreign), package_},
        {"a signature by another key with our key id", feed("0.4.0", disguised), package_},
        {"a truncated signature", feed("0.4.0", good.substr(0, good.size() - 30)), package_},
        {"an altered trusted comment", feed("0.4.0", altered_comment), package_},
        {"a package over the size cap", feed(), package_, package_.size() - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve(c.feed, c.package);
        auto s = settings();
        if (c.max_bytes)
            s.package_limits.max_bytes = c.max_bytes;
        Updater updater(s);
        ASSERT_TRUE(call(updater, "plugin:updater|check"));
        auto downloaded = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
        // Each refusal happens in download, before anything is staged. install then reports that
        // no verified bytes exist.
        ASSERT_FALSE(downloaded);
        EXPECT_FALSE(downloaded.error().empty());
        auto installed = call(updater, "plugin:updater|install");
        ASSERT_FALSE(installed);
        EXPECT_EQ(installed.error(), "no verified update has been downloaded");
        expect_nothing_written_or_run();
    }
}

TEST_F(UpdaterPlugin, OffersNoDowngradeNorTheSameVersion)
{
    // An equal version, older versions, and the running version with build metadata all count as
    // not newer.
    for (const char* version : {"0.3.1", "0.3.0", "0.2.9", "0.3.1+rebuild.1"}) {
        SCOPED_TRACE(version);
        serve(feed(version), package_);
        Updater updater(settings());
        auto found = call(updater, "plugin:updater|check");
        ASSERT_TRUE(found) << found.error();
        // When no newer release exists, check answers null rather than failing.
        EXPECT_TRUE(found->is_null());
        auto downloaded = call(updater, "plugin:updater|download", Json{{"version", version}});
        ASSERT_FALSE(downloaded);
        EXPECT_EQ(downloaded.error(), "no update to version " + std::string(version) + " was found");
        // A version that is not offered is refused before the package address is ever requested.
        EXPECT_TRUE(server_.requests_to(kPackagePath).empty());
        expect_nothing_written_or_run();
    }
}

TEST_F(UpdaterPlugin, ACheckFailsOnAFeedItCannotReachOrUse)
{
    // The feed offers only another platform, so linux-x86_64 finds no release in it.
    auto without_platform = [&] {
        OrderedJson body
            = {{"version", "0.4.0"},
               {"platforms", {{"windows-x86_64", {{"url", server_.base_url() + kPackagePath}, {"signature", "s"}}}}}};
        return dump_compact(body);
    };
    struct Case {
        const char* why;
        std::function<void(updater::UpdaterSettings&)> arrange;
        const char* error_part;
    };
    const Case cases[] = {
        {"a feed without this platform",
         [&](auto&) { server_.script(kFeedPath, ScriptedAnswer{200, without_platform()}); },
         "no release for linux-x86_64"},
        {"an unreachable feed", [&](auto& s) { s.config.endpoints = {"https://127.0.0.1:1/updates/latest.json"}; },
         "could not be fetched"},
        {"a feed redirected to http",
         [&](auto&) {
             // The feed answers with a redirect to an http address; following it must fail instead
             // of fetching the feed over plain http.
             server_.script(kFeedPath,
                            ScriptedAnswer{301, "", {}, {{"Location", "http://127.0.0.1:9/updates/latest.json"}}});
         },
         "could not be fetched"},
        {"a missing feed", [&](auto&) { server_.script(kFeedPath, ScriptedAnswer{404, "no"}); }, "status 404"},
        {"a feed whose certificate is not trusted", [&](auto& s) { s.https.ca_file = "/dev/null"; },
         "could not be fetched"},
        {"a feed over its size cap",
         [&](auto& s) {
             server_.script(kFeedPath, ScriptedAnswer{200, feed()});
             // The cap of 100 bytes is below the size of any feed() text, which holds a full
             // signature.
             s.feed_limits.max_bytes = 100;
         },
         "larger than 100 bytes"},
        {"an http feed address", [&](auto& s) { s.config.endpoints = {"http://127.0.0.1:9/updates/latest.json"}; },
         "not an https address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        auto s = settings();
        c.arrange(s);
        Updater updater(s);
        auto found = call(updater, "plugin:updater|check");
        ASSERT_FALSE(found);
        EXPECT_NE(found.error().find(c.error_part), std::string::npos) << found.error();
        expect_nothing_written_or_run();
    }
}

TEST_F(UpdaterPlugin, APackageRedirectedToHttpIsNotFetched)
{
    server_.script(kFeedPath, ScriptedAnswer{200, feed()});
    server_.script(kPackagePath,
                   ScriptedAnswer{302, "", {}, {{"Location", "http://127.0.0.1:9" + std::string(kPackagePath)}}});
    Updater updater(settings());
    ASSERT_TRUE(call(updater, "plugin:updater|check"));
    auto downloaded = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
    ASSERT_FALSE(downloaded);
    EXPECT_FALSE(call(updater, "plugin:updater|install"));
    expect_nothing_written_or_run();

    // An https redirect is followed.
    server_.script("/mirror.deb", ScriptedAnswer{200, package_});
    server_.script(kPackagePath, ScriptedAnswer{302, "", {}, {{"Location", server_.base_url() + "/mirror.deb"}}});
    auto redirected = call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}});
    EXPECT_TRUE(redirected) << redirected.error();
}

TEST_F(UpdaterPlugin, AProgramNotRunFromItsPackageRefusesTheInstall)
{
    serve(feed(), package_);
    auto s = settings();
    write_file(dir_ / "elsewhere", "program", fs::perms::owner_all);
    // The running path differs from the installed path, so the program does not appear to run from
    // its package.
    s.installer.running_executable = dir_ / "elsewhere";
    Updater updater(s);
    ASSERT_TRUE(call(updater, "plugin:updater|check"));
    ASSERT_TRUE(call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}}));
    auto installed = call(updater, "plugin:updater|install");
    ASSERT_FALSE(installed);
    EXPECT_NE(installed.error().find("was not installed from its package"), std::string::npos) << installed.error();
    expect_nothing_written_or_run();

    // The package database not listing the program refuses the same way.
    list_program(false);
    Updater unlisted(settings());
    ASSERT_TRUE(call(unlisted, "plugin:updater|check"));
    ASSERT_TRUE(call(unlisted, "plugin:updater|download", Json{{"version", "0.4.0"}}));
    EXPECT_FALSE(call(unlisted, "plugin:updater|install"));
    expect_nothing_written_or_run();
}

TEST_F(UpdaterPlugin, AFailingPackageToolLeavesTheProgramRunningAndNothingBehind)
{
    serve(feed(), package_);
    ::setenv("TOOL_EXIT", "100", 1);
    Updater updater(settings());
    ASSERT_TRUE(call(updater, "plugin:updater|check"));
    ASSERT_TRUE(call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}}));
    auto installed = call(updater, "plugin:updater|install");
    ::unsetenv("TOOL_EXIT");
    ASSERT_FALSE(installed);
    EXPECT_EQ(installed.error(), "the package tool could not install the package");
    // After the tool fails, both staging copies are removed and no restart happens.
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    EXPECT_TRUE(fs::is_empty(dir_ / "admin"));
    EXPECT_EQ(restarts_, 0);
}

// The staged file stays the user's while the administrator's approval is
// asked for, and any process of the user may replace it then: the elevated
// step installs only the bytes that were verified, so it refuses whatever
// came in their place and the package tool never runs.
TEST_F(UpdaterPlugin, AFileSwappedWhileTheApprovalIsAskedIsRefusedAndNothingInstalled)
{
    // A package of the same version with a 20 KiB payload that was never signed.
    const std::string unsigned_package = debian_package(dir_, "0.4.0", 20 * 1024);
    write_file(dir_ / "elsewhere.deb", unsigned_package);
    struct Case {
        const char* why;
        std::function<void(const fs::path&)> swap;
        const char* error;
    };
    const Case cases[] = {
        {"rewritten in place with an unsigned package",
         [&](const fs::path& staged) { write_file(staged, unsigned_package); },
         "the package file was changed after it was verified; nothing was installed"},
        {"an unsigned package renamed over it",
         [&](const fs::path& staged) {
             write_file(staged.parent_path() / "new", unsigned_package);
             fs::rename(staged.parent_path() / "new", staged);
         },
         "the package file was changed after it was verified; nothing was installed"},
        {"a link to an unsigned package",
         [&](const fs::path& staged) {
             fs::remove(staged);
             fs::create_symlink(dir_ / "elsewhere.deb", staged);
         },
         "the package file could not be read for the installation"},
        {"a pipe that nobody writes",
         [&](const fs::path& staged) {
             fs::remove(staged);
             ASSERT_EQ(::mkfifo(staged.c_str(), 0600), 0);
         },
         "the package file could not be read for the installation"},
        {"nothing", [&](const fs::path& staged) { fs::remove(staged); },
         "the package file could not be read for the installation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve(feed(), package_);
        Updater updater(settings());
        ASSERT_TRUE(call(updater, "plugin:updater|check"));
        ASSERT_TRUE(call(updater, "plugin:updater|download", Json{{"version", "0.4.0"}}));
        int swaps = 0;
        // The hook runs inside elevate, after the user-side copy is staged and before the elevated
        // step reads it, and swaps the file at args[1].
        while_approval_is_asked_ = [&](const std::vector<std::string>& args) {
            // The four arguments are the install flag, the staged path, the hex digest and the
            // version.
            ASSERT_EQ(args.size(), 4u);
            c.swap(args[1]);
            ++swaps;
        };
        auto installed = call(updater, "plugin:updater|install");
        // Checking that the hook ran exactly once shows the swap happened in the window between
        // approval and install.
        ASSERT_EQ(swaps, 1);
        ASSERT_FALSE(installed);
        // Changed content fails the digest check. A link, a pipe or a missing file fail when
        // opened, before any hashing, so the pipe that nobody writes does not make the step wait.
        EXPECT_EQ(installed.error(), c.error);
        expect_nothing_written_or_run();
        // received.deb is missing, so the tool never ran on any file.
        EXPECT_FALSE(fs::exists(dir_ / "received.deb"));
    }
}

// Anyone allowed to run pkexec may start the elevated step with arguments
// of their own: only a request the updater could make gets as far as the
// package tool, and the file is read only after every argument passed.
TEST_F(UpdaterPlugin, TheElevatedStepTakesOnlyTheUpdatersRequest)
{
    // The file is written directly into tmp, and each case calls run_install_package the way
    // anyone may start the elevated step.
    const fs::path file = dir_ / "tmp" / "package.deb";
    write_file(file, package_);
    const std::string digest = updater::sha256_hex(package_);
    const std::string older = debian_package(dir_, "0.3.0");
    write_file(dir_ / "tmp" / "older.deb", older);
    const std::string path = file.string();
    struct Case {
        const char* why;
        std::vector<std::string> values;
        int code;
        // Each case uses the library default unless it lowers the cap.
        std::size_t max_bytes = updater::kMaxPackageBytes;
    };
    std::string upper = digest;
    // The same digest in upper case, which the step must refuse as a bad request.
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // Only the first case installs. Malformed values are refused as bad requests, a hash of other
    // bytes as not verified, and a matching hash of a package whose own version differs as wrong
    // version. For example, digest.substr(1) is 63 hex digits instead of 64.
    const Case cases[] = {
        {"the updater's request", {path, digest, "0.4.0"}, updater::kInstallPackageDone},
        {"no values", {}, updater::kInstallPackageBadRequest},
        {"no version", {path, digest}, updater::kInstallPackageBadRequest},
        {"a value more", {path, digest, "0.4.0", "--force"}, updater::kInstallPackageBadRequest},
        {"a relative path", {"tmp/package.deb", digest, "0.4.0"}, updater::kInstallPackageBadRequest},
        {"an upper-case hash", {path, upper, "0.4.0"}, updater::kInstallPackageBadRequest},
        {"a hash a digit short", {path, digest.substr(1), "0.4.0"}, updater::kInstallPackageBadRequest},
        {"a hash that is not hex", {path, "g" + digest.substr(1), "0.4.0"}, updater::kInstallPackageBadRequest},
        {"no version at all", {path, digest, "0.4"}, updater::kInstallPackageBadRequest},
        {"a version with a path in it", {path, digest, "0.4.0/../../x"}, updater::kInstallPackageBadRequest},
        {"an over-long version", {path, digest, "0.4.0+" + std::string(200, 'a')}, updater::kInstallPackageBadRequest},
        {"a folder", {dir_.string(), digest, "0.4.0"}, updater::kInstallPackageBadRequest},
        {"a device", {"/dev/zero", digest, "0.4.0"}, updater::kInstallPackageBadRequest},
        {"a missing file", {path + ".gone", digest, "0.4.0"}, updater::kInstallPackageBadRequest},
        {"a file over the size cap", {path, digest, "0.4.0"}, updater::kInstallPackageBadRequest, package_.size() - 1},
        {"another file's hash", {path, updater::sha256_hex(older), "0.4.0"}, updater::kInstallPackageNotVerified},
        {"a package of another version",
         {(dir_ / "tmp" / "older.deb").string(), updater::sha256_hex(older), "0.4.0"},
         updater::kInstallPackageWrongVersion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove(dir_ / "received.deb");
        // Works on a copy of the fixture's setup, so a lowered cap does not carry into later
        // cases.
        auto setup = elevated_;
        setup.max_bytes = c.max_bytes;
        EXPECT_EQ(updater::run_install_package(c.values, setup), c.code);
        // The tool copies its last argument to received.deb, so the file exists only when the tool
        // actually ran.
        if (c.code == updater::kInstallPackageDone)
            EXPECT_EQ(read_file(dir_ / "received.deb"), package_);
        else
            EXPECT_FALSE(fs::exists(dir_ / "received.deb"));
        // The staging folder under admin is empty after every case, whether the install succeeded
        // or failed.
        EXPECT_TRUE(fs::is_empty(dir_ / "admin"));
    }
}

// The page's combined call: the download's events as the two steps give
// them, then the install; a download that fails installs nothing.
TEST_F(UpdaterPlugin, DownloadsAndInstallsInOneCallWithTheDownloadsEvents)
{
    serve(feed(), package_);
    Updater updater(settings());
    ASSERT_TRUE(call(updater, "plugin:updater|check"));
    auto done = call(updater, "plugin:updater|download_and_install", Json{{"version", "0.4.0"}});
    ASSERT_TRUE(done) << done.error();
    // A successful combined call answers null.
    EXPECT_TRUE(done->is_null());
    EXPECT_EQ(read_file(dir_ / "received.deb"), package_);
    EXPECT_EQ(restarts_, 1);

    // The combined call reports the same download events that download alone would.
    expect_whole_download_reported(events_.events(), package_.size());

    fs::remove(dir_ / "tool.log");
    // Reset so the refused half starts with no restarts, as expect_nothing_written_or_run
    // requires.
    restarts_ = 0;
    std::string flipped = package_;
    // Byte 100 is flipped after signing, so the signature check fails inside the combined call.
    flipped[100] ^= 0x01;
    serve(feed(), flipped);
    Updater refused(settings());
    ASSERT_TRUE(call(refused, "plugin:updater|check"));
    auto failed = call(refused, "plugin:updater|download_and_install", Json{{"version", "0.4.0"}});
    ASSERT_FALSE(failed);
    EXPECT_NE(failed.error().find("signature is not valid"), std::string::npos) << failed.error();
    expect_nothing_written_or_run();
}

TEST_F(UpdaterPlugin, RefusesMalformedCalls)
{
    Updater updater(settings());
    // These calls cover a missing version, a version that is not a string, the combined call with
    // no version, the combined call before any check, and an unknown command name.
    EXPECT_FALSE(call(updater, "plugin:updater|download"));
    EXPECT_FALSE(call(updater, "plugin:updater|download", Json{{"version", 4}}));
    EXPECT_FALSE(call(updater, "plugin:updater|download_and_install"));
    EXPECT_FALSE(call(updater, "plugin:updater|download_and_install", Json{{"version", "0.4.0"}}));
    EXPECT_FALSE(call(updater, "plugin:updater|nothing"));
    expect_nothing_written_or_run();
}

TEST_F(UpdaterPlugin, TheProgramsOwnSettingsAreThisBuildsAndTheSystemsPackageTool)
{
    // The three values fill the endpoints, the key and a third field; only the endpoints are
    // checked against the result.
    UpdaterConfig config{{"https://example.com/updates/latest.json"}, "key", "passive"};
    auto s = updater::program_updater_settings(config);
    EXPECT_EQ(s.config.endpoints, config.endpoints);
    EXPECT_EQ(s.running_version, kAppVersion);
    EXPECT_EQ(s.platform, "linux-x86_64");
    EXPECT_TRUE(s.https.ca_file.empty());
    EXPECT_TRUE(s.installer.elevate);
    EXPECT_EQ(s.installer.installed_executable, "/usr/bin/vornelix");
    // A default-built setup shows the elevated step's built-in tool, its arguments and its staging
    // parent.
    const updater::ElevatedInstallSetup elevated;
    EXPECT_EQ(elevated.tool, "/usr/bin/apt-get");
    EXPECT_EQ(elevated.tool_args, (std::vector<std::string>{"install", "-y", "--no-remove"}));
    EXPECT_EQ(elevated.staging_parent, "/tmp");
    EXPECT_EQ(s.installer.package_database, "/var/lib/dpkg");
    // The running executable is wherever /proc/self/exe points, which is the test binary here.
    EXPECT_EQ(s.installer.running_executable, fs::read_symlink("/proc/self/exe"));

    // The package waits in the user's temporary folder, which the
    // administrator's step takes only as an absolute path.
    for (const auto& [tmpdir, expected] :
         {std::pair<std::optional<std::string>, fs::path>{"/var/tmp/mine", "/var/tmp/mine"},
          {"relative/tmp", "/tmp"},
          {"", "/tmp"},
          {std::nullopt, "/tmp"}}) {
        // The variable is set or cleared only for this iteration. A relative or empty TMPDIR falls
        // back to /tmp, because the elevated step takes only absolute paths.
        EnvGuard variable("TMPDIR", tmpdir);
        EXPECT_EQ(updater::system_package_installer().temp_dir, expected) << tmpdir.value_or("(none)");
    }
}

} // namespace
} // namespace vx::test
