// The updater's Windows path against the loopback HTTPS stand-in: the feed
// and a signed installer served, downloaded, verified, and the installer
// started from its private folder in its passive mode. The installers are
// stand-ins that record how they were started (standin_installer.cpp); the
// program's installed copy is a file named by a registry key of the test's.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "core/commands.h"
#include "support/fakes.h"
#include "support/windows_https_stand_in.h"
#include "support/windows_test_key.h"
#include "updater/download_events.h"
#include "updater/signing.h"
#include "util/lang.h"
#include "webview/updater/install.h"
#include "webview/updater/plugin.h"
#include "webview/updater/updater.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;
using updater::Updater;
using updater::updater_command;

// The files the build signed ahead (make_signatures.sh).
std::string signed_file(std::string_view name)
{
    return read_text(fs::path(VX_SIGNATURES) / "files" / name);
}

// Polls `done` for up to 30 s: wine starts a process in a second or more on
// a busy machine.
bool eventually(const std::function<bool()>& done)
{
    for (int i = 0; i < 600; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return done();
}

class WindowsInstall : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        key_ = new SigningKey;
        other_key_ = new SigningKey;
    }
    static void TearDownTestSuite()
    {
        delete key_;
        delete other_key_;
    }

    void SetUp() override
    {
        auto stand_in = HttpsStandIn::find();
        if (!stand_in)
            GTEST_SKIP() << "no HTTPS stand-in (VX_HTTPS_STAND_IN)";
        server_ = *stand_in;
        prefix_ = "updater-" + std::to_string(GetCurrentProcessId()) + "-";
        fs::create_directories(dir_ / "tmp");
        // The installed copy, where the installer's key says it is.
        write_text(dir_ / "Programs" / "Vornelix" / "vornelix.exe", "program");
        install_key_.set_text({}, L"InstallLocation", (dir_ / "Programs" / "Vornelix").wstring());
        installer_ = signed_file("standin-installer-0.4.0.exe");
        ::SetEnvironmentVariableW(L"VX_INSTALLER_LOG", log().c_str());
    }

    void TearDown() override
    {
        ::SetEnvironmentVariableW(L"VX_INSTALLER_LOG", nullptr);
        for (const char* name : {"latest.json", "setup.exe"})
            fs::remove(fs::path(server_.folder) / (prefix_ + name));
    }

    fs::path log() const { return dir_ / "installer.log"; }

    updater::UpdaterSettings settings()
    {
        updater::UpdaterSettings s;
        s.config.endpoints = {server_.base_url + "/" + prefix_ + "latest.json"};
        s.config.pubkey = key_->configured_public_key();
        s.running_version = "0.3.1";
        s.platform = "windows-x86_64";
        s.https.ca_file = server_.ca_file;
        s.installer.running_executable = dir_ / "Programs" / "Vornelix" / "vornelix.exe";
        s.installer.uninstall_key = install_key_.path();
        s.installer.temp_dir = dir_ / "tmp";
        return s;
    }

    void serve(const std::string& version, const std::string& signature, const std::string& installer)
    {
        OrderedJson feed = {{"version", version},
                            {"notes", "Faster blocking"},
                            {"platforms",
                             {{"windows-x86_64",
                               {{"url", server_.base_url + "/" + prefix_ + "setup.exe"}, {"signature", signature}}}}}};
        server_.serve(prefix_ + "latest.json", dump_compact(feed));
        server_.serve(prefix_ + "setup.exe", installer);
    }

    std::expected<OrderedJson, std::string> call(Updater& updater, std::string_view name,
                                                 const Json& args = Json::object())
    {
        return updater_command(updater, name, args, events_);
    }

    // Check and download as the page does: the download's error, if any.
    std::string download(Updater& updater, const std::string& version = "0.4.0")
    {
        auto found = call(updater, "plugin:updater|check");
        if (!found || found->is_null())
            return found ? "no update found" : found.error();
        auto downloaded = call(updater, "plugin:updater|download", Json{{"version", version}});
        return downloaded ? "" : downloaded.error();
    }

    // No installer started, nothing left where installers are staged.
    void expect_nothing_started()
    {
        // A start would have logged within this wait.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        EXPECT_FALSE(fs::exists(log()));
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    }

    static inline SigningKey* key_ = nullptr;
    static inline SigningKey* other_key_ = nullptr;
    HttpsStandIn server_;
    std::string prefix_;
    TempDir dir_;
    TestKey install_key_;
    std::string installer_;
    RecordingEvents events_;
};

// Started detached with "/P" from its private folder, inheriting no handle
// (not even one we made inheritable), and not waited for: install returns
// while the installer still runs, and its folder stays while it does.
TEST_F(WindowsInstall, StartsTheVerifiedInstallerPassiveAndDetached)
{
    serve("0.4.0", key_->sign(installer_), installer_);
    Updater updater(settings());
    ASSERT_EQ(download(updater), "");
    EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
    EXPECT_FALSE(fs::exists(log()));

    write_text(dir_ / "inheritable", "");
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE handle = CreateFileW((dir_ / "inheritable").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                &inherit, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(handle, INVALID_HANDLE_VALUE);
    ::SetEnvironmentVariableW(L"VX_INHERITABLE_HANDLE",
                              std::to_wstring(reinterpret_cast<std::uintptr_t>(handle)).c_str());
    auto installed = call(updater, "plugin:updater|install");
    ::SetEnvironmentVariableW(L"VX_INHERITABLE_HANDLE", nullptr);
    CloseHandle(handle);
    ASSERT_TRUE(installed) << installed.error();

    ASSERT_TRUE(eventually([&] { return read_text(log()).find("handle ") != std::string::npos; }));
    const std::string record = read_text(log());
    EXPECT_NE(record.find("args /P\n"), std::string::npos) << record;
    EXPECT_NE(record.find("handle not inherited\n"), std::string::npos) << record;
    const auto path_at = record.find("path ") + 5;
    const fs::path staged = record.substr(path_at, record.find('\n', path_at) - path_at);
    EXPECT_EQ(staged.filename(), "Vornelix_0.4.0_x64-setup.exe");
    EXPECT_TRUE(fs::equivalent(staged.parent_path().parent_path(), dir_ / "tmp")) << staged;
    EXPECT_EQ(record.find("done"), std::string::npos) << "install waited for the installer";
    EXPECT_EQ(read_text(staged), installer_);

    // The verified bytes were used up: a second install starts nothing more.
    auto again = call(updater, "plugin:updater|install");
    ASSERT_FALSE(again);
    EXPECT_EQ(again.error(), "no verified update has been downloaded");

    write_text(log().string() + ".release", "");
    ASSERT_TRUE(eventually([&] { return read_text(log()).ends_with("done\n"); }));
    // The installer has ended: its folder can go.
    EXPECT_TRUE(eventually([&] {
        std::error_code ec;
        fs::remove_all(staged.parent_path(), ec);
        return !ec;
    }));
}

TEST_F(WindowsInstall, WhatIsNotTheFeedsSignedInstallerStartsNothing)
{
    const std::string older = signed_file("standin-installer-0.3.0.exe");
    const std::string not_an_installer = signed_file("payload");
    std::string altered = installer_;
    altered[altered.size() / 2] ^= 0x20;
    struct Case {
        const char* why;
        std::string signature;
        std::string served;
        const char* download_error; // empty: the download passes, the install refuses
        const char* install_error;
    };
    const Case cases[] = {
        {"a signature by another key", other_key_->sign(installer_), installer_, "signature is not valid", ""},
        {"altered bytes", key_->sign(installer_), altered, "signature is not valid", ""},
        {"an older signed installer under a newer feed version", key_->sign(older), older, "",
         "the update's package is version 0.3.0, not the 0.4.0 that the update feed names"},
        {"a signed file that is no installer", key_->sign(not_an_installer), not_an_installer, "",
         "the update's version could not be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve("0.4.0", c.signature, c.served);
        Updater updater(settings());
        const std::string downloaded = download(updater);
        auto installed = call(updater, "plugin:updater|install");
        ASSERT_FALSE(installed);
        if (*c.download_error) {
            EXPECT_NE(downloaded.find(c.download_error), std::string::npos) << downloaded;
            EXPECT_EQ(installed.error(), "no verified update has been downloaded");
        } else {
            EXPECT_EQ(downloaded, "");
            EXPECT_TRUE(installed.error().starts_with(c.install_error)) << installed.error();
        }
        expect_nothing_started();
    }
}

// Only the copy that the installer put where its key says updates itself.
TEST_F(WindowsInstall, ACopyNotRunFromTheInstalledFolderStartsNothing)
{
    write_text(dir_ / "Downloads" / "vornelix.exe", "program");
    struct Case {
        const char* why;
        std::function<void(updater::UpdaterSettings&)> arrange;
    };
    const Case cases[] = {
        {"a copy elsewhere", [&](auto& s) { s.installer.running_executable = dir_ / "Downloads" / "vornelix.exe"; }},
        {"no installed copy", [&](auto& s) { s.installer.uninstall_key += L"\\missing"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        serve("0.4.0", key_->sign(installer_), installer_);
        auto s = settings();
        c.arrange(s);
        Updater updater(s);
        ASSERT_EQ(download(updater), "");
        auto installed = call(updater, "plugin:updater|install");
        ASSERT_FALSE(installed);
        EXPECT_NE(installed.error().find("was not installed by its installer"), std::string::npos) << installed.error();
        expect_nothing_started();
    }
}

// The page asks the core between the verified download and the install:
// a session started during the download refuses it, and the installer is
// never started.
TEST_F(WindowsInstall, ARefusalDuringASessionStartsNothing)
{
    set_language_from("en");
    CoreFixture core;
    serve("0.4.0", key_->sign(installer_), installer_);
    Updater updater(settings());
    auto install_as_the_page_does = [&]() -> std::string {
        if (auto downloaded = download(updater); !downloaded.empty())
            return downloaded;
        auto started
            = invoke_command(*core.core, "start_session", Json{{"pomodoro", false}, {"focusMin", 25}, {"breakMin", 5}});
        if (!started)
            return started.error();
        if (auto prepared = invoke_command(*core.core, "prepare_update", Json::object()); !prepared)
            return prepared.error();
        auto installed = call(updater, "plugin:updater|install");
        return installed ? "" : installed.error();
    };
    EXPECT_EQ(install_as_the_page_does(), "Can't install an update during a focus session");
    expect_nothing_started();
}

// The page's combined call reports the download as the two steps do, then
// starts the verified installer.
TEST_F(WindowsInstall, DownloadsAndStartsTheInstallerInOneCall)
{
    serve("0.4.0", key_->sign(installer_), installer_);
    Updater updater(settings());
    ASSERT_TRUE(call(updater, "plugin:updater|check"));
    auto done = call(updater, "plugin:updater|download_and_install", Json{{"version", "0.4.0"}});
    ASSERT_TRUE(done) << done.error();
    EXPECT_TRUE(done->is_null());
    expect_whole_download_reported(events_.events(), installer_.size());
    ASSERT_TRUE(eventually([&] { return read_text(log()).find("args /P\n") != std::string::npos; }));
    write_text(log().string() + ".release", "");
    EXPECT_TRUE(eventually([&] { return read_text(log()).ends_with("done\n"); }));
}

// Each update leaves its installer's folder behind, since the installer
// runs from it. The next start (an Updater made) removes the folders of
// earlier runs that hold nothing but their installer, once that installer
// has ended; anything else in the temporary folder stays as it was.
TEST_F(WindowsInstall, TheNextStartRemovesTheFoldersOfEndedInstallersOnly)
{
    const fs::path tmp = dir_ / "tmp";
    const std::string setup = "Vornelix_0.4.0_x64-setup.exe";
    auto folder_with = [&](const std::string& name, const std::vector<std::string>& files) {
        fs::create_directories(tmp / name);
        for (const std::string& file : files)
            write_text(tmp / name / file, installer_);
        return tmp / name;
    };
    const std::vector<fs::path> removed = {
        folder_with("vornelix-4242-0123456789abcdef", {setup}),
        folder_with("vornelix-17-5", {"Vornelix_0.3.9-rc.1_x64-setup.exe"}),
    };
    const std::string own = "vornelix-" + std::to_string(GetCurrentProcessId()) + "-00000000000000aa";
    std::vector<fs::path> kept = {
        folder_with("vornelix-4242-0123456789abcdeg", {setup}),
        folder_with("vornelix-4242-0123456789ABCDE0", {setup}),
        folder_with("vornelix--0123456789abcde1", {setup}),
        folder_with("vornelix-42x-0123456789abcde2", {setup}),
        folder_with("other-4242-0123456789abcdef", {setup}),
        folder_with("vornelix-4242-0123456789abcde3", {setup, "notes.txt"}),
        folder_with("vornelix-4242-0123456789abcde4", {"setup.exe"}),
        folder_with("vornelix-4242-0123456789abcde5", {}),
        folder_with(own, {setup}),
    };
    fs::create_directories(tmp / "vornelix-4242-0123456789abcde6" / setup);
    kept.push_back(tmp / "vornelix-4242-0123456789abcde6");
    write_text(tmp / "vornelix-4242-0123456789abcde7", installer_);
    kept.push_back(tmp / "vornelix-4242-0123456789abcde7");

    // An installer that still runs from its folder: the new version may
    // start before it has ended.
    const fs::path running = folder_with("vornelix-4243-0123456789abcdef", {setup}) / setup;
    STARTUPINFOW startup{sizeof(STARTUPINFOW)};
    PROCESS_INFORMATION process{};
    std::wstring command = L"\"" + running.wstring() + L"\"";
    ASSERT_TRUE(CreateProcessW(running.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &process));
    CloseHandle(process.hThread);
    ASSERT_TRUE(eventually([&] { return read_text(log()).find("handle ") != std::string::npos; }));

    {
        Updater updater(settings());
    }
    for (const fs::path& folder : removed)
        EXPECT_FALSE(fs::exists(folder)) << folder;
    for (const fs::path& folder : kept)
        EXPECT_TRUE(fs::exists(folder)) << folder;
    EXPECT_EQ(read_text(kept.front() / setup), installer_);
    EXPECT_TRUE(fs::exists(running)) << "the running installer's folder went";

    // Ended, its folder goes at the start after.
    write_text(log().string() + ".release", "");
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
    CloseHandle(process.hProcess);
    {
        Updater updater(settings());
    }
    EXPECT_FALSE(fs::exists(running.parent_path()));
    for (const fs::path& folder : kept)
        EXPECT_TRUE(fs::exists(folder)) << folder;
}

// The version the updater reads is the one the NSIS script writes into the
// program's real installer.
TEST(WindowsInstallerVersion, IsReadFromTheBuiltInstaller)
{
    auto version = updater::package_version(VX_INSTALLER);
    ASSERT_TRUE(version) << version.error();
    EXPECT_EQ(*version, VX_VERSION);
    auto settings = updater::program_updater_settings(UpdaterConfig{});
    EXPECT_EQ(settings.platform, "windows-x86_64");
    EXPECT_EQ(settings.installer.installer_args, std::vector<std::string>{"/P"});
}

} // namespace
} // namespace vx::test
