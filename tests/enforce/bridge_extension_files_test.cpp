// The extension folders: both variants written whole from the embedded files.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "enforce/extension_files.h"
#include "support/fakes.h"

namespace vx::test {
namespace {

namespace fs = std::filesystem;
// The extension sources in the source tree. VX_SOURCE_DIR is supplied by the build.
const fs::path kSource = fs::path(VX_SOURCE_DIR) / "extension";

// Lists regular files relative to the folder, with forward slashes and sorted. This lets them be
// compared with a fixed list whatever the iteration order or path separator.
std::vector<std::string> files_under(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file())
            files.push_back(fs::relative(entry.path(), folder).generic_string());
    }
    std::ranges::sort(files);
    return files;
}

TEST(BridgeExtensionFiles, EmbeddedFilesAreTheExtensionsOwn)
{
    // The embedded copies must equal the source files byte for byte: one manifest per variant plus
    // ten shared files, with background.js first and README.txt last.
    EXPECT_EQ(kChromiumManifest.bytes, read_text(kSource / "chromium" / "manifest.json"));
    EXPECT_EQ(kFirefoxManifest.bytes, read_text(kSource / "firefox" / "manifest.json"));
    ASSERT_EQ(kSharedExtensionFiles.size(), 10u);
    EXPECT_EQ(kSharedExtensionFiles.front().path, "background.js");
    EXPECT_EQ(kSharedExtensionFiles.back().path, "README.txt");
    for (const ExtensionFile& file : kSharedExtensionFiles)
        EXPECT_EQ(file.bytes, read_text(kSource / "shared" / file.path)) << file.path;
}

TEST(BridgeExtensionFiles, BothFoldersHoldTheElevenFiles)
{
    TempDir data;
    // Missing parent folders such as "nested" are created. The returned path is the Chromium
    // folder.
    auto written = write_extension_folders(data.path() / "nested");
    ASSERT_TRUE(written) << written.error();
    EXPECT_EQ(*written, data.path() / "nested" / "extension");

    // The ten shared files plus the variant's own manifest make eleven in each folder.
    const std::vector<std::string> want{"README.txt",
                                        "_locales/en/messages.json",
                                        "_locales/tr/messages.json",
                                        "background.js",
                                        "blocked.html",
                                        "blocked.js",
                                        "icons/icon128.png",
                                        "icons/icon16.png",
                                        "icons/icon32.png",
                                        "icons/icon48.png",
                                        "manifest.json"};
    for (const char* folder : {"extension", "extension-firefox"}) {
        fs::path root = data.path() / "nested" / folder;
        EXPECT_EQ(files_under(root), want) << folder;
        for (const ExtensionFile& file : kSharedExtensionFiles)
            EXPECT_EQ(read_text(root / file.path), file.bytes) << folder << "/" << file.path;
    }
    EXPECT_EQ(read_text(data.path() / "nested" / "extension" / "manifest.json"), kChromiumManifest.bytes);
    EXPECT_EQ(read_text(data.path() / "nested" / "extension-firefox" / "manifest.json"), kFirefoxManifest.bytes);
}

// Writing again restores an edited file and a deleted folder but leaves unknown files in place.
TEST(BridgeExtensionFiles, EditedAndDeletedFilesComeBackExtraFilesStay)
{
    TempDir data;
    ASSERT_TRUE(write_extension_folders(data.path()));
    fs::path chromium = data.path() / "extension";
    write_text(chromium / "background.js", "// edited\n");
    fs::remove_all(chromium / "_locales");
    write_text(chromium / "mine.txt", "keep me");

    ASSERT_TRUE(write_extension_folders(data.path()));
    EXPECT_EQ(read_text(chromium / "background.js"), kSharedExtensionFiles.front().bytes);
    EXPECT_TRUE(fs::exists(chromium / "_locales" / "tr" / "messages.json"));
    EXPECT_EQ(read_text(chromium / "mine.txt"), "keep me");
}

TEST(BridgeExtensionFiles, OnlyMissingOrChangedFilesAreWritten)
{
    TempDir data;
    ASSERT_TRUE(write_extension_folders(data.path()));
    // Every file is backdated a year, so any rewrite shows as a newer modification time.
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(24 * 365);
    for (const auto& entry : fs::recursive_directory_iterator(data.path()))
        if (entry.is_regular_file())
            fs::last_write_time(entry.path(), old);

    fs::path chromium = data.path() / "extension";
    fs::path firefox = data.path() / "extension-firefox";
    std::string same_size(kSharedExtensionFiles.front().bytes);
    // Changes the first byte to a different letter, so the length stays the same and only a
    // content comparison can notice it.
    same_size[0] = same_size[0] == 'x' ? 'y' : 'x';
    write_text(chromium / "background.js", same_size); // one byte differs, same length
    write_text(firefox / "manifest.json", "{}");       // shorter
    fs::remove(chromium / "icons" / "icon16.png");     // gone
    // The two edited files are backdated again, so only a rewrite by the next call changes their
    // time.
    fs::last_write_time(chromium / "background.js", old);
    fs::last_write_time(firefox / "manifest.json", old);

    ASSERT_TRUE(write_extension_folders(data.path()));
    const std::set<fs::path> rewritten{chromium / "background.js", firefox / "manifest.json",
                                       chromium / "icons" / "icon16.png"};
    for (const auto& entry : fs::recursive_directory_iterator(data.path())) {
        if (!entry.is_regular_file())
            continue;
        // A file gets a new time exactly when it is one of the three damaged ones. Untouched files
        // are left alone.
        EXPECT_EQ(fs::last_write_time(entry.path()) != old, rewritten.contains(entry.path())) << entry.path();
    }
    EXPECT_EQ(read_text(chromium / "background.js"), kSharedExtensionFiles.front().bytes);
    EXPECT_EQ(read_text(firefox / "manifest.json"), kFirefoxManifest.bytes);
    EXPECT_EQ(read_text(chromium / "icons" / "icon16.png"), read_text(kSource / "shared" / "icons" / "icon16.png"));
}

TEST(BridgeExtensionFiles, WritersOnSeveralThreadsLeaveWholeFiles)
{
    TempDir data;
    std::vector<std::thread> writers;
    for (int i = 0; i < 4; ++i)
        writers.emplace_back([&] { EXPECT_TRUE(write_extension_folders(data.path())); });
    for (auto& writer : writers)
        writer.join();
    for (const ExtensionFile& file : kSharedExtensionFiles)
        EXPECT_EQ(read_text(data / "extension-firefox" / file.path), file.bytes) << file.path;
}

TEST(BridgeExtensionFiles, FirstFailureIsReportedAndWritingStops)
{
    TempDir data;
    // A plain file where the Firefox folder goes makes the call fail with a non-empty message. The
    // Chromium folder, written earlier, stays.
    write_text(data / "extension-firefox", "a file where the folder goes");
    auto written = write_extension_folders(data.path());
    ASSERT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
    EXPECT_TRUE(fs::exists(data / "extension" / "README.txt")) << "what was written stays";

    TempDir blocked;
    fs::create_directories(blocked / "extension" / "icons");
    // With _locales blocked by a file, the icons written before that point exist, while README.txt
    // and the Firefox folder, which come later, are never written.
    write_text(blocked / "extension" / "_locales", "a file where the folder goes");
    ASSERT_FALSE(write_extension_folders(blocked.path()));
    EXPECT_TRUE(fs::exists(blocked / "extension" / "icons" / "icon128.png"));
    EXPECT_FALSE(fs::exists(blocked / "extension" / "README.txt")) << "nothing after the failure";
    EXPECT_FALSE(fs::exists(blocked / "extension-firefox"));
}

} // namespace
} // namespace vx::test
