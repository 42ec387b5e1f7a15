#include <gtest/gtest.h>

#include <filesystem>

#include "enforce/extension_files.h"
#include "support/fakes.h"

namespace vx {
namespace {

// A data folder under a profile named in Turkish, which the ANSI code page
// can't hold: every file of both folders is written there, whole.
TEST(WindowsExtensionFiles, BothFoldersAreWrittenUnderAProfileNamedInTurkish)
{
    test::TempDir dir;
    const auto data = dir.path() / L"Şükrü Gökhan" / L"AppData" / L"Roaming" / L"com.sarn.quintarello";
    auto written = write_extension_folders(data);
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, data / L"extension");
    for (const auto& [folder, manifest] :
         {std::pair{L"extension", &kChromiumManifest}, std::pair{L"extension-firefox", &kFirefoxManifest}}) {
        EXPECT_EQ(test::read_text(data / folder / L"manifest.json"), manifest->bytes);
        for (const ExtensionFile& file : kSharedExtensionFiles)
            EXPECT_EQ(test::read_text(data / folder / std::filesystem::path(file.path)), file.bytes) << file.path;
    }
}

} // namespace
} // namespace vx
