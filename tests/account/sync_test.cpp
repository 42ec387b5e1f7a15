#include "account/sync.h"

#include <gtest/gtest.h>

#include "account/account_fixture.h"
#include "core/core.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::AccountFixture;
using test::kProgressPath;
using test::kTokenPath;
using test::ScriptedAnswer;

// Arguments follow SessionRecord's field order (start, end, focus, kind, blocks, completed). The
// defaults describe an unfinished "quick" session with no blocks, which is also what the readers
// fill in for omitted fields.
SessionRecord session(std::uint64_t start, std::uint64_t end, std::uint64_t focus, std::string kind = "quick",
                      std::uint32_t blocks = 0, bool completed = false)
{
    return SessionRecord{start, end, focus, std::move(kind), blocks, completed};
}

// Builds the shape the progress read returns: an array with one row whose "data" holds the
// document, e.g. [{"data":{"sessions":[...]}}].
std::string cloud_answer(const OrderedJson& data)
{
    return dump_compact(OrderedJson::array({OrderedJson{{"data", data}}}));
}

// A record is either an object with named keys in any order or a positional array of four to six
// items; blocks and completed default to 0 and false, and unknown object keys are ignored. Both
// uint64 max and uint32 max are accepted. A wrong array length, a negative or fractional number,
// blocks of 2^32 or a wrong value type rejects the record, and one bad element rejects the whole
// list.
TEST(SessionRecordsFromValueTest, ReadsObjectsAndArrays)
{
    struct Case {
        const char* json;
        std::optional<std::vector<SessionRecord>> expected;
    } cases[] = {
        {"[]", std::vector<SessionRecord>{}},
        {R"([{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":"quick","blocks":4,"completed":true,"x":null}])",
         std::vector{session(1, 2, 3, "quick", 4, true)}},
        {R"([{"kind":"pomodoro","focus_ms":3,"end_ms":2,"start_ms":1}])", std::vector{session(1, 2, 3, "pomodoro")}},
        {R"([[1,2,3,"quick"],[5,6,7,"scheduled",8],[9,10,11,"quick",0,true]])",
         std::vector{session(1, 2, 3), session(5, 6, 7, "scheduled", 8), session(9, 10, 11, "quick", 0, true)}},
        {R"([[18446744073709551615,1,0,"q",4294967295]])",
         std::vector{session(18446744073709551615ull, 1, 0, "q", 4294967295u)}},
        {R"([[1,2,3]])", std::nullopt},
        {R"([[1,2,3,"q",0,false,1]])", std::nullopt},
        {R"([{"start_ms":1,"end_ms":2,"kind":"q"}])", std::nullopt},
        {R"([{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":"q","blocks":4294967296}])", std::nullopt},
        {R"([{"start_ms":-1,"end_ms":2,"focus_ms":3,"kind":"q"}])", std::nullopt},
        {R"([{"start_ms":1.5,"end_ms":2,"focus_ms":3,"kind":"q"}])", std::nullopt},
        {R"([{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":7}])", std::nullopt},
        {R"([{"start_ms":1,"end_ms":2,"focus_ms":3,"kind":"q","completed":1}])", std::nullopt},
        {R"([[1,2,3,"q"], "oops"])", std::nullopt},
        {R"({"start_ms":1})", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        // Every case text is valid JSON, so the strict parse result is dereferenced directly.
        auto records = session_records_from_value(*parse_json_strict(c.json));
        // Presence must match first; the dereference of c.expected below is reached only when both
        // sides hold a list.
        ASSERT_EQ(records.has_value(), c.expected.has_value());
        if (records) {
            EXPECT_EQ(*records, *c.expected);
        }
    }
}

// Missing keys take defaults (no sessions, empty name) and unknown keys are skipped. A known key
// of the wrong type, a bad record inside sessions, or a root that is not an object makes the whole
// document unreadable.
TEST(CloudFromValueTest, ReadsTheDocument)
{
    auto full = cloud_from_value(
        *parse_json_strict(R"({"sessions":[[1,2,3,"q"]],"total_focus_ms":3,"dino_name":"Rex","other":{}})"));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->sessions, std::vector{session(1, 2, 3, "q")});
    EXPECT_EQ(full->total_focus_ms, 3u);
    EXPECT_EQ(full->dino_name, "Rex");

    auto empty = cloud_from_value(Json::object());
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->sessions.empty());
    EXPECT_EQ(empty->dino_name, "");

    for (const char* bad : {R"({"sessions":{}})", R"({"sessions":[[1]]})", R"({"total_focus_ms":-1})",
                            R"({"total_focus_ms":"1"})", R"({"dino_name":5})", R"([])", R"("x")"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(cloud_from_value(*parse_json_strict(bad)).has_value());
    }
}

// Remote sessions are matched to local ones by their (start, end) pair, and on a match the local
// fields win. The result reports whether anything was added. With nothing added the list is not
// re-sorted. Added ones are appended and then sorted stably by end: in the fourth case, 11–40
// lands after the local 30–40 because they share end 40, and the total grows by 2+7 to 19. Two
// remote records with the same pair are both added (3+4=7).
TEST(MergeRemoteSessionsTest, Table)
{
    struct Case {
        const char* name;
        std::vector<SessionRecord> local;
        std::uint64_t total;
        std::uint64_t last_end;
        std::vector<SessionRecord> remote;
        bool added;
        std::vector<SessionRecord> after;
        std::uint64_t total_after;
        std::uint64_t last_end_after;
        // clang-format off
    } cases[] = {
        {"nothing remote", {session(1, 10, 5)}, 5, 10, {}, false, {session(1, 10, 5)}, 5, 10},
        {"same pair, other fields: local stays",
         {session(1, 10, 5)}, 5, 10, {session(1, 10, 99, "pomodoro", 3, true)}, false, {session(1, 10, 5)}, 5, 10},
        {"nothing added leaves an unsorted list as it is",
         {session(5, 20, 1), session(1, 10, 1)}, 2, 20, {session(5, 20, 1)}, false,
         {session(5, 20, 1), session(1, 10, 1)}, 2, 20},
        {"new ones sorted in by end, stable",
         {session(1, 10, 5), session(30, 40, 5)}, 10, 40, {session(11, 40, 7), session(15, 20, 2)}, true,
         {session(1, 10, 5), session(15, 20, 2), session(30, 40, 5), session(11, 40, 7)}, 19, 40},
        {"later end raises last_session_end_ms",
         {session(1, 10, 5)}, 5, 10, {session(50, 60, 3)}, true, {session(1, 10, 5), session(50, 60, 3)}, 8, 60},
        {"same pair twice remotely: both added",
         {}, 0, 0, {session(1, 2, 3), session(1, 2, 4)}, true, {session(1, 2, 3), session(1, 2, 4)}, 7, 2},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Stats stats;
        stats.sessions = c.local;
        stats.total_focus_ms = c.total;
        stats.last_session_end_ms = c.last_end;
        EXPECT_EQ(merge_remote_sessions(stats, c.remote), c.added);
        EXPECT_EQ(stats.sessions, c.after);
        EXPECT_EQ(stats.total_focus_ms, c.total_after);
        EXPECT_EQ(stats.last_session_end_ms, c.last_end_after);
    }
}

// Session i runs from i*100 to i*100+50 with 1000 ms of focus, so ends rise with i; for example,
// first=11, count=1 gives 1100–1150.
std::vector<SessionRecord> numbered_sessions(std::uint64_t first, std::uint64_t count)
{
    std::vector<SessionRecord> sessions;
    for (std::uint64_t i = first; i < first + count; ++i)
        sessions.push_back(session(i * 100, i * 100 + 50, 1000));
    return sessions;
}

// Trace: 1990+20 = 2010 sessions, so the 10 oldest drop and session 11 becomes the front. The
// total becomes 1,990,000 + 20×1000 = 2,010,000, and the last end is 2010×100+50.
TEST(MergeRemoteSessionsTest, KeepsTheNewest2000AndCountsOnlyWhatStays)
{
    // 1,990 local and 20 newer remote: the 10 oldest local ones fall off,
    // the running total keeps them and gains all 20.
    Stats stats;
    stats.sessions = numbered_sessions(1, 1990);
    stats.total_focus_ms = 1990 * 1000;
    EXPECT_TRUE(merge_remote_sessions(stats, numbered_sessions(1991, 20)));
    ASSERT_EQ(stats.sessions.size(), 2000u);
    EXPECT_EQ(stats.sessions.front(), numbered_sessions(11, 1)[0]);
    EXPECT_EQ(stats.total_focus_ms, 2010u * 1000);
    EXPECT_EQ(stats.last_session_end_ms, 2010u * 100 + 50);

    // Remote older than everything kept, with the list full: it would fall
    // off at once and its time is already in the total.
    Stats full;
    full.sessions = numbered_sessions(11, 2000);
    full.total_focus_ms = 2010 * 1000;
    full.last_session_end_ms = 2010 * 100 + 50;
    Stats before = full;
    // Sessions 11–2010 match kept pairs. Sessions 1–10 are new but older than the whole full list,
    // so they are not added, and the call returns false with stats unchanged.
    EXPECT_FALSE(merge_remote_sessions(full, numbered_sessions(1, 2010)));
    EXPECT_EQ(full, before);

    // Old and new mixed: only the new one counts.
    EXPECT_TRUE(merge_remote_sessions(full, numbered_sessions(1, 2011)));
    EXPECT_EQ(full.total_focus_ms, 2011u * 1000);
    EXPECT_EQ(full.sessions.size(), 2000u);
    EXPECT_EQ(full.sessions.back(), numbered_sessions(2011, 1)[0]);
}

// In this table a remote name is taken only while the local name is exactly "Dino"; the comparison
// is case- and space-sensitive, as the "dino" and "Dino " rows show. The remote name is trimmed
// and refused when empty or equal to the local one. It is then cut to 20 characters, counted as
// characters rather than bytes (see the Turkish row), and trailing space left by the cut is
// removed.
TEST(NameTakeOverTest, Table)
{
    struct Case {
        const char* local;
        const char* remote;
        std::optional<std::string> taken;
    } cases[] = {
        {"Dino", "Rex", "Rex"},
        {"Dino", "  Rex  ", "Rex"},
        {"Dino", "", std::nullopt},
        {"Dino", " \t\n ", std::nullopt},
        {"Dino", "Dino", std::nullopt},
        {"Dino", "  Dino ", std::nullopt},
        {"Dino", "dino", "dino"},
        {"Dino", "ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        // Trimmed before the cut: leading spaces don't eat the 20 characters.
        {"Dino", "     ABCDEFGHIJKLMNOPQRSTUVWXY", "ABCDEFGHIJKLMNOPQRST"},
        // A cut that ends on a space leaves no space at the end.
        {"Dino", "ABCDEFGHIJKLMNOPQRS TUV", "ABCDEFGHIJKLMNOPQRS"},
        {"Dino", "Çağrı Şöğüt İlkay Ökkeş Ümit", "Çağrı Şöğüt İlkay Ök"},
        {"Rex", "Spike", std::nullopt},
        {"dino", "Spike", std::nullopt},
        {"Dino ", "Spike", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.local) + " <- " + c.remote);
        EXPECT_EQ(name_to_take_over(c.local, c.remote), c.taken);
    }
}

// Input is milliseconds since the epoch. A fraction appears only when the milliseconds are
// non-zero and then always has three digits (.007, .120); the offset is written as +00:00.
TEST(Rfc3339Test, FractionOnlyWhenThereIsOne)
{
    EXPECT_EQ(rfc3339_utc(0), "1970-01-01T00:00:00+00:00");
    EXPECT_EQ(rfc3339_utc(1'700'000'000'000), "2023-11-14T22:13:20+00:00");
    EXPECT_EQ(rfc3339_utc(1'700'000'000'007), "2023-11-14T22:13:20.007+00:00");
    EXPECT_EQ(rfc3339_utc(1'700'000'000'120), "2023-11-14T22:13:20.120+00:00");
    EXPECT_EQ(rfc3339_utc(951'782'400'000), "2000-02-29T00:00:00+00:00");
}

class SyncProgressTest : public ::testing::Test, protected AccountFixture { };

// Without a stored account, or without a configuration even after sign_in_stored, sync fails with
// "hesap yok" before sending any request.
TEST_F(SyncProgressTest, NoAccountMakesNoRequest)
{
    EXPECT_EQ(sync_progress(account, core).error(), "hesap yok");
    configured.reset();
    sign_in_stored();
    EXPECT_EQ(sync_progress(account, core).error(), "hesap yok");
    EXPECT_TRUE(service.requests().empty());
}

// Any failed refresh, whether a client error or a 503, reports "hesap yok" but leaves the stored
// record as it was, and no progress read follows.
TEST_F(SyncProgressTest, FailedRefreshKeepsTheStoredAccount)
{
    for (int status : {400, 401, 403, 503}) {
        SCOPED_TRACE(status);
        sign_in_stored();
        service.script(test::kTokenPath, ScriptedAnswer{status, "{}"});
        EXPECT_EQ(sync_progress(account, core).error(), "hesap yok");
        EXPECT_EQ(stored(), (Stored{"ada@example.com", "r1", "Ada"}));
    }
    EXPECT_TRUE(service.requests_to(kProgressPath).empty());
}

// A refresh answer without user fields still saves the rotated token (r2), yet stops before the
// progress read. The next refresh sends r2 in its body, and its email replaces the stored one
// while the stored name is kept.
TEST_F(SyncProgressTest, RotatedTokenIsSavedEvenWithoutUserId)
{
    sign_in_stored("r1", "Ada");
    service.script(kTokenPath, ScriptedAnswer{200, R"({"refresh_token":"r2","access_token":"a"})"});
    EXPECT_EQ(sync_progress(account, core).error(), "hesap yok");
    EXPECT_EQ(stored(), (Stored{"ada@example.com", "r2", "Ada"}));
    EXPECT_TRUE(service.requests_to(kProgressPath).empty());

    service.script(kTokenPath, ScriptedAnswer{200, test::token_body("r3", "a", "new@example.com", "u")});
    script_progress(ScriptedAnswer{200, "[]"});
    EXPECT_TRUE(sync_progress(account, core).has_value());
    EXPECT_EQ(stored(), (Stored{"new@example.com", "r3", "Ada"}));
    EXPECT_EQ(service.requests_to(kTokenPath).back().body, R"({"refresh_token":"r2"})");
}

// The clock value 1,700,000,000,123 becomes updated_at "…20.123+00:00". In the expected upload,
// keys appear in alphabetical order at every level, the quote in kind is escaped while "ş" stays
// raw, and total_focus_ms is sent as stored (99999) rather than summed. The bearer token is the
// access token from the refresh answer.
TEST_F(SyncProgressTest, ExactUploadWithFixedClock)
{
    sign_in_stored();
    script_happy_service();
    fixture.clock.set(1'700'000'000'123);
    core.stats.with([](Stats& s) {
        s.sessions = {session(1000, 61000, 60000, "pomodoro", 2, true), session(70000, 80000, 10000, "quick\"ş")};
        s.total_focus_ms = 99999;
    });
    core.settings.with([](Settings& s) { s.dinoName = "Rex"; });

    ASSERT_TRUE(sync_progress(account, core).has_value());
    auto uploads = this->uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].body,
              R"([{"data":{"dino_name":"Rex","sessions":[)"
              R"({"blocks":2,"completed":true,"end_ms":61000,"focus_ms":60000,"kind":"pomodoro","start_ms":1000},)"
              R"({"blocks":0,"completed":false,"end_ms":80000,"focus_ms":10000,"kind":"quick\"ş","start_ms":70000}],)"
              R"("total_focus_ms":99999},"updated_at":"2023-11-14T22:13:20.123+00:00","user_id":"user-1"}])");
    EXPECT_EQ(uploads[0].header("authorization"), "Bearer access-1");
    // Nothing came from the service: no change, no event, no name taken.
    EXPECT_TRUE(fixture.events.names().empty());
}

// The remote 1–10 matches the local pair, so the local 100 ms stays. Adding 20–30 gives 100+50 =
// 150, and the remote total of 1049 is ignored. The trimmed "Spike" replaces the default name;
// both files are rewritten and one event is emitted with a null payload.
TEST_F(SyncProgressTest, MergesRemoteSessionsAndTakesOverTheName)
{
    sign_in_stored();
    script_happy_service();
    core.stats.with([](Stats& s) {
        s.sessions = {session(1, 10, 100)};
        s.total_focus_ms = 100;
        s.last_session_end_ms = 10;
    });
    script_progress(
        ScriptedAnswer{200,
                       cloud_answer({{"sessions", {{1, 10, 999, "quick"}, {20, 30, 50, "pomodoro", 1, true}}},
                                     {"total_focus_ms", 1049},
                                     {"dino_name", "  Spike  "}})});

    ASSERT_TRUE(sync_progress(account, core).has_value());
    Stats stats = core.stats.copy();
    EXPECT_EQ(stats.sessions, (std::vector{session(1, 10, 100), session(20, 30, 50, "pomodoro", 1, true)}));
    EXPECT_EQ(stats.total_focus_ms, 150u);
    EXPECT_EQ(stats.last_session_end_ms, 30u);
    EXPECT_NE(test::read_text(core.stats_path).find(R"("start_ms":20)"), std::string::npos);
    EXPECT_EQ(core.settings.copy().dinoName, "Spike");
    EXPECT_EQ(Settings::load(core.settings_path).dinoName, "Spike");
    EXPECT_EQ(fixture.events.names(), std::vector<std::string>{"pet-changed"});
    EXPECT_EQ(fixture.events.events()[0].payload, "null");

    // The upload carries the merged progress.
    auto body = parse_json_strict(uploads().back().body);
    EXPECT_EQ((*body)[0]["data"]["dino_name"], "Spike");
    EXPECT_EQ((*body)[0]["data"]["sessions"].size(), 2u);
    EXPECT_EQ((*body)[0]["data"]["total_focus_ms"], 150);
}

// Answers that carry no document row, including an object instead of an array, count as nothing
// remote: the upload still goes out and the name stays at its default.
TEST_F(SyncProgressTest, NoDocumentIsNoError)
{
    sign_in_stored();
    script_happy_service();
    for (const char* answer : {"[]", R"([{"data":null}])", R"([{}])", R"(["x"])", R"({"data":{}})"}) {
        SCOPED_TRACE(answer);
        service.clear();
        script_progress(ScriptedAnswer{200, answer});
        EXPECT_TRUE(sync_progress(account, core).has_value());
        EXPECT_EQ(uploads().size(), 1u);
    }
    EXPECT_EQ(core.settings.copy().dinoName, "Dino");
}

// A read failure stops the sync before any upload, so a cloud document that could not be read is
// never overwritten. Error texts are exact only for status failures, where they carry the status.
TEST_F(SyncProgressTest, ReadFailuresChangeNothingAndUploadNothing)
{
    sign_in_stored();
    script_happy_service();
    core.settings.with([](Settings& s) { s.dinoName = "Dino"; });
    struct Case {
        const char* name;
        ScriptedAnswer answer;
        std::optional<std::string> error; // exact when given
    } cases[] = {
        {"status 401", {401, "[]"}, "progress okunamadı (401)"},
        {"status 500", {500, "[]"}, "progress okunamadı (500)"},
        {"not json", {200, "<html>"}, std::nullopt},
        {"empty body", {200, ""}, std::nullopt},
        // A document that can't be read is not overwritten by the upload.
        {"unreadable document", {200, cloud_answer({{"sessions", {{1, 2}}}, {"dino_name", "Spike"}})}, std::nullopt},
        {"document of the wrong type", {200, cloud_answer({{"dino_name", 7}})}, std::nullopt},
        {"document not an object", {200, cloud_answer("text")}, std::nullopt},
        {"too slow", {200, "[]", 1500ms}, std::nullopt},
    };
    // A 700 ms limit makes the case answered after 1500 ms fail as too slow.
    configured->time_limit_ms = 700;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service.clear();
        script_progress(c.answer);
        auto result = sync_progress(account, core);
        ASSERT_FALSE(result.has_value());
        if (c.error) {
            EXPECT_EQ(result.error(), *c.error);
        }
        EXPECT_TRUE(uploads().empty());
    }
    EXPECT_TRUE(core.stats.copy().sessions.empty());
    EXPECT_EQ(core.settings.copy().dinoName, "Dino");
    EXPECT_TRUE(fixture.events.names().empty());
}

TEST_F(SyncProgressTest, FailedUploadKeepsTheMergeButSendsNoEvent)
{
    sign_in_stored();
    script_happy_service();
    // The first answer serves the read and the second answers the upload with 409.
    script_progress(ScriptedAnswer{200, cloud_answer({{"sessions", {{20, 30, 50, "quick"}}}})},
                    ScriptedAnswer{409, "{}"});
    EXPECT_EQ(sync_progress(account, core).error(), "progress yazılamadı (409)");
    // The merge already reached memory and the stats file before the write failed; only the event
    // is withheld.
    EXPECT_EQ(core.stats.copy().sessions.size(), 1u);
    EXPECT_EQ((*parse_json_strict(test::read_text(core.stats_path)))["sessions"].size(), 1u);
    EXPECT_TRUE(fixture.events.names().empty());
}

// The remote copy holds all 2,010 sessions while the local list keeps the newest 2,000. The 10
// oldest are new to the list but older than all it holds, so nothing is added, and three rounds
// leave the stats unchanged.
TEST_F(SyncProgressTest, FullListIsNotCountedTwice)
{
    // 2,010 sessions were recorded here and uploaded; the local list keeps
    // the newest 2,000, the service's copy still holds all 2,010.
    sign_in_stored();
    script_happy_service();
    auto all = numbered_sessions(1, 2010);
    core.stats.with([&](Stats& s) {
        s.sessions.assign(all.begin() + 10, all.end());
        s.total_focus_ms = 2010 * 1000;
        s.last_session_end_ms = all.back().end_ms;
    });
    script_progress(ScriptedAnswer{200,
                                   cloud_answer({{"sessions",
                                                  [&] {
                                                      OrderedJson list = OrderedJson::array();
                                                      for (const auto& s : all)
                                                          list.push_back({s.start_ms, s.end_ms, s.focus_ms, s.kind});
                                                      return list;
                                                  }()},
                                                 {"dino_name", "Dino"}})});
    Stats before = core.stats.copy();
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(sync_progress(account, core).has_value());
        EXPECT_EQ(core.stats.copy(), before);
    }
    EXPECT_TRUE(fixture.events.names().empty());
}

TEST_F(SyncProgressTest, SignOutDuringSyncIsNotUndone)
{
    sign_in_stored();
    script_happy_service();
    // The 400 ms delay on the token answer holds the sync in flight long enough for sign_out to
    // run while it waits.
    service.script(kTokenPath, ScriptedAnswer{200, test::token_body("r2"), 400ms});
    std::thread sync([&] { EXPECT_EQ(sync_progress(account, core).error(), "hesap yok"); });
    // Signing out must happen after the refresh request has reached the service, so the test polls
    // for it.
    while (service.requests_to(kTokenPath).empty())
        std::this_thread::sleep_for(5ms);
    account.sign_out();
    sync.join();

    EXPECT_EQ(stored(), std::nullopt); // the rotated token was not written back
    EXPECT_TRUE(uploads().empty());    // and nothing went to the old account
    service.clear();
    EXPECT_EQ(sync_progress(account, core).error(), "hesap yok");
    EXPECT_TRUE(service.requests().empty());
}

// The 300 ms token delay keeps the first background sync running, so the second spawn_sync finds
// sync_busy set and is dropped. wait_for_background_sync waits for the running sync to finish.
TEST_F(SyncProgressTest, SpawnSyncRunsOneAtATime)
{
    sign_in_stored();
    script_happy_service();
    service.script(kTokenPath, ScriptedAnswer{200, test::token_body("r2"), 300ms});
    spawn_sync(account, core);
    spawn_sync(account, core); // dropped: one is running
    EXPECT_TRUE(account.sync_busy.load());
    wait_for_background_sync();
    EXPECT_FALSE(account.sync_busy.load());
    EXPECT_EQ(service.requests_to(kTokenPath).size(), 1u);
    EXPECT_EQ(uploads().size(), 1u);
    EXPECT_EQ(stored()->refresh_token, "r2");

    // Once it is over, the next request starts a new one.
    service.script(kTokenPath, ScriptedAnswer{200, test::token_body("r3")});
    spawn_sync(account, core);
    wait_for_background_sync();
    EXPECT_EQ(service.requests_to(kTokenPath).size(), 2u);
    EXPECT_EQ(stored()->refresh_token, "r3");

    // A failing sync clears the flag too.
    service.script(kTokenPath, ScriptedAnswer{401, "{}"});
    spawn_sync(account, core);
    wait_for_background_sync();
    EXPECT_FALSE(account.sync_busy.load());
}

} // namespace
} // namespace vx
