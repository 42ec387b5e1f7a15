// The elevated package install as the program's command line reaches it
// (pkexec starts `vornelix --install-package FILE SHA256 VERSION`), with the
// system's own tool and staging folder: only requests that can never reach
// the tool are made here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "shell/run_modes.h"
#include "support/fakes.h"
#include "webview/updater/elevated_install.h"
#include "webview/updater/sha256.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The administrator's staging folders in the system's place.
std::vector<fs::path> staging_folders()
{
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/tmp", ec))
        if (entry.path().filename().string().starts_with("vornelix-install-"))
            found.push_back(entry.path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(InstallPackageMode, TakesOnlyTheFlagFirstAndItsThreeValues)
{
    test::TempDir dir;
    test::write_text(dir / "vornelix_0.4.0_amd64.deb", "not the verified bytes");
    const std::string file = (dir / "vornelix_0.4.0_amd64.deb").string();
    const std::string other_hash = updater::sha256_hex("the verified bytes");
    const auto before = staging_folders();
    struct Case {
        const char* why;
        std::vector<std::string> args;
        int code;
    };
    const Case cases[] = {
        {"no values", {"vornelix", "--install-package"}, updater::kInstallPackageBadRequest},
        {"a value short", {"vornelix", "--install-package", file, other_hash}, updater::kInstallPackageBadRequest},
        {"another switch first",
         {"vornelix", "--minimized", "--install-package", file, other_hash, "0.4.0"},
         updater::kInstallPackageBadRequest},
        {"a malformed hash",
         {"vornelix", "--install-package", file, "00", "0.4.0"},
         updater::kInstallPackageBadRequest},
        {"bytes that are not the verified ones",
         {"vornelix", "--install-package", file, other_hash, "0.4.0"},
         updater::kInstallPackageNotVerified},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(run_headless_mode(c.args), std::optional<int>(c.code));
    }
    // The refused copy went with its folder.
    EXPECT_EQ(staging_folders(), before);
}

} // namespace
} // namespace vx
