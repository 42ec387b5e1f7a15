/*
 * Tests the table of web page files built into the program, where each file is stored
 * Brotli-compressed and found through a perfect hash keyed by its path. The first tests check the
 * real table against the page build's output folder. FixtureTable builds a small table the same
 * way, for testing path fallback, corrupt stored bytes, content types, the SipHash behind the keys
 * and the hash construction itself.
 */
#include "webview/assets.h"

#include <filesystem>
#include <random>
#include <set>

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include "support/fakes.h"

namespace vx {
namespace {

using namespace test;

namespace fs = std::filesystem;

// The page build's output, which the embedded table must mirror.
const fs::path kDistDir = fs::path(VX_BINARY_DIR) / "ui-dist";

TEST(EmbeddedAssets, EveryFileOfThePageBuildIsStoredAndComesBackByteForByte)
{
    const AssetTable& table = embedded_assets();
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(kDistDir)) {
        if (entry.is_regular_file())
            files.insert("/" + fs::relative(entry.path(), kDistDir).generic_string());
    }
    ASSERT_FALSE(files.empty());
    auto keys = table.keys();
    // The keys must equal the files exactly, with nothing extra and nothing missing.
    EXPECT_EQ(std::set<std::string>(keys.begin(), keys.end()), files);
    for (const std::string& key : files) {
        auto bytes = table.get(key);
        ASSERT_TRUE(bytes) << key;
        // key.substr(1) drops the leading slash to recover the path inside the folder. get must
        // return the decompressed bytes, identical to the file.
        EXPECT_EQ(*bytes, read_text(kDistDir / key.substr(1))) << key;
    }
}

TEST(EmbeddedAssets, PageDocumentLoadsItsBundleAndStyleSheetFromTheTable)
{
    const AssetTable& table = embedded_assets();
    auto document = table.get("/index.html");
    ASSERT_TRUE(document);
    EXPECT_NE(document->find("<html lang=\"tr\">"), std::string::npos);
    EXPECT_NE(document->find("<title>Vornelix</title>"), std::string::npos);
    EXPECT_NE(document->find("<div id=\"root\"></div>"), std::string::npos);
    int scripts = 0;
    // Every script and style sheet in the table must be named in the document, and there must be
    // exactly one script.
    for (auto key : table.keys()) {
        if (key.ends_with(".js") || key.ends_with(".css")) {
            EXPECT_NE(document->find(std::string(key)), std::string::npos) << key;
            scripts += key.ends_with(".js");
        }
    }
    EXPECT_EQ(scripts, 1);
    EXPECT_TRUE(table.script_hash.starts_with("'sha256-"));
    // 53 characters is 8 for "'sha256-", 44 Base64 characters for a 32-byte digest, and one
    // closing quote.
    EXPECT_EQ(table.script_hash.size(), 53u);
}

TEST(EmbeddedAssets, NearMissesAreAbsentAndServeTheDocument)
{
    const AssetTable& table = embedded_assets();
    const std::string document = *table.get("/index.html");
    for (std::string path :
         {"/INDEX.html", "/Index.html", "/assets/", "/assets", "/", "", "/index.html/", "/no/such/file.js"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(table.get(path));
        auto served = serve_asset(table, path);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->key, "/index.html");
        EXPECT_EQ(served->bytes, document);
        EXPECT_EQ(served->content_type, "text/html");
    }
}

std::string compress(const std::string& bytes)
{
    // BrotliEncoderMaxCompressedSize gives the worst-case size. BrotliEncoderCompress, at quality
    // 5 with the default window, writes the real size back through size, which then trims the
    // buffer.
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    std::size_t size = out.size();
    EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                                      reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                                      reinterpret_cast<uint8_t*>(out.data())));
    out.resize(size);
    return out;
}

// A small table made the way the build tool makes the real one.
struct FixtureTable {
    std::vector<std::string> keys;
    // The compressed bytes. Entries point into these strings, so this vector must not grow or
    // change once the entries are made.
    std::vector<std::string> stored;
    std::vector<Displacement> displacements;
    // Entries are in slot order: the entry at slot i holds the key whose index hash->order gives
    // for i.
    std::vector<AssetEntry> entries;
    AssetTable table;

    explicit FixtureTable(std::vector<std::pair<std::string, std::string>> files)
    {
        for (auto& [key, bytes] : files) {
            keys.push_back(key);
            stored.push_back(compress(bytes));
        }
        std::vector<std::string_view> views(keys.begin(), keys.end());
        auto hash = build_perfect_hash(views);
        EXPECT_TRUE(hash);
        displacements = hash->displacements;
        for (auto index : hash->order)
            entries.push_back(
                {keys[index], {reinterpret_cast<const unsigned char*>(stored[index].data()), stored[index].size()}});
        // The table sees later changes to entries; the corruption test below relies on this.
        table = AssetTable{hash->hash_key, displacements, entries, ""};
    }
};

TEST(AssetFallback, TriesHtmlThenFolderIndexThenTheDocument)
{
    FixtureTable fixture(
        {{"/index.html", "document"}, {"/about.html", "about"}, {"/docs/index.html", "docs"}, {"/style.css", "css"}});
    struct Case {
        std::string path, key, bytes;
    };
    // An exact key wins. "/about" finds "/about.html", "/docs" finds "/docs/index.html", and
    // anything else gets the document. The extension match is case-sensitive, so "/style.CSS" also
    // gets the document.
    for (const Case& c : std::vector<Case>{{"/style.css", "/style.css", "css"},
                                           {"/about", "/about.html", "about"},
                                           {"/docs", "/docs/index.html", "docs"},
                                           {"/missing", "/index.html", "document"},
                                           {"/style.CSS", "/index.html", "document"}}) {
        SCOPED_TRACE(c.path);
        auto served = serve_asset(fixture.table, c.path);
        ASSERT_TRUE(served);
        EXPECT_EQ(served->key, c.key);
        EXPECT_EQ(served->bytes, c.bytes);
    }
}

TEST(AssetFallback, CorruptStoredBytesYieldNothing)
{
    FixtureTable fixture({{"/index.html", std::string(5000, 'x')}, {"/a.js", "script"}});
    // Cut the document's stream short: neither the partial text nor a
    // fallback to the same broken document is served.
    for (auto& entry : fixture.entries) {
        if (entry.key == "/index.html")
            entry.stored = entry.stored.first(entry.stored.size() / 2);
    }
    EXPECT_FALSE(fixture.table.get("/index.html"));
    EXPECT_FALSE(serve_asset(fixture.table, "/nothing"));
    // The corrupt entry does not affect the others.
    EXPECT_EQ(fixture.table.get("/a.js"), "script");
}

TEST(AssetContentTypes, FollowTheFileKind)
{
    struct Case {
        const char* path;
        const char* type;
    };
    for (const Case& c :
         {Case{"/index.html", "text/html"}, Case{"/assets/index-Q.js", "text/javascript"},
          Case{"/assets/x.css", "text/css"}, Case{"/assets/f.woff2", "font/woff2"},
          Case{"/assets/logo.webp", "image/webp"}, Case{"/a.png", "image/png"}, Case{"/a.svg", "image/svg+xml"},
          Case{"/data.json", "application/json"}, Case{"/LICENSE", "application/octet-stream"}})
        EXPECT_EQ(content_type_for(c.path), c.type) << c.path;
}

TEST(AssetHash, SipHashMatchesTheReferenceVectors)
{
    // Reference 128-bit SipHash-2-4 vectors: key 00..0f, message 00..(n-1).
    std::uint64_t k0 = 0x0706050403020100ULL, k1 = 0x0f0e0d0c0b0a0908ULL;
    std::string message;
    // The first two arguments are the round counts of SipHash-2-4: 2 compression rounds and 4
    // finalization rounds.
    SipHash128 empty = siphash_128(2, 4, k0, k1, message);
    EXPECT_EQ(empty.low, 0xe6a825ba047f81a3ULL);
    EXPECT_EQ(empty.high, 0x930255c71472f66dULL);
    message.push_back('\0');
    SipHash128 one = siphash_128(2, 4, k0, k1, message);
    // Each half is compared on its own, so swapped halves fail. The hex output helps compare
    // against the vectors.
    EXPECT_EQ(one.low, 0x44af996bd8c187daULL) << std::hex << one.low;
    EXPECT_EQ(one.high, 0x45fc229b11597634ULL) << std::hex << one.high;
}

TEST(AssetHash, PlacesManyKeysInDistinctSlotsAndRefusesDuplicates)
{
    // A fixed seed gives the same 300 keys on every run, so any failure repeats.
    std::mt19937 random(7);
    std::vector<std::string> keys;
    for (int i = 0; i < 300; ++i)
        keys.push_back("/assets/file-" + std::to_string(random()) + ".webp");
    std::vector<std::string_view> views(keys.begin(), keys.end());
    auto hash = build_perfect_hash(views);
    ASSERT_TRUE(hash);
    // 60 buckets for 300 keys, which is five keys per bucket on average.
    EXPECT_EQ(hash->displacements.size(), 60u);
    std::set<std::uint32_t> slots;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        KeyHashes h = key_hashes(hash->hash_key, keys[i]);
        // This repeats the table's lookup: h.g picks a bucket's displacement, and displaced_slot
        // places the key among the 300 slots.
        std::uint32_t slot = displaced_slot(h, hash->displacements[h.g % hash->displacements.size()],
                                            static_cast<std::uint32_t>(keys.size()));
        // order maps each slot back to the index of the key placed there.
        EXPECT_EQ(hash->order[slot], i);
        slots.insert(slot);
    }
    // 300 distinct slots for 300 keys means the placement has no collisions and no empty slots.
    EXPECT_EQ(slots.size(), keys.size());

    std::vector<std::string_view> twice = {"/a", "/b", "/a"};
    // "/a" appears twice and cannot get two distinct slots, so the build fails.
    EXPECT_FALSE(build_perfect_hash(twice));
}

} // namespace
} // namespace vx
