/*
 * Tests the strict JSON parser, which refuses anything beyond plain standard JSON. Also tests the
 * integer readers, which accept only numbers written as integers and within bounds, along with
 * RecordView and the compact and pretty writers.
 */
#include <gtest/gtest.h>

#include "util/json.h"

namespace vx {
namespace {

TEST(StrictJson, AcceptsValidOddities)
{
    // Surrounding white space, a top-level array or string, escaped surrogate pairs, negative zero
    // and the largest 64-bit unsigned value are all standard JSON and must parse.
    const char* valid[] = {
        "{}",
        "  \n\t{\"a\":1}\r\n  ",
        "[1,2,3]",
        "{\"a\":{\"a\":1}}", // the same key at two levels
        "{\"s\":\"\\u00e7ok \\ud83d\\ude00\"}",
        "{\"n\":-0}",
        "{\"big\":18446744073709551615}",
        "\"text\"",
    };
    for (const char* text : valid)
        EXPECT_TRUE(parse_json_strict(text).has_value()) << text;
}

TEST(StrictJson, RefusesInvalidText)
{
    // Duplicate keys are refused at any depth. So are a byte-order mark, anything after the single
    // value, and the common extensions: trailing commas, single quotes, leading zeros, NaN and
    // comments.
    const char* invalid[] = {
        "",
        "   ",
        "\xEF\xBB\xBF{}",            // byte-order mark
        "{\"a\":1,\"a\":2}",         // duplicate key
        "{\"o\":{\"k\":1,\"k\":1}}", // duplicate key inside
        "{} x",                      // trailing text
        "{}{}",
        "{\"a\":1,}",
        "{'a':1}",
        "{\"s\":\"\xC3\x28\"}", // invalid UTF-8
        "{\"a\":01}",
        "{\"a\":NaN}",
        "// c\n{}",
    };
    for (const char* text : invalid)
        EXPECT_FALSE(parse_json_strict(text).has_value()) << text;
}

TEST(StrictJson, KeepsNumberForms)
{
    auto parsed = parse_json_strict(R"({"i":5,"f":5.0,"e":5e0,"n":-5,"o":18446744073709551616})");
    ASSERT_TRUE(parsed);
    std::uint64_t out = 0;
    // read_unsigned takes an upper bound. 5 passes with bound 10, but 5.0 and 5e0 fail even though
    // they equal 5, because the parser keeps how each number was written. Bound 4 fails for 5.
    EXPECT_TRUE(read_unsigned(&(*parsed)["i"], 10, out));
    EXPECT_EQ(out, 5u);
    EXPECT_FALSE(read_unsigned(&(*parsed)["f"], 10, out));
    EXPECT_FALSE(read_unsigned(&(*parsed)["e"], 10, out));
    EXPECT_FALSE(read_unsigned(&(*parsed)["n"], 10, out));
    EXPECT_FALSE(read_unsigned(&(*parsed)["o"], UINT64_MAX, out)); // overflow became a float
    EXPECT_FALSE(read_unsigned(&(*parsed)["i"], 4, out));
    std::int64_t signed_out = 0;
    // read_integer takes an inclusive range, here -10 to 10, so it reads the -5 that read_unsigned
    // refused.
    EXPECT_TRUE(read_integer(&(*parsed)["n"], -10, 10, signed_out));
    EXPECT_EQ(signed_out, -5);
}

TEST(RecordView, ReadsObjectsByKeyAndArraysByPosition)
{
    static constexpr std::string_view keys[] = {"a", "b", "c"};
    auto object = parse_json_strict(R"({"b":2,"zz":9})").value();
    auto view = RecordView::of(object, keys);
    ASSERT_TRUE(view);
    // An object is read by key. "zz" is not in the key list and is ignored, and the absent "a"
    // reads as missing.
    EXPECT_FALSE(view->has("a"));
    EXPECT_EQ(*view->get("b"), 2);

    auto array = parse_json_strict("[1,2]").value();
    // An array is read by position: the first element under "a", the second under "b". With only
    // two elements, "c" is absent.
    view = RecordView::of(array, keys);
    ASSERT_TRUE(view);
    EXPECT_EQ(*view->get("a"), 1);
    EXPECT_EQ(*view->get("b"), 2);
    EXPECT_FALSE(view->has("c"));

    // An array longer than the key list, here four elements for three keys, is refused, as is
    // anything that is neither an object nor an array.
    EXPECT_FALSE(RecordView::of(parse_json_strict("[1,2,3,4]").value(), keys));
    EXPECT_FALSE(RecordView::of(parse_json_strict("null").value(), keys));
}

TEST(JsonWriters, CompactAndPrettyForms)
{
    OrderedJson j = OrderedJson::object();
    j["z"] = "ç\n\x01\"\\/";
    j["a"] = OrderedJson::array();
    j["n"] = 3;
    // Keys keep insertion order, so z comes before a. Newline, control byte, quote and backslash
    // are escaped, while the slash and non-ASCII text are written as they are.
    EXPECT_EQ(dump_compact(j), "{\"z\":\"ç\\n\\u0001\\\"\\\\/\",\"a\":[],\"n\":3}");
    EXPECT_EQ(dump_pretty(j), "{\n  \"z\": \"ç\\n\\u0001\\\"\\\\/\",\n  \"a\": [],\n  \"n\": 3\n}");
    OrderedJson bad = std::string("a\xFFz");
    // An invalid byte in a string is written as the UTF-8 replacement character, and the dump does
    // not fail.
    EXPECT_EQ(dump_compact(bad), "\"a\xEF\xBF\xBDz\"");
}

} // namespace
} // namespace vx
