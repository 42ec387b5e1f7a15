#pragma once
// An updater wired to a local HTTPS stand-in of the update server, a key
// made by minisign, and a package tool that is a script recording what it
// was given; nothing of it touches the machine's own packages. The
// elevation runs the program's elevated install step in this process, with
// the test's tool and a staging folder of its own standing for the
// administrator's.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "account/stand_in.h"
#include "support/fakes.h"
#include "updater/signing.h"
#include "util/json.h"
#include "webview/updater/elevated_install.h"
#include "webview/updater/updater.h"

namespace vx::test {

namespace fs = std::filesystem;

inline constexpr const char* kFeedPath = "/updates/latest.json";
inline constexpr const char* kPackagePath = "/releases/vornelix_0.4.0_amd64.deb";

inline std::string read_file(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void write_file(const fs::path& path, const std::string& text,
                       fs::perms perms = fs::perms::owner_read | fs::perms::owner_write)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    fs::permissions(path, perms);
}

// `size` varied bytes that no compressor shrinks.
inline std::string varied_bytes(std::size_t size)
{
    std::string bytes;
    std::uint32_t x = 2463534242u;
    while (bytes.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes += static_cast<char>(x & 0xff);
    }
    return bytes;
}

// A Debian package of `version` as dpkg-deb builds it, with a file of
// `payload_size` varied bytes; built in `work`, which it leaves as it was.
inline std::string debian_package(const fs::path& work, const std::string& version,
                                  std::size_t payload_size = 300 * 1024)
{
    const fs::path tree = work / ("package-" + version);
    const fs::path deb = work / ("package-" + version + ".deb");
    const auto readable
        = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
    fs::create_directories(tree / "DEBIAN");
    fs::create_directories(tree / "usr/share/vornelix");
    write_file(tree / "DEBIAN/control",
               "Package: vornelix\nVersion: " + version
                   + "\nArchitecture: amd64\nMaintainer: Sarn <support@vornelix.app>\n"
                     "Description: keeps your attention on work\n test build\n",
               readable);
    write_file(tree / "usr/share/vornelix/payload", varied_bytes(payload_size), readable);
    const int built = std::system(
        ("dpkg-deb --root-owner-group -Znone --build '" + tree.string() + "' '" + deb.string() + "' >/dev/null")
            .c_str());
    EXPECT_EQ(built, 0) << "dpkg-deb could not build the package";
    std::string bytes = read_file(deb);
    fs::remove_all(tree);
    fs::remove(deb);
    return bytes;
}

class UpdaterFixture : public testing::Test {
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
        char pattern[] = "/tmp/vx-updater-XXXXXX";
        ASSERT_TRUE(::mkdtemp(pattern));
        dir_ = pattern;
        fs::create_directories(dir_ / "tmp");
        fs::create_directories(dir_ / "admin");
        fs::create_directories(dir_ / "usr/bin");
        // The "installed" program and the package database's list naming it.
        write_file(dir_ / "usr/bin/vornelix", "program", fs::perms::owner_all);
        fs::create_directories(dir_ / "dpkg/info");
        fs::create_directories(dir_ / "dpkg/updates");
        write_file(dir_ / "dpkg/status",
                   "Package: vornelix\nStatus: install ok installed\nMaintainer: Sarn <support@vornelix.app>\n"
                   "Architecture: amd64\nVersion: 0.3.1\nDescription: keeps your attention on work\n\n");
        list_program(true);
        write_file(dir_ / "tool.sh",
                   "#!/bin/sh\n"
                   "for last; do :; done\n"
                   "echo \"$*\" >> '"
                       + (dir_ / "tool.log").string()
                       + "'\n"
                         "cp \"$last\" '"
                       + (dir_ / "received.deb").string()
                       + "'\n"
                         "ls -ld \"$(dirname \"$last\")\" \"$last\" >> '"
                       + (dir_ / "modes.log").string()
                       + "'\n"
                         "exit ${TOOL_EXIT:-0}\n",
                   fs::perms::owner_all);
        package_ = debian_package(dir_, "0.4.0");
        elevated_.tool = dir_ / "tool.sh";
        elevated_.tool_args = {"install", "-y"};
        elevated_.staging_parent = dir_ / "admin";
    }

    // The package database's list of the package's files, with or
    // without the program.
    void list_program(bool listed)
    {
        write_file(dir_ / "dpkg/info/vornelix.list",
                   "/.\n/usr\n/usr/bin\n" + (listed ? (dir_ / "usr/bin/vornelix").string() + "\n" : std::string()));
    }

    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }

    updater::UpdaterSettings settings()
    {
        updater::UpdaterSettings s;
        s.config.endpoints = {server_.base_url() + kFeedPath};
        s.config.pubkey = key_->configured_public_key();
        s.running_version = "0.3.1";
        s.platform = "linux-x86_64";
        s.https.ca_file = server_.ca_file().string();
        s.installer.running_executable = dir_ / "usr/bin/vornelix";
        s.installer.installed_executable = dir_ / "usr/bin/vornelix";
        s.installer.package_database = dir_ / "dpkg";
        s.installer.elevate
            = [this](const fs::path& program, const std::vector<std::string>& args) -> std::expected<int, std::string> {
            EXPECT_EQ(program, dir_ / "usr/bin/vornelix");
            if (args.empty() || args[0] != updater::kInstallPackageFlag)
                return std::unexpected("not the install step: " + (args.empty() ? "" : args[0]));
            // The approval dialog is open: the user's processes run on.
            if (while_approval_is_asked_)
                while_approval_is_asked_(args);
            return updater::run_install_package({args.begin() + 1, args.end()}, elevated_);
        };
        s.installer.temp_dir = dir_ / "tmp";
        s.restart = [this](const updater::PackageInstaller&) -> std::expected<void, std::string> {
            ++restarts_;
            return {};
        };
        return s;
    }

    std::string feed(const std::string& version = "0.4.0", const std::string& signature = "",
                     const std::string& url = "")
    {
        OrderedJson body = {{"version", version},
                            {"notes", "Faster blocking"},
                            {"pub_date", "2026-12-01T10:00:00Z"},
                            {"platforms",
                             {{"linux-x86_64",
                               {{"url", url.empty() ? server_.base_url() + kPackagePath : url},
                                {"signature", signature.empty() ? key_->sign(package_) : signature}}}}}};
        return dump_compact(body);
    }

    void serve(const std::string& feed_text, const std::string& package)
    {
        server_.script(kFeedPath, ScriptedAnswer{200, feed_text});
        server_.script(kPackagePath, ScriptedAnswer{200, package});
    }

    // Nothing was written where packages are staged, nor run.
    void expect_nothing_written_or_run()
    {
        EXPECT_TRUE(fs::is_empty(dir_ / "tmp"));
        EXPECT_TRUE(fs::is_empty(dir_ / "admin"));
        EXPECT_FALSE(fs::exists(dir_ / "tool.log"));
        EXPECT_EQ(restarts_, 0);
    }

    static inline SigningKey* key_ = nullptr;
    static inline SigningKey* other_key_ = nullptr;
    StandIn server_;
    fs::path dir_;
    // The elevated step's tool and staging folder.
    updater::ElevatedInstallSetup elevated_;
    // Runs with the elevated step's arguments just before it.
    std::function<void(const std::vector<std::string>&)> while_approval_is_asked_;
    std::string package_;
    int restarts_ = 0;
};

} // namespace vx::test
