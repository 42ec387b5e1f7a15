/*
 * Tests parse_feed, which takes one platform's entry from an update feed's JSON and validates it.
 * Also tests newer_release, which compares a feed's parsed version with the running one. The
 * shared feed carries two platform entries, so one text shows that the platform argument selects
 * the matching url and signature. Most refusal cases spoil a feed that would otherwise be accepted
 * in a single point, so each failure can be traced to that point.
 */
#include "webview/updater/feed.h"

#include <gtest/gtest.h>

namespace vx::updater {
namespace {

// The two platforms have distinct signatures, so reading the wrong entry would show in the result.
constexpr const char* kGood = R"({"version": "0.4.0", "notes": "Faster blocking", "pub_date": "2026-12-01T10:00:00Z",
  "platforms": {"linux-x86_64": {"url": "https://example.com/vornelix_0.4.0_amd64.deb", "signature": "sig"},
                "windows-x86_64": {"url": "https://example.com/Vornelix_0.4.0_x64.msi", "signature": "wsig"}}})";

TEST(UpdaterFeed, ReadsThePlatformsRelease)
{
    auto release = parse_feed(kGood, "linux-x86_64");
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->version, "0.4.0");
    EXPECT_EQ(release->notes, "Faster blocking");
    EXPECT_EQ(release->pub_date, "2026-12-01T10:00:00Z");
    EXPECT_EQ(release->url, "https://example.com/vornelix_0.4.0_amd64.deb");
    EXPECT_EQ(release->signature, "sig");
    // current_platform must return the key that this build's platform uses in the feed.
    EXPECT_EQ(parse_feed(kGood, "windows-x86_64")->signature, "wsig");
#if defined(_WIN32)
    EXPECT_EQ(current_platform(), "windows-x86_64");
#else
    EXPECT_EQ(current_platform(), "linux-x86_64");
#endif
}

TEST(UpdaterFeed, NotesAndDateMayBeMissing)
{
    // Missing notes and date read as empty strings, not as an error.
    auto release = parse_feed(
        R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})", "linux-x86_64");
    ASSERT_TRUE(release) << release.error();
    EXPECT_EQ(release->notes, "");
    EXPECT_EQ(release->pub_date, "");
}

TEST(UpdaterFeed, RefusesFeedsItCannotUse)
{
    struct Case {
        const char* why;
        const char* text;
    };
    // Also refused are a plain-http address, an empty signature, non-text notes, and a key given
    // twice even when both values would parse.
    const Case cases[] = {
        {"not JSON", "<html>"},
        {"not an object", "[]"},
        {"no version", R"({"platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})"},
        {"a numeric version", R"({"version":4,"platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})"},
        {"not semantic", R"({"version":"v0.4","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})"},
        {"no platforms", R"({"version":"0.4.0"})"},
        {"no entry for this platform",
         R"({"version":"0.4.0","platforms":{"windows-x86_64":{"url":"https://a/b","signature":"s"}}})"},
        {"an http address", R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"http://a/b","signature":"s"}}})"},
        {"no address", R"({"version":"0.4.0","platforms":{"linux-x86_64":{"signature":"s"}}})"},
        {"no signature", R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"https://a/b"}}})"},
        {"an empty signature",
         R"({"version":"0.4.0","platforms":{"linux-x86_64":{"url":"https://a/b","signature":""}}})"},
        {"notes not text",
         R"({"version":"0.4.0","notes":3,"platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})"},
        {"a duplicate key",
         R"({"version":"0.4.0","version":"9.0.0","platforms":{"linux-x86_64":{"url":"https://a/b","signature":"s"}}})"},
    };
    for (const Case& c : cases) {
        auto release = parse_feed(c.text, "linux-x86_64");
        ASSERT_FALSE(release) << c.why;
        // A refusal must carry a reason text, not just fail.
        EXPECT_FALSE(release.error().empty()) << c.why;
    }
}

TEST(UpdaterFeed, OffersOnlyNewerVersions)
{
    const auto running = *parse_version("0.3.1");
    struct Case {
        const char* feed_version;
        bool offered;
    };
    // With 0.3.1 running, a pre-release of a later version is offered, while one of the same
    // version ranks below it. Build metadata is ignored, so 0.3.1+build.2 counts as equal and is
    // not offered.
    const Case cases[] = {
        {"0.3.2", true},  {"0.4.0", true},       {"1.0.0-rc.1", true},     {"0.3.1", false},
        {"0.3.0", false}, {"0.3.1-rc.9", false}, {"0.3.1+build.2", false},
    };
    for (const Case& c : cases) {
        Release release;
        release.version = c.feed_version;
        // The result of parse_version is dereferenced unchecked, so every case string must be a
        // valid version.
        release.parsed = *parse_version(c.feed_version);
        EXPECT_EQ(newer_release(release, running).has_value(), c.offered) << c.feed_version;
    }
}

} // namespace
} // namespace vx::updater
