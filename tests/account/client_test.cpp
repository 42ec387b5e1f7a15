#include "account/client.h"

#include <gtest/gtest.h>

#include "account/stand_in.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::ScriptedAnswer;
using test::StandIn;
using test::token_body;
using namespace std::chrono_literals;

const std::string kToken = "/auth/v1/token";
const std::string kProfiles = "/rest/v1/profiles";
const std::string kProgress = "/rest/v1/progress";

// Sets LANG_EN to false both on construction and on destruction, so a test that switches to
// English does not leave English on for later tests.
struct EnglishOff {
    EnglishOff() { LANG_EN = false; }
    ~EnglishOff() { LANG_EN = false; }
};

// Each case pairs a config text with the expected url and key, or nullopt when parsing must fail.
// Spaces and trailing slashes are trimmed and extra members ignored. A blank key, an all-slash
// address, a repeated member, a missing or non-string key, trailing text, a non-object and empty
// input are all rejected.
TEST(AccountConfigTest, ReadsUrlAndKey)
{
    struct Case {
        const char* text;
        std::optional<std::pair<std::string, std::string>> expected;
    } cases[] = {
        {R"({"url":"https://acct.example","anonKey":"k"})", {{"https://acct.example", "k"}}},
        {R"({"url":"  https://acct.example///  ","anonKey":" k "})", {{"https://acct.example", "k"}}},
        {R"({"url":"https://acct.example","anonKey":"k","extra":1})", {{"https://acct.example", "k"}}},
        {R"({"url":"https://acct.example","anonKey":"   "})", std::nullopt},
        {R"({"url":"///","anonKey":"k"})", std::nullopt},
        {R"({"url":"https://a","url":"https://b","anonKey":"k"})", std::nullopt},
        {R"({"url":"https://acct.example"})", std::nullopt},
        {R"({"url":"https://acct.example","anonKey":5})", std::nullopt},
        {R"({"url":"https://acct.example","anonKey":"k"} x)", std::nullopt},
        {R"(["https://acct.example","k"])", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto config = parse_account_config(c.text);
        ASSERT_EQ(config.has_value(), c.expected.has_value());
        if (config) {
            EXPECT_EQ(config->url, c.expected->first);
            EXPECT_EQ(config->anon_key, c.expected->second);
            // Values absent from the text take defaults: a 10,000 ms time limit and no CA file.
            EXPECT_EQ(config->time_limit_ms, 10'000);
            EXPECT_TRUE(config->ca_file.empty());
        }
    }
}

TEST(AccountConfigTest, DefaultBuildHasNoService)
{
    // The build settings are empty unless whoever builds the program sets them.
    EXPECT_FALSE(load_account_config().has_value());
}

TEST(AccountClientTest, TokenRequestWireForm)
{
    StandIn service;
    service.script(kToken, ScriptedAnswer{200, token_body("r2")});
    // Trailing slashes of the configured address never reach the path.
    auto parsed = parse_account_config(R"({"url":")" + service.base_url() + R"(//","anonKey":"anon-key-for-tests"})");
    ASSERT_TRUE(parsed.has_value());
    AccountConfig config = *parsed;
    config.ca_file = service.config().ca_file;

    // The body members are given password first, while the expected body has email first, so
    // members go out in sorted order; the spaces in " pw " must survive unchanged.
    auto token = request_token(config, kGrantPassword, OrderedJson{{"password", " pw "}, {"email", "a@b.c"}});
    ASSERT_TRUE(token.has_value());

    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, kToken);
    EXPECT_EQ(r.query, "grant_type=password");
    EXPECT_EQ(r.header("apikey"), "anon-key-for-tests");
    EXPECT_EQ(r.header("content-type"), "application/json");
    // A token request carries the key only in apikey, with no authorization header.
    EXPECT_FALSE(r.header("authorization").has_value());
    EXPECT_EQ(r.body, R"({"email":"a@b.c","password":" pw "})");
}

// The cases show the rules. A 200 needs a non-empty string refresh_token. 400 and 401 on a refresh
// grant mean refresh_rejected with no message, while 403 goes through the sign-in message rules.
// Other 4xx statuses give a message, and 5xx, a redirect or an answer slower than the time limit
// is unreachable.
TEST(AccountClientTest, TokenOutcomes)
{
    EnglishOff turkish;
    const std::string general = "Giriş yapılamadı. Biraz sonra tekrar dene.";
    const std::string wrong = "E-posta veya şifre hatalı.";
    using Kind = AuthError::Kind;
    struct Expect {
        std::optional<Kind> error; // none: success
        std::string message;
    };
    struct Case {
        const char* name;
        std::string_view grant;
        ScriptedAnswer answer;
        Expect expect;
    } cases[] = {
        {"ok", kGrantPassword, {200, token_body("r2")}, {}},
        {"ok refresh", kGrantRefresh, {200, token_body("r2")}, {}},
        {"200 without refresh_token", kGrantPassword, {200, R"({"access_token":"a"})"}, {Kind::message, general}},
        {"200 with empty refresh_token",
         kGrantRefresh,
         {200, R"({"access_token":"a","refresh_token":""})"},
         {Kind::message, general}},
        {"200 refresh_token not a string", kGrantPassword, {200, R"({"refresh_token":7})"}, {Kind::message, general}},
        {"200 array", kGrantPassword, {200, R"([])"}, {Kind::message, general}},
        {"200 not json", kGrantPassword, {200, "<html>"}, {Kind::message, general}},
        {"200 empty body", kGrantPassword, {200, ""}, {Kind::message, general}},
        {"refresh 400", kGrantRefresh, {400, R"({"error_code":"invalid_credentials"})"}, {Kind::refresh_rejected, ""}},
        {"refresh 401", kGrantRefresh, {401, ""}, {Kind::refresh_rejected, ""}},
        {"refresh 403", kGrantRefresh, {403, R"({"msg":"Invalid login credentials"})"}, {Kind::message, wrong}},
        {"sign-in 400", kGrantPassword, {400, R"({"error_code":"invalid_credentials"})"}, {Kind::message, wrong}},
        {"sign-in 401", kGrantPassword, {401, R"({"msg":"Invalid login credentials"})"}, {Kind::message, wrong}},
        {"sign-in 422 no json", kGrantPassword, {422, "nope"}, {Kind::message, general}},
        {"sign-in 499", kGrantPassword, {499, ""}, {Kind::message, general}},
        {"sign-in 500", kGrantPassword, {500, R"({"msg":"Invalid login credentials"})"}, {Kind::unreachable, ""}},
        {"sign-in 503", kGrantPassword, {503, ""}, {Kind::unreachable, ""}},
        {"refresh 503", kGrantRefresh, {503, ""}, {Kind::unreachable, ""}},
        {"redirect", kGrantPassword, {301, "", 0ms, {{"Location", "https://127.0.0.1:1/x"}}}, {Kind::unreachable, ""}},
        {"too slow", kGrantPassword, {200, token_body("r2"), 1500ms}, {Kind::unreachable, ""}},
    };
    StandIn service;
    AccountConfig config = service.config();
    // The "too slow" case delays its answer 1500 ms, past this 700 ms limit, so only that case
    // times out.
    config.time_limit_ms = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.script(kToken, c.answer);
        // Every case sends the same refresh_token body; only the grant and the scripted answer
        // vary.
        auto token = request_token(config, c.grant, OrderedJson{{"refresh_token", "r1"}});
        ASSERT_EQ(token.has_value(), !c.expect.error.has_value());
        if (!token) {
            EXPECT_EQ(token.error().kind, *c.expect.error);
            EXPECT_EQ(token.error().message, c.expect.message);
        }
    }
}

// A full answer fills every field. The second answer shows that missing or wrongly typed members
// become empty strings rather than failures, as long as refresh_token is a string.
TEST(AccountClientTest, TokenResponseFields)
{
    StandIn service;
    service.script(kToken, ScriptedAnswer{200, token_body("r2", "a2", "ada@example.com", "u-9")});
    auto full = request_token(service.config(), kGrantRefresh, OrderedJson{{"refresh_token", "r1"}});
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->email, "ada@example.com");
    EXPECT_EQ(full->refresh_token, "r2");
    EXPECT_EQ(full->access_token, "a2");
    EXPECT_EQ(full->user_id, "u-9");
    // The first recorded request is the refresh made before the path was scripted again.
    EXPECT_EQ(service.requests()[0].body, R"({"refresh_token":"r1"})");
    EXPECT_EQ(service.requests()[0].query, "grant_type=refresh_token");

    // No user member, wrong types: empty texts, still a success.
    service.script(kToken, ScriptedAnswer{200, R"({"refresh_token":"r3","access_token":5})"});
    auto bare = request_token(service.config(), kGrantRefresh, OrderedJson{{"refresh_token", "r2"}});
    ASSERT_TRUE(bare.has_value());
    EXPECT_EQ(bare->refresh_token, "r3");
    EXPECT_EQ(bare->email, "");
    EXPECT_EQ(bare->user_id, "");
    EXPECT_EQ(bare->access_token, "");
}

// The answer must be the unreachable kind, not a message, when no connection can be made.
TEST(AccountClientTest, NoServiceIsUnreachable)
{
    StandIn service;
    AccountConfig config = service.config();
    config.url = "https://127.0.0.1:1"; // nothing listens there
    auto token = request_token(config, kGrantPassword, OrderedJson::object());
    ASSERT_FALSE(token.has_value());
    EXPECT_EQ(token.error().kind, AuthError::Kind::unreachable);
}

TEST(AccountClientTest, UntrustedCertificateAndPlainHttpAreRefused)
{
    StandIn service;
    service.script(kToken, ScriptedAnswer{200, token_body("r2")});

    AccountConfig untrusted = service.config();
    untrusted.ca_file = "/dev/null";
    EXPECT_FALSE(request_token(untrusted, kGrantPassword, OrderedJson::object()).has_value());

    AccountConfig plain = service.config();
    // Replacing the five characters "https" with "http" keeps the rest of the address.
    plain.url.replace(0, 5, "http"); // "https" -> "http"
    EXPECT_FALSE(request_token(plain, kGrantPassword, OrderedJson::object()).has_value());

    EXPECT_TRUE(service.requests().empty());
}

// The cases show several rules. email_not_confirmed wins over invalid credentials. Matching
// ignores case across error_code, msg and error_description. Rate limits are found by code or by
// text. Non-string members are ignored, and anything else, including null or a bare string, falls
// back to the general message.
TEST(AccountClientTest, SignInErrorRules)
{
    struct Case {
        const char* answer;
        const char* tr;
        const char* en;
    } cases[] = {
        {R"({"error_code":"email_not_confirmed"})", "E-postanı doğrulaman gerekiyor. Gelen kutundaki bağlantıya tıkla.",
         "You need to verify your email first. Click the link in your inbox."},
        {R"({"error_code":"email_not_confirmed","msg":"Invalid login credentials"})",
         "E-postanı doğrulaman gerekiyor. Gelen kutundaki bağlantıya tıkla.",
         "You need to verify your email first. Click the link in your inbox."},
        {R"({"msg":"Email not confirmed"})", "E-postanı doğrulaman gerekiyor. Gelen kutundaki bağlantıya tıkla.",
         "You need to verify your email first. Click the link in your inbox."},
        {R"({"error_description":"EMAIL NOT CONFIRMED"})",
         "E-postanı doğrulaman gerekiyor. Gelen kutundaki bağlantıya tıkla.",
         "You need to verify your email first. Click the link in your inbox."},
        {R"({"error_code":"INVALID_CREDENTIALS"})", "E-posta veya şifre hatalı.", "Wrong email or password."},
        {R"({"msg":"Invalid login credentials"})", "E-posta veya şifre hatalı.", "Wrong email or password."},
        {R"({"error_code":"over_request_rate_limit","msg":"whatever"})",
         "Çok fazla deneme yapıldı. Biraz bekleyip tekrar dene.", "Too many attempts. Wait a bit and try again."},
        {R"({"error_code":"x","msg":"Rate limit exceeded"})", "Çok fazla deneme yapıldı. Biraz bekleyip tekrar dene.",
         "Too many attempts. Wait a bit and try again."},
        {R"({"error_description":"Too many requests"})", "Çok fazla deneme yapıldı. Biraz bekleyip tekrar dene.",
         "Too many attempts. Wait a bit and try again."},
        // "rate" in the message alone is not the rule: only "rate limit".
        {R"({"msg":"generated"})", "Giriş yapılamadı. Biraz sonra tekrar dene.",
         "Couldn't sign in. Try again in a bit."},
        // The two parts are joined by one space: "invalid login" + "credentials".
        {R"({"msg":"invalid login","error_description":"credentials"})", "E-posta veya şifre hatalı.",
         "Wrong email or password."},
        {R"({"error_code":5,"msg":["invalid login credentials"]})", "Giriş yapılamadı. Biraz sonra tekrar dene.",
         "Couldn't sign in. Try again in a bit."},
        {"null", "Giriş yapılamadı. Biraz sonra tekrar dene.", "Couldn't sign in. Try again in a bit."},
        {R"("invalid login credentials")", "Giriş yapılamadı. Biraz sonra tekrar dene.",
         "Couldn't sign in. Try again in a bit."},
    };
    EnglishOff restore;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        Json answer = Json::parse(c.answer);
        // Each answer is checked in Turkish and then in English; EnglishOff puts LANG_EN back to
        // false when the test ends.
        LANG_EN = false;
        EXPECT_EQ(sign_in_error_message(answer), c.tr);
        LANG_EN = true;
        EXPECT_EQ(sign_in_error_message(answer), c.en);
    }
}

// The first row's display_name, trimmed, is the result. A blank or null name, a wrong shape,
// non-JSON text and error statuses all give nullopt, while the request form stays the same.
TEST(AccountClientTest, DisplayName)
{
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::optional<std::string> expected;
    } cases[] = {
        {"trimmed", {200, R"([{"display_name":"  Ada Lovelace \n"}])"}, "Ada Lovelace"},
        {"first row only", {200, R"([{"display_name":"Ada"},{"display_name":"Bob"}])"}, "Ada"},
        {"blank", {200, R"([{"display_name":"   "}])"}, std::nullopt},
        {"empty array", {200, "[]"}, std::nullopt},
        {"null name", {200, R"([{"display_name":null}])"}, std::nullopt},
        {"missing name", {200, R"([{}])"}, std::nullopt},
        {"row not an object", {200, R"(["Ada"])"}, std::nullopt},
        {"object, not array", {200, R"({"display_name":"Ada"})"}, std::nullopt},
        {"not json", {200, "Ada"}, std::nullopt},
        {"401", {401, R"([{"display_name":"Ada"}])"}, std::nullopt},
        {"500", {500, R"([{"display_name":"Ada"}])"}, std::nullopt},
    };
    StandIn service;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing first makes the count below cover only this case's request.
        service.clear();
        service.script(kProfiles, c.answer);
        EXPECT_EQ(fetch_display_name(service.config(), "acc-1"), c.expected);
        auto requests = service.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].query, "select=display_name&limit=1");
        EXPECT_EQ(requests[0].header("apikey"), "anon-key-for-tests");
        // The access token passed in is sent as a Bearer token beside the apikey header.
        EXPECT_EQ(requests[0].header("authorization"), "Bearer acc-1");
    }
}

TEST(AccountClientTest, ProgressRequestsWireForm)
{
    StandIn service;
    service.script(kProgress, ScriptedAnswer{200, "[]"});
    auto read = read_progress(service.config(), "acc-1");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, 200);
    EXPECT_EQ(read->body, "[]");

    OrderedJson rows = OrderedJson::array({OrderedJson{{"user_id", "u"}, {"data", {{"z", 1}, {"a", 2}}}}});
    auto write = upsert_progress(service.config(), "acc-1", rows);
    ASSERT_TRUE(write.has_value());

    auto requests = service.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].query, "select=data&limit=1");
    EXPECT_EQ(requests[0].header("authorization"), "Bearer acc-1");
    EXPECT_EQ(requests[0].body, "");

    const auto& up = requests[1];
    EXPECT_EQ(up.method, "POST");
    EXPECT_EQ(up.path, kProgress);
    // The upload is an upsert keyed on user_id: on_conflict names the column, and the prefer
    // header asks for duplicates to be merged and no rows returned.
    EXPECT_EQ(up.query, "on_conflict=user_id");
    EXPECT_EQ(up.header("apikey"), "anon-key-for-tests");
    EXPECT_EQ(up.header("authorization"), "Bearer acc-1");
    EXPECT_EQ(up.header("content-type"), "application/json");
    EXPECT_EQ(up.header("prefer"), "resolution=merge-duplicates,return=minimal");
    // Keys come out sorted at every level: z then a becomes a then z, and data precedes user_id.
    EXPECT_EQ(up.body, R"([{"data":{"a":2,"z":1},"user_id":"u"}])");
}

// An answer over kAnswerLimitBytes still arrives with its status but is flagged over_limit and
// yields no JSON; an answer that fits is parsed.
TEST(AccountClientTest, AnswerOverTenMebibytesHasNoJson)
{
    StandIn service;
    // The bracket and quote pairs add 4 bytes, so big is kAnswerLimitBytes + 4 long, and fits
    // below is exactly kAnswerLimitBytes.
    std::string big = "[\"" + std::string(kAnswerLimitBytes, 'x') + "\"]";
    service.script(kProgress, ScriptedAnswer{200, big});
    // Ten mebibytes through TLS under a sanitizer on a busy machine can take
    // longer than the usual time limit, which is not what is tested here.
    AccountConfig config = service.config();
    config.time_limit_ms = 300'000;
    auto read = read_progress(config, "acc-1");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->status, 200);
    EXPECT_TRUE(read->over_limit);
    EXPECT_FALSE(answer_json(*read).has_value());

    std::string fits = "[\"" + std::string(kAnswerLimitBytes - 4, 'x') + "\"]";
    service.script(kProgress, ScriptedAnswer{200, fits});
    auto ok = read_progress(config, "acc-1");
    ASSERT_TRUE(ok.has_value());
    EXPECT_FALSE(ok->over_limit);
    EXPECT_TRUE(answer_json(*ok).has_value());
}

} // namespace
} // namespace vx
