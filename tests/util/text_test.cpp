/*
 * Tests the small text and date helpers: random version-four UUIDs in two forms, Unicode
 * white-space trimming, casing, code-point counting, UTF-8 checks, the process-wide language
 * choice with its placeholder filling, and calendar arithmetic counted in days from 1970-01-01.
 */
#include <gtest/gtest.h>

#include <set>

#include "util/clock.h"
#include "util/lang.h"
#include "util/unicode.h"
#include "util/uuid.h"

namespace vx {
namespace {

TEST(Uuid, HasBothFormsAndVersionFour)
{
    std::set<std::string> seen;
    // Fifty draws are each checked for form, then the set checks that all fifty are distinct.
    for (int i = 0; i < 50; ++i) {
        std::string hex = uuid_v4_hex().value();
        ASSERT_EQ(hex.size(), 32u);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        // In the 32-digit form the version digit sits at index 12 and the variant digit at index
        // 16, which must be 8, 9, a or b.
        EXPECT_EQ(hex[12], '4');
        EXPECT_NE(std::string("89ab").find(hex[16]), std::string::npos);
        seen.insert(hex);

        std::string dashed = uuid_v4_hyphenated().value();
        ASSERT_EQ(dashed.size(), 36u);
        EXPECT_EQ(dashed[8], '-');
        EXPECT_EQ(dashed[13], '-');
        // The two hyphens before it move the version digit from index 12 to index 14.
        EXPECT_EQ(dashed[14], '4');
        EXPECT_EQ(dashed[18], '-');
        EXPECT_EQ(dashed[23], '-');
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(Unicode, TrimsWhiteSpaceOnly)
{
    struct Case {
        const char* in;
        const char* out;
        // clang-format off
    } cases[] = {
        {"  a b  ", "a b"},
        {"\t\n\r\v\fx\xC2\xA0", "x"},                          // NBSP
        {"\xE3\x80\x80" "ç\xE2\x80\x8A", "ç"},                  // ideographic space, hair space
        {"\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a"},               // zero-width space is not White_Space
        {"", ""},
        {" \xC2\x85 ", ""},
    };
    // clang-format on
    for (const Case& c : cases)
        EXPECT_EQ(trim_white_space(c.in), c.out) << c.in;
}

TEST(Unicode, CasesAndCounts)
{
    // İ differs between systems (i + U+0307, or i): callers with a Turkish rule map it first.
    EXPECT_EQ(to_lower("ÇĞÖŞÜ ABC ÄÉ"), "çğöşü abc äé");
    // ascii_lower leaves non-ASCII letters such as Ç as they are, unlike to_lower above.
    EXPECT_EQ(ascii_lower("ÇA.EXE"), "Ça.exe");
    EXPECT_TRUE(ascii_iequals("Steam.EXE", "steam.exe"));
    EXPECT_FALSE(ascii_iequals("steam.exe", "steam.ex"));
    // Counts are in code points, not bytes. "çok😀" is eight bytes (two for ç, one each for o and
    // k, four for the emoji) but four code points. first_code_points cuts only between whole code
    // points.
    EXPECT_EQ(code_point_count("çok😀"), 4u);
    EXPECT_EQ(first_code_points("çok😀x", 4), "çok😀");
    EXPECT_EQ(sanitize_utf8("a\xFF"
                            "b"),
              "a\xEF\xBF\xBD"
              "b");
    EXPECT_FALSE(is_valid_utf8("\xC0\x80"));     // overlong
    EXPECT_FALSE(is_valid_utf8("\xED\xA0\x80")); // surrogate
    EXPECT_TRUE(is_valid_utf8("ğ"));
}

TEST(Language, OnlyExactEnSelectsEnglish)
{
    struct Case {
        const char* language;
        bool english;
    } cases[] = {{"en", true}, {"EN", false}, {"en-US", false}, {"", false}, {"tr", false}, {" en", false}};
    for (const Case& c : cases) {
        // LANG_EN is process-wide state. Only the exact lowercase "en" sets it, and only then does
        // localize return its second argument.
        set_language_from(c.language);
        EXPECT_EQ(LANG_EN.load(), c.english) << c.language;
        EXPECT_EQ(localize("Türkçe", "English"), c.english ? "English" : "Türkçe");
    }
    // Leaves the shared flag in the Turkish setting, whatever the last case set, so later tests
    // start from it.
    set_language_from("tr");
}

TEST(Language, FillsPlaceholdersInOrder)
{
    EXPECT_EQ(fill("{} engellendi", {"Steam"}), "Steam engellendi");
    EXPECT_EQ(fill("{} and {}", {"a", "b"}), "a and b");
    // A placeholder with no value left is kept as written, and a value with no placeholder is
    // dropped.
    EXPECT_EQ(fill("{} and {}", {"a"}), "a and {}");
    EXPECT_EQ(fill("none", {"a"}), "none");
}

TEST(Calendar, RoundTripsDates)
{
    EXPECT_EQ(days_from_civil({1970, 1, 1}), 0);
    // 19723 days after 1970-01-01 is 2024-01-01: 54 years of 365 days makes 19710, plus 13 leap
    // days from 1972 to 2020.
    EXPECT_EQ(civil_from_days(19723), (CivilDate{2024, 1, 1}));
    // Stepping back one day from 1 March 2024 lands on 29 February, because 2024 is a leap year.
    EXPECT_EQ(add_days({2024, 3, 1}, -1), (CivilDate{2024, 2, 29}));
    EXPECT_EQ(add_days({2023, 12, 31}, 1), (CivilDate{2024, 1, 1}));
}

} // namespace
} // namespace vx
