/*
 * Checks the text layer behind hosts-file blocking. It covers reading and writing the JSON request
 * that carries a domain list, deciding which domains are acceptable, building the marked block,
 * splicing it into or out of existing hosts text, and reading domains back from a block. The cases
 * chain these steps: parse_hosts_request reads what hosts_request_text writes, rewrite_hosts_text
 * relies on valid_domains and hosts_block_text, and scan_hosts_text reads what rewrite_hosts_text
 * produced. Most checks are tables of input and expected output, so a failing row is named by its
 * text or case name.
 */
#include <gtest/gtest.h>

#include "enforce/hosts_text.h"

namespace vx {
namespace {

const std::string kBlockA = "# >>> Vornelix >>>\r\n"
                            "127.0.0.1 a.com\r\n::1 a.com\r\n"
                            "127.0.0.1 www.a.com\r\n::1 www.a.com\r\n"
                            "127.0.0.1 m.a.com\r\n::1 m.a.com\r\n"
                            "# <<< Vornelix <<<\r\n";

// parse_hosts_request accepts an object whose single "domains" key holds an array of strings, or
// an array wrapping exactly one array of strings, with whitespace around either. It yields no
// request for text after the value, a repeated "domains", a null or non-string entry, a trailing
// comma, a leading byte prefix, an invalid byte inside a string, or empty text. Domains come back
// exactly as written, not yet validated or lower-cased.
TEST(HostsRequest, ReaderCases)
{
    struct Case {
        const char* text;
        std::optional<std::vector<std::string>> domains;
    };
    using L = std::vector<std::string>;
    const Case cases[] = {
        {R"({"domains":["a.com","b.org"]})", L{"a.com", "b.org"}},
        {" \n{\"domains\":[]}\r\n\t", L{}},
        {R"({"x":1,"domains":["a.com"],"y":{"z":[1,2]}})", L{"a.com"}},
        {R"({"x":1,"x":2,"domains":[]})", L{}}, // only "domains" may not repeat
        {R"([["a.com"]])", L{"a.com"}},
        {R"([[]])", L{}},
        {R"({"domains":["Example.COM","bad domain"]})", L{"Example.COM", "bad domain"}}, // validity comes later
        {R"({})", std::nullopt},
        {R"({"domains":["a.com"],"domains":[]})", std::nullopt},
        {R"({"domains":null})", std::nullopt},
        {R"({"domains":"a.com"})", std::nullopt},
        {R"({"domains":["a.com",1]})", std::nullopt},
        {R"({"domains":[]} x)", std::nullopt},
        {R"({"domains":[]}{})", std::nullopt},
        {R"([])", std::nullopt},
        {R"([[],[]])", std::nullopt},
        {R"(["a.com"])", std::nullopt},
        {R"("domains")", std::nullopt},
        {"\xEF\xBB\xBF{\"domains\":[]}", std::nullopt},
        {"{\"domains\":[\"\xFF.com\"]}", std::nullopt},
        {"", std::nullopt},
        {R"({"domains":[],})", std::nullopt},
    };
    // A row with no expected list must fail to parse; every other row must parse to exactly that
    // list, in order.
    for (const auto& c : cases) {
        auto req = parse_hosts_request(c.text);
        if (!c.domains) {
            EXPECT_FALSE(req) << c.text;
            continue;
        }
        ASSERT_TRUE(req) << c.text;
        EXPECT_EQ(req->domains, *c.domains) << c.text;
    }
    // The writer leaves an apostrophe unescaped, and the double quote it escapes survives a round
    // trip through the reader.
    EXPECT_EQ(hosts_request_text({"a.com", "it's.com"}), R"({"domains":["a.com","it's.com"]})");
    EXPECT_EQ(parse_hosts_request(hosts_request_text({"a\"b", "c"}))->domains, (std::vector<std::string>{"a\"b", "c"}));
}

// The rows show the accepted form: at least one dot, labels of lower-case ASCII letters, digits
// and inner hyphens, no empty label, and at most 253 bytes. 249 letters plus ".com" is 253 bytes
// and passes; 250 plus ".com" is 254 and fails.
TEST(HostsDomain, ValidityCases)
{
    const std::pair<std::string, bool> cases[] = {
        {"a.b", true},
        {"example.com", true},
        {"sub-1.example.co", true},
        {"m.example.com", true},
        {"ab", false},
        {"a.", false},
        {".ab", false},
        {"abc", false},
        {"Example.com", false}, // upper case is lower-cased before this test
        {"-a.com", false},
        {"a-.com", false},
        {"a.-com", false},
        {"a..com", false},
        {"a.b.", false},
        {"x--y.com", true},
        {"exa mple.com", false},
        {"ex_ample.com", false},
        {"exämple.com", false},
        {"", false},
        {std::string(249, 'a') + ".com", true},  // 253 bytes
        {std::string(250, 'a') + ".com", false}, // 254 bytes
    };
    for (const auto& [domain, valid] : cases)
        EXPECT_EQ(is_valid_domain(domain), valid) << domain;
    // valid_domains lower-cases ASCII letters first, so Example.COM passes as example.com. It then
    // drops every entry that fails is_valid_domain. A non-ASCII letter still fails after
    // lower-casing, and duplicates and input order are kept.
    EXPECT_EQ(valid_domains({"Example.COM", "a", "b.com", "b.com", "-a.com", "a..com", "EXÄMPLE.com"}),
              (std::vector<std::string>{"example.com", "b.com", "b.com"}));
}

// Each row gives the hosts text before, the domain list, and the exact bytes expected from
// rewrite_hosts_text. Every marked block is removed wherever it stands, including older-name
// blocks, stray end markers, and unclosed starts whose later lines are kept. A new block is
// appended at the end only when some domain is valid. With no final line break, CR LF goes before
// the block and the block's last CR LF is dropped. For duplicates, the 20-byte end and start
// markers are cut so the a.com lines appear twice inside one pair of markers.
TEST(HostsText, RewriteCases)
{
    struct Case {
        const char* name;
        std::string before;
        std::vector<std::string> domains;
        std::string after;
    };
    const std::string user = "127.0.0.1 localhost\n";
    // A block under the older marker name, which rewrite also removes as one of its own.
    const std::string old_block = "# >>> Quintarello >>>\n127.0.0.1 old.com\n# <<< Quintarello <<<\n";
    // clang-format off
    const Case cases[] = {
        {"empty file gets the block", "", {"a.com"}, kBlockA},
        {"no block, final newline", user, {"a.com"}, user + kBlockA},
        {"no final newline: CR LF first, none after", "127.0.0.1 localhost", {"a.com"},
         "127.0.0.1 localhost\r\n" + kBlockA.substr(0, kBlockA.size() - 2)},
        {"that block removed gives the bytes back", "127.0.0.1 localhost\r\n" + kBlockA.substr(0, kBlockA.size() - 2), {},
         "127.0.0.1 localhost"},
        {"that block replaced keeps the ending", "x\n" + kBlockA.substr(0, kBlockA.size() - 2), {"a.com"},
         "x\n" + kBlockA.substr(0, kBlockA.size() - 2)},
        {"a user's own final line break stays", "x\r\n" + kBlockA, {}, "x\r\n"},
        {"upper case lower-cased", "", {"A.COM"}, kBlockA},
        {"one block replaced", user + "# >>> Vornelix >>>\r\n127.0.0.1 x.com\r\n# <<< Vornelix <<<\r\n" + "::1 me\n",
         {"a.com"}, user + "::1 me\n" + kBlockA},
        {"two blocks removed", "# >>> Vornelix >>>\n1\n# <<< Vornelix <<<\n" + user + "# >>> Vornelix >>>\n2\n# <<< Vornelix <<<\n",
         {}, user},
        {"older pair removed", user + old_block, {}, user},
        {"pairs close each other", "# >>> Quintarello >>>\nx\n# <<< Vornelix <<<\n" + user, {}, user},
        {"stray end removed", user + "# <<< Vornelix <<<\n" + "10.0.0.1 nas\n", {}, user + "10.0.0.1 nas\n"},
        {"unclosed start keeps later lines", user + "# >>> Vornelix >>>\n10.0.0.1 nas\n192.168.1.1 router", {},
         user + "10.0.0.1 nas\n192.168.1.1 router"},
        {"unclosed start with a block after", user + "# >>> Vornelix >>>\nkeep\n", {"a.com"}, user + "keep\n" + kBlockA},
        {"markers trimmed of spaces and tabs", " \t# >>> Vornelix >>>\t\r\nx\n  # <<< Vornelix <<<  \n", {}, ""},
        {"marker in another case is a user line", "# >>> VORNELIX >>>\n", {}, "# >>> VORNELIX >>>\n"},
        {"invalid domains write no block", user + kBlockA, {"-a.com", "a", "a..com"}, user},
        {"duplicates kept", "", {"a.com", "a.com"}, kBlockA.substr(0, kBlockA.size() - 20) + kBlockA.substr(20)},
    };
    // clang-format on
    for (const auto& c : cases)
        EXPECT_EQ(rewrite_hosts_text(c.before, c.domains), c.after) << c.name;
}

TEST(HostsText, BlockFormAndIdempotence)
{
    std::string block = hosts_block_text({"m.example.com"});
    EXPECT_NE(block.find("127.0.0.1 m.m.example.com\r\n::1 m.m.example.com\r\n"), std::string::npos);
    EXPECT_NE(block.find("127.0.0.1 www.m.example.com\r\n"), std::string::npos);
    EXPECT_EQ(hosts_block_text({}), "");

    std::string user = "127.0.0.1 localhost\r\n# comment\n\n::1 ip6";
    std::string once = rewrite_hosts_text(user, {"a.com", "b.com"});
    EXPECT_EQ(rewrite_hosts_text(once, {"a.com", "b.com"}), once);
    EXPECT_EQ(rewrite_hosts_text(once, {}), user);
    EXPECT_EQ(scan_hosts_text(once), (std::vector<std::string>{"a.com", "b.com"}));
}

TEST(HostsText, ScanCases)
{
    // scan_hosts_text returns each bare domain once and sorted, whatever order and repeats the
    // block was written with.
    EXPECT_EQ(scan_hosts_text(rewrite_hosts_text("x\n", {"b.com", "a.com", "b.com"})),
              (std::vector<std::string>{"a.com", "b.com"}));
    // A block holding only a prefixed domain is not recovered.
    EXPECT_EQ(scan_hosts_text(hosts_block_text({"m.example.com"})), std::vector<std::string>{});
    EXPECT_EQ(scan_hosts_text("# >>> Quintarello >>>\n 127.0.0.1  old.com \n::1 six.com\n# <<< Quintarello <<<\n"),
              std::vector<std::string>{"old.com"});
    // Outside a block, or in one that is never closed, nothing counts.
    EXPECT_EQ(scan_hosts_text("127.0.0.1 user.com\n# >>> Vornelix >>>\n127.0.0.1 open.com\n"),
              std::vector<std::string>{});
    // An invalid byte in a name does not drop the line: the name comes back with that byte
    // replaced by the three bytes shown.
    EXPECT_EQ(scan_hosts_text("# >>> Vornelix >>>\n127.0.0.1 \xFF.com\n# <<< Vornelix <<<\n"),
              std::vector<std::string>{"\xEF\xBF\xBD.com"});
}

} // namespace
} // namespace vx
