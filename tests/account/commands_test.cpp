/*
 * Tests the account commands (status, sign-in and sign-out) against the StandIn HTTPS service and
 * the credential store that AccountFixture provides. Each test scripts answers for the token,
 * profiles and progress paths, runs a command, then checks the returned AccountStatus, what stays
 * stored and which requests the service recorded. Table rows reset the stored account and the
 * configuration themselves, since fixture state carries from row to row. The last tests run
 * commands on several threads. They check that a sign-out or a new sign-in made during a refresh
 * is not undone, and that overlapping refreshes share one token request.
 */
#include "account/commands.h"

#include <future>

#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "account/sync.h"
#include "util/lang.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::kProfilesPath;
using test::kProgressPath;
using test::kTokenPath;
using test::ScriptedAnswer;
using test::token_body;

// LANG_EN is global, so it is set back to false both before and after each test; otherwise a test
// that switches to English would leak into the next one.
class AccountCommandsTest : public ::testing::Test, protected test::AccountFixture {
protected:
    AccountCommandsTest() { LANG_EN = false; }
    ~AccountCommandsTest() override { LANG_EN = false; }
};

// Only enabled is set; every other field keeps the AccountStatus default, which the Serialized
// test shows as null email and name, online true and synced null.
AccountStatus signed_out(bool enabled = true)
{
    return AccountStatus{.enabled = enabled};
}

// Empty optionals must come out as JSON null, and the keys must appear in the fixed order enabled,
// email, name, online, synced.
TEST(AccountStatusTest, Serialized)
{
    EXPECT_EQ(dump_compact(serialize_account_status(AccountStatus{})),
              R"({"enabled":false,"email":null,"name":null,"online":true,"synced":null})");
    EXPECT_EQ(dump_compact(serialize_account_status(
                  {.enabled = true, .email = "a@b", .name = "Ada", .online = false, .synced = false})),
              R"({"enabled":true,"email":"a@b","name":"Ada","online":false,"synced":false})");
}

// Refresh answers 400 and 401 sign the account out and clear the store, while 503 and 403 keep it
// and report offline. A 200 rotates r1 to r2, takes the e-mail from the answer when it has one,
// and trims the fetched display name (" Ada L " becomes "Ada L"). A 401 on the profile keeps the
// earlier name.
TEST_F(AccountCommandsTest, StatusOutcomes)
{
    struct Case {
        const char* name;
        bool configured;
        bool stored;
        ScriptedAnswer token;
        ScriptedAnswer profile;
        AccountStatus expected;
        // std::nullopt means the store holds no account after the call.
        std::optional<Stored> stored_after;
        // clang-format off
    } cases[] = {
        {"no service", false, true, {}, {}, signed_out(false), Stored{"ada@example.com", "r1", "Ada"}},
        {"nobody signed in", true, false, {}, {}, signed_out(), std::nullopt},
        {"refresh rejected 400", true, true, {400, "{}"}, {}, signed_out(), std::nullopt},
        {"refresh rejected 401", true, true, {401, "{}"}, {}, signed_out(), std::nullopt},
        {"unreachable", true, true, {503, "{}"}, {},
         {.enabled = true, .email = "ada@example.com", .name = "Ada", .online = false},
         Stored{"ada@example.com", "r1", "Ada"}},
        {"other refusal", true, true, {403, "{}"}, {},
         {.enabled = true, .email = "ada@example.com", .name = "Ada", .online = false},
         Stored{"ada@example.com", "r1", "Ada"}},
        {"ok, new name", true, true, {200, token_body("r2", "a2", "new@example.com")},
         {200, R"([{"display_name":" Ada L "}])"},
         {.enabled = true, .email = "new@example.com", .name = "Ada L", .online = true},
         Stored{"new@example.com", "r2", "Ada L"}},
        {"ok, no name fetched, no e-mail in answer", true, true, {200, R"({"refresh_token":"r2","access_token":"a"})"},
         {401, "{}"}, {.enabled = true, .email = "ada@example.com", .name = "Ada", .online = true},
         Stored{"ada@example.com", "r2", "Ada"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row starts from an empty store, because the row before may have left, rotated or
        // deleted an account.
        delete_stored_account(store);
        if (c.stored)
            sign_in_stored("r1", "Ada");
        // A nullopt config disables the account system, and the "no service" row then expects
        // enabled false with the stored account untouched.
        configured = c.configured ? std::optional(service.config()) : std::nullopt;
        // script drops any handler set for the path, so each row's answers replace the previous
        // row's.
        service.script(kTokenPath, c.token);
        service.script(kProfilesPath, c.profile);
        EXPECT_EQ(account_status(account), c.expected);
        EXPECT_EQ(stored(), c.stored_after);
    }
}

// Every case must fail in both languages with nothing stored. The e-mail is trimmed and must
// contain an at sign, and the password must not be empty. Only the lone "@" passes those checks
// and reaches the service.
TEST_F(AccountCommandsTest, SignInRefusals)
{
    // The answer is scripted once for the whole test, because service.clear() below only forgets
    // recorded requests and leaves scripts in place.
    service.script(kTokenPath, ScriptedAnswer{400, R"({"error_code":"invalid_credentials"})"});
    struct Case {
        const char* name;
        bool configured;
        const char* email;
        const char* password;
        const char* tr;
        const char* en;
        bool reaches_service;
    } cases[] = {
        {"no service", false, "a@b", "pw", "Hesap sistemi henüz açık değil.", "The account system isn't available yet.",
         false},
        {"no at sign", true, "  ada.example.com ", "pw", "E-posta ve şifreni yaz.", "Enter your email and password.",
         false},
        {"empty password", true, "a@b", "", "E-posta ve şifreni yaz.", "Enter your email and password.", false},
        {"lone at sign goes to the service", true, " @ ", "pw", "E-posta veya şifre hatalı.",
         "Wrong email or password.", true},
    };
    for (const auto& c : cases) {
        // Each case runs with LANG_EN false and then true, and expects the tr text or the en text
        // respectively.
        for (bool english : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (english ? " en" : " tr"));
            LANG_EN = english;
            service.clear();
            configured = c.configured ? std::optional(service.config()) : std::nullopt;
            auto result = account_sign_in(account, core, c.email, c.password);
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), english ? c.en : c.tr);
            // Requests are cleared before each run, so any recorded request means the command
            // contacted the service.
            EXPECT_EQ(service.requests().empty(), !c.reaches_service);
            EXPECT_EQ(stored(), std::nullopt);
        }
    }
}

// Each failing answer maps to its own message, including a 200 whose body has no refresh token.
// After each failure the account stored with token "old" must still be there unchanged.
TEST_F(AccountCommandsTest, SignInFailureKeepsTheEarlierAccount)
{
    sign_in_stored("old", "Ada");
    for (auto [answer, text] : std::vector<std::pair<ScriptedAnswer, std::string>>{
             {{503, "{}"}, "Sunucuya ulaşılamadı. İnternet bağlantını kontrol et."},
             {{429, R"({"error_code":"over_email_send_rate_limit"})"},
              "Çok fazla deneme yapıldı. Biraz bekleyip tekrar dene."},
             {{400, R"({"msg":"Email not confirmed"})"},
              "E-postanı doğrulaman gerekiyor. Gelen kutundaki bağlantıya tıkla."},
             {{200, R"({"access_token":"a"})"}, "Giriş yapılamadı. Biraz sonra tekrar dene."},
         }) {
        SCOPED_TRACE(text);
        service.script(kTokenPath, answer);
        EXPECT_EQ(account_sign_in(account, core, "ada@example.com", "pw").error(), text);
        EXPECT_EQ(stored(), (Stored{"ada@example.com", "old", "Ada"}));
    }
}

// The e-mail loses its surrounding spaces and tab, but the password is sent exactly as typed,
// spaces included.
TEST_F(AccountCommandsTest, SignInStoresTheAccountAndSyncs)
{
    script_happy_service();
    service.script(kTokenPath, ScriptedAnswer{200, R"({"refresh_token":"r1","access_token":"a1","user":{"id":"u"}})"});
    auto result = account_sign_in(account, core, "  ada@example.com\t", "  pass word ");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(
        *result,
        (AccountStatus{.enabled = true, .email = "ada@example.com", .name = "Ada L", .online = true, .synced = true}));

    auto tokens = service.requests_to(kTokenPath);
    // The single scripted token answer repeats for every request, which is why the sync's refresh
    // with r1 also succeeds.
    ASSERT_EQ(tokens.size(), 2u); // the sign-in, then the sync's refresh
    EXPECT_EQ(tokens[0].query, "grant_type=password");
    EXPECT_EQ(tokens[0].body, R"({"email":"ada@example.com","password":"  pass word "})");
    EXPECT_EQ(tokens[1].query, "grant_type=refresh_token");
    EXPECT_EQ(tokens[1].body, R"({"refresh_token":"r1"})");
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(stored(), (Stored{"ada@example.com", "r1", "Ada L"}));

    // The status right after answers synced null.
    EXPECT_EQ(account_status(account).synced, std::nullopt);
}

// A 500 from the progress path fails only the sync. Sign-in still succeeds with synced false, and
// the empty profiles array leaves the name null in both the status and the store.
TEST_F(AccountCommandsTest, SignInWhoseSyncFailsAnswersSyncedFalse)
{
    script_happy_service();
    service.script(kTokenPath, ScriptedAnswer{200, token_body("r1", "a1", "ada@example.com", "u")});
    service.script(kProfilesPath, ScriptedAnswer{200, "[]"});
    script_progress(ScriptedAnswer{500, "{}"});
    auto result = account_sign_in(account, core, "ada@example.com", "pw");
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result,
              (AccountStatus{
                  .enabled = true, .email = "ada@example.com", .name = std::nullopt, .online = true, .synced = false}));
    EXPECT_EQ(stored(), (Stored{"ada@example.com", "r1", std::nullopt}));
}

// Sign-out clears the store, can be repeated when nothing is stored, reports enabled false once
// unconfigured, and never contacts the service.
TEST_F(AccountCommandsTest, SignOut)
{
    sign_in_stored();
    EXPECT_EQ(account_sign_out(account), signed_out(true));
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_EQ(account_sign_out(account), signed_out(true)); // nothing stored: still fine
    configured.reset();
    EXPECT_EQ(account_sign_out(account), signed_out(false));
    EXPECT_TRUE(service.requests().empty());
}

// The refresh answer is delayed by 400ms, so the sign-out lands while the status check waits. The
// late 200 carrying r2 must not store the account again.
TEST_F(AccountCommandsTest, SignOutDuringStatusCheckIsNotUndone)
{
    sign_in_stored();
    service.script(kTokenPath, ScriptedAnswer{200, token_body("r2"), 400ms});
    service.script(kProfilesPath, ScriptedAnswer{200, R"([{"display_name":"Ada"}])"});
    auto status = std::async(std::launch::async, [&] { return account_status(account); });
    // Poll until the token request is recorded, so that the sign-out happens while its answer is
    // held back.
    while (service.requests_to(kTokenPath).empty())
        std::this_thread::sleep_for(5ms);
    account_sign_out(account);
    status.get();
    EXPECT_EQ(stored(), std::nullopt);

    // A status check rejected after a new sign-in does not delete the new account.
    service.script(kTokenPath, ScriptedAnswer{401, "{}", 400ms});
    sign_in_stored("old");
    auto rejected = std::async(std::launch::async, [&] { return account_status(account); });
    // Requests are not cleared after the first part, so the second token request is the one from
    // this status check.
    while (service.requests_to(kTokenPath).size() < 2)
        std::this_thread::sleep_for(5ms);
    // The in-flight request already took its 401 before sleeping, so this new script only serves
    // the sign-in that follows.
    service.script(kTokenPath, ScriptedAnswer{200, token_body("fresh")});
    service.script(kProfilesPath, ScriptedAnswer{200, "[]"});
    ASSERT_TRUE(sign_in(account, "ada@example.com", "pw").has_value());
    rejected.get();
    EXPECT_EQ(stored()->refresh_token, "fresh");
}

TEST_F(AccountCommandsTest, OverlappingRefreshesShareOneRequest)
{
    // The start-up sync and the page's status check at the same moment: one
    // use of the refresh token, both get its result.
    sign_in_stored("r1");
    script_happy_service();
    service.handler(kTokenPath, [](const test::RecordedRequest& request) {
        // A second use of a spent token would be refused as reuse.
        if (request.body != R"({"refresh_token":"r1"})")
            return ScriptedAnswer{400, R"({"error_code":"refresh_token_already_used"})"};
        // The 600ms delay keeps the first refresh open while both status checks start, so they
        // must wait for it rather than spend the token again.
        return ScriptedAnswer{200, token_body("r2", "a2", "ada@example.com", "user-1"), 600ms};
    });
    auto sync = std::async(std::launch::async, [&] { return sync_progress(account, core); });
    while (service.requests_to(kTokenPath).empty())
        std::this_thread::sleep_for(5ms);
    auto status1 = std::async(std::launch::async, [&] { return account_status(account); });
    auto status2 = std::async(std::launch::async, [&] { return account_status(account); });

    EXPECT_TRUE(sync.get().has_value());
    EXPECT_EQ(status1.get().online, true);
    EXPECT_EQ(status2.get().email, "ada@example.com");
    // Exactly one token request proves that the sync and both status checks shared it.
    EXPECT_EQ(service.requests_to(kTokenPath).size(), 1u);
    EXPECT_EQ(stored()->refresh_token, "r2");

    // A later refresh uses the rotated token.
    service.handler(kTokenPath, [](const test::RecordedRequest& request) {
        return request.body == R"({"refresh_token":"r2"})" ? ScriptedAnswer{200, token_body("r3")}
                                                           : ScriptedAnswer{400, "{}"};
    });
    EXPECT_TRUE(account_status(account).online);
    EXPECT_EQ(stored()->refresh_token, "r3");
}

} // namespace
} // namespace vx
