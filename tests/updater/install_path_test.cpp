// The whole update as the page drives it, against a real core: check, then
// download and verify, then the core's prepare_update, then install; the
// package tool is the test's own, or the real dpkg installing a real
// package into a scratch root.
#include "core/commands.h"
#include "updater/updater_fixture.h"
#include "util/lang.h"
#include "webview/updater/plugin.h"

namespace vx::test {
namespace {

using updater::Updater;
using updater::updater_command;

// Passes events on, and calls `on_progress` at the first chunk.
class DownloadWatch final : public EventSink {
public:
    std::function<void()> on_progress;
    void emit(std::string_view, const OrderedJson& payload) override
    {
        if (payload["event"] == "Progress" && on_progress)
            std::exchange(on_progress, nullptr)();
    }
};

class InstallPath : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        set_language_from("en");
        // The tool notes its turn in the same log as the steps before it.
        write_file(dir_ / "tool.sh",
                   "#!/bin/sh\nfor last; do :; done\n"
                   "cp \"$last\" '"
                       + (dir_ / "received.deb").string()
                       + "'\n"
                         "echo install >> '"
                       + order_log().string() + "'\n",
                   fs::perms::owner_all);
    }

    fs::path order_log() const { return dir_ / "order.log"; }
    void note(const char* step) { std::ofstream(order_log(), std::ios::app) << step << "\n"; }

    // The page's installation: download and verify, the session check,
    // then the install. The first refusal ends it; its text is returned.
    std::string install_as_the_page_does(Updater& updater, Core& core, EventSink& events)
    {
        auto found = updater_command(updater, "plugin:updater|check", Json::object(), events);
        if (!found || found->is_null())
            return "no update";
        const std::string version = (*found)["version"].get<std::string>();
        if (auto downloaded = updater_command(updater, "plugin:updater|download", Json{{"version", version}}, events);
            !downloaded)
            return downloaded.error();
        note("verify");
        if (auto prepared = invoke_command(core, "prepare_update", Json::object()); !prepared)
            return prepared.error();
        note("prepare");
        if (auto installed = updater_command(updater, "plugin:updater|install", Json::object(), events); !installed)
            return installed.error();
        return "";
    }

    CoreFixture core_;
};

TEST_F(InstallPath, VerifiesThenPreparesThenInstallsAndRestarts)
{
    serve(feed(), package_);
    Updater updater(settings());
    DownloadWatch events;
    EXPECT_EQ(install_as_the_page_does(updater, *core_.core, events), "");
    EXPECT_EQ(read_file(order_log()), "verify\nprepare\ninstall\n");
    EXPECT_EQ(read_file(dir_ / "received.deb"), package_);
    EXPECT_EQ(restarts_, 1);
    // prepare_update marked the exit as clean for the guardian.
    EXPECT_NE(read_file(core_.dir.path() / "session.json").find("\"cleanExit\":true"), std::string::npos);
}

TEST_F(InstallPath, ASessionStartedDuringTheDownloadStopsTheInstall)
{
    serve(feed(), package_);
    Updater updater(settings());
    DownloadWatch events;
    events.on_progress = [&] {
        auto started = invoke_command(*core_.core, "start_session",
                                      Json{{"pomodoro", false}, {"focusMin", 25}, {"breakMin", 5}});
        ASSERT_TRUE(started) << started.error();
    };
    EXPECT_EQ(install_as_the_page_does(updater, *core_.core, events), "Can't install an update during a focus session");
    EXPECT_EQ(read_file(order_log()), "verify\n");
    expect_nothing_written_or_run();
    EXPECT_FALSE(fs::exists(dir_ / "received.deb"));
}

// A real package, installed by the real dpkg into a scratch root that
// stands for the machine: its database then holds the new version.
TEST_F(InstallPath, DpkgInstallsTheVerifiedPackageIntoAScratchRoot)
{
    const fs::path tree = dir_ / "tree";
    const fs::path root = dir_ / "root";
    fs::create_directories(tree / "DEBIAN");
    fs::create_directories(tree / "usr/bin");
    write_file(tree / "DEBIAN/control",
               "Package: vornelix\nVersion: 0.4.0\nArchitecture: amd64\nMaintainer: Sarn <support@vornelix.app>\n"
               "Description: keeps your attention on work\n test build\n",
               fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
    write_file(tree / "usr/bin/vornelix", "#!/bin/sh\necho 0.4.0\n",
               fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read
                   | fs::perms::others_exec);
    ASSERT_EQ(std::system(("dpkg-deb --root-owner-group --build '" + tree.string() + "' '"
                           + (dir_ / "built.deb").string() + "' >/dev/null")
                              .c_str()),
              0);
    for (const char* sub : {"var/lib/dpkg/info", "var/lib/dpkg/updates", "var/lib/dpkg/triggers"})
        fs::create_directories(root / sub);
    write_file(root / "var/lib/dpkg/status", "");
    package_ = read_file(dir_ / "built.deb");
    serve(feed(), package_);

    elevated_.tool = "/usr/bin/dpkg";
    elevated_.tool_args
        = {"--root=" + root.string(), "--log=/dev/null", "--force-not-root", "--force-depends", "--install"};
    auto s = settings();
    const fs::path* restarted_as = nullptr;
    s.restart = [&](const updater::PackageInstaller& installer) -> std::expected<void, std::string> {
        restarted_as = &installer.installed_executable;
        return {};
    };
    Updater updater(s);
    DownloadWatch events;
    EXPECT_EQ(install_as_the_page_does(updater, *core_.core, events), "");
    const std::string status = read_file(root / "var/lib/dpkg/status");
    EXPECT_NE(status.find("Package: vornelix\nStatus: install ok installed"), std::string::npos) << status;
    EXPECT_NE(status.find("Version: 0.4.0"), std::string::npos) << status;
    EXPECT_EQ(read_file(root / "usr/bin/vornelix"), "#!/bin/sh\necho 0.4.0\n");
    ASSERT_TRUE(restarted_as);
    EXPECT_EQ(*restarted_as, dir_ / "usr/bin/vornelix");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    EXPECT_TRUE(fs::is_empty(dir_ / "admin"));
}

} // namespace
} // namespace vx::test
