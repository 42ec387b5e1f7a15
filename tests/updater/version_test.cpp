/*
 * Checks that parse_version accepts only strict semantic versions and that compare_versions orders
 * parsed versions by precedence while ignoring build metadata. Each test parses literal strings
 * and checks either the optional result or the returned std::strong_ordering.
 */
#include "webview/updater/version.h"

#include <gtest/gtest.h>

namespace vx::updater {
namespace {

// The rejected cases include leading zeros, empty or zero-led numeric prerelease identifiers, a
// trailing space, a non-ASCII identifier and a major part too large to hold.
TEST(UpdaterVersion, ReadsOnlyStrictSemanticVersions)
{
    struct Case {
        const char* text;
        bool valid;
    };
    // clang-format off
    const Case cases[] = {
        {"0.3.1", true},          {"10.20.30", true},       {"1.0.0-rc.1", true},
        {"1.0.0-alpha-1.x", true}, {"1.0.0+build.7", true}, {"1.0.0-rc.1+sha.5114f85", true},
        {"", false},              {"1.0", false},           {"1.0.0.0", false},
        {"01.0.0", false},        {"1.00.0", false},        {"v1.0.0", false},
        {"1.0.0-", false},        {"1.0.0-rc..1", false},   {"1.0.0-rc.01", false},
        {"1.0.0+", false},        {"1.0.0 ", false},        {"-1.0.0", false},
        {"1.0.x", false},         {"1.0.0-é", false},       {"99999999999999999999.0.0", false},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(parse_version(c.text).has_value(), c.valid) << c.text;
}

TEST(UpdaterVersion, OrdersByPrecedence)
{
    // Each is lower than the next.
    const char* ascending[] = {
        "0.3.0",      "0.3.1-alpha",  "0.3.1-alpha.1", "0.3.1-alpha.beta",
        "0.3.1-beta", "0.3.1-beta.2", "0.3.1-beta.11", "0.3.1-rc.1",
        "0.3.1",      "0.3.2",        "0.4.0",         "0.10.0",
        "1.0.0",      "2.0.0",
    };
    // Only neighbouring pairs are compared, both ways round. For example, beta.2 before beta.11
    // shows that numeric identifiers compare as numbers, not as text.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        auto lower = parse_version(ascending[i]);
        auto higher = parse_version(ascending[i + 1]);
        ASSERT_TRUE(lower && higher) << ascending[i];
        EXPECT_EQ(compare_versions(*lower, *higher), std::strong_ordering::less)
            << ascending[i] << " < " << ascending[i + 1];
        EXPECT_EQ(compare_versions(*higher, *lower), std::strong_ordering::greater) << ascending[i + 1];
    }
}

TEST(UpdaterVersion, BuildMetadataDoesNotMakeAVersionNewer)
{
    // The parsed optionals are dereferenced without a check, so these literals must stay valid.
    EXPECT_EQ(compare_versions(*parse_version("0.3.1+build.9"), *parse_version("0.3.1")), std::strong_ordering::equal);
    EXPECT_EQ(compare_versions(*parse_version("0.3.1"), *parse_version("0.3.1")), std::strong_ordering::equal);
}

} // namespace
} // namespace vx::updater
