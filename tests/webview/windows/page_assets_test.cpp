// The page as the Windows build stores it: zlib streams in the same table,
// found by the same keys.

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>

#include <gtest/gtest.h>

#include "webview/assets.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file in binary mode, so the comparison with the table's bytes sees every byte as
// stored, with no newline translation.
std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WindowsPageAssets, EveryFileOfThePageBuildComesBackByteForByte)
{
    // The table's keys must match this folder's files exactly: each key is the file's path
    // relative to the folder, with forward slashes and a leading slash, so assets/app.js becomes
    // /assets/app.js.
    const fs::path dist = fs::absolute(fs::path(VX_BINARY_DIR) / "ui-dist");
    const vx::AssetTable& table = vx::embedded_assets();
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(dist)) {
        if (entry.is_regular_file())
            files.insert("/" + fs::relative(entry.path(), dist).generic_string());
    }
    // If the folder were empty, both comparisons below would pass trivially, so the test stops
    // here.
    ASSERT_FALSE(files.empty());
    auto keys = table.keys();
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), files);
    for (const std::string& key : files) {
        auto bytes = table.get(key);
        ASSERT_TRUE(bytes) << key;
        // substr(1) drops the leading slash, so the key joins onto dist as a relative path; a path
        // starting with a slash would replace dist instead.
        EXPECT_EQ(*bytes, read_bytes(dist / key.substr(1))) << key;
    }
    // Keys are compared exactly; the fallback answers with the document.
    EXPECT_FALSE(table.get("/INDEX.html"));
    // A folder-like key ending in a slash is not a stored file, so the lookup returns nothing.
    EXPECT_FALSE(table.get("/assets/"));
    // Unlike get, serve_asset answers an unknown path with the /index.html entry rather than with
    // nothing.
    EXPECT_EQ(vx::serve_asset(table, "/no/such/file.js")->key, "/index.html");
}

TEST(WindowsPageAssets, TruncatedOrCorruptStreamsYieldNothing)
{
    // Mostly repeated text with a letter placed every seventh byte, so the input is not one
    // uniform run of a single character.
    std::string text(20000, 'x');
    for (std::size_t i = 0; i < text.size(); i += 7)
        text[i] = static_cast<char>('a' + i % 26);
    // compressBound gives the worst-case output size; compress2 writes the actual size back into
    // size, which then trims the buffer.
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    std::string stored(size, '\0');
    ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(stored.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
                        static_cast<uLong>(text.size()), 9),
              Z_OK);
    stored.resize(size);
    auto bytes = [](const std::string& s) {
        return std::span<const unsigned char>(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    };
    EXPECT_EQ(vx::decompress_asset(bytes(stored)), text);
    EXPECT_FALSE(vx::decompress_asset(bytes(stored.substr(0, stored.size() / 2))));
    // Extra bytes after a complete stream count as a failure; they are not ignored.
    EXPECT_FALSE(vx::decompress_asset(bytes(stored + "tail")));
    std::string corrupt = stored;
    // Flips several bits of a byte in the middle of the stream, and decompression must reject the
    // result.
    corrupt[corrupt.size() / 2] ^= 0x5a;
    EXPECT_FALSE(vx::decompress_asset(bytes(corrupt)));
    EXPECT_FALSE(vx::decompress_asset(bytes("")));
}

} // namespace
