/*
 * Tests the emergency exit from a strict focus session. request_emergency_exit picks a sentence by
 * time and language and sets a one-minute wait. confirm_emergency_exit checks the wait and
 * compares the typed sentence after normalize_sentence; a success ends the session. A pending
 * request is kept until it is cancelled or confirmed, so a second request returns the same prompt.
 * The fixture starts a pomodoro with strict mode on and resets the process-wide language to "tr"
 * around each test.
 */
#include <gtest/gtest.h>

#include "core/core.h"
#include "core/emergency.h"
#include "core/session.h"
#include "support/fakes.h"
#include "util/lang.h"

namespace vx {
namespace {

using test::CoreFixture;

// A time at which the request picks sentence `index`: (now / 7) % 6.
std::uint64_t time_for_sentence(std::uint64_t near, std::uint64_t index)
{
    // Rounds down to a multiple of 42 (seven times six), where the index is 0, then adds seven per
    // index. For near 100 and index 3: 100 - 16 + 21 = 105, and 105 / 7 = 15, 15 % 6 = 3.
    return near - near % 42 + index * 7;
}

TEST(NormalizeSentence, Table)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  Bu   isteği\tbir\u00A0dakika \n", "bu isteği bir dakika"},
        {"BU İSTEĞİ", "bu isteği"},
        {"I am", "ı am"},
        {"ıi İI", "ıi iı"},
        {"Şu an, DİKKATİM!", "şu an, dikkatim!"},
        {"\u2003\u3000", ""},
        {"ΑΒΓ Straße", "αβγ straße"},
    };
    for (auto [text, expected] : cases)
        EXPECT_EQ(normalize_sentence(text), expected) << text;
    // Punctuation is kept, so a missing comma makes the two sentences differ.
    EXPECT_NE(normalize_sentence("Bu karar anlık bir dürtü değil bilinçli bir seçim"),
              normalize_sentence("Bu karar anlık bir dürtü değil, bilinçli bir seçim"));
}

struct Emergency : ::testing::Test {
    CoreFixture f;
    void SetUp() override
    {
        set_language_from("tr");
        // A 25-minute pomodoro with 5-minute breaks, started before strict mode is turned on.
        ASSERT_TRUE(start_session(*f.core, true, 25, 5));
        f.core->settings.with([](Settings& s) { s.strictMode = true; });
    }
    void TearDown() override { set_language_from("tr"); }
};

TEST_F(Emergency, RefusedWithoutAFocusPhase)
{
    for (const char* lang : {"tr", "en"}) {
        set_language_from(lang);
        // A break phase and an empty session are both refused, leaving no pending request behind.
        // The message follows the language.
        f.core->session.with([](SessionInfo& s) { s.phase = "break"; });
        auto refused = request_emergency_exit(*f.core);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(),
                  std::string(lang) == "en" ? "There is no active focus session" : "Aktif bir quor oturumu yok");
        f.core->session.with([](SessionInfo& s) { s = SessionInfo{}; });
        EXPECT_FALSE(request_emergency_exit(*f.core));
        EXPECT_FALSE(f.core->emergency.copy());
    }
}

TEST_F(Emergency, RequestKeepsThePendingPrompt)
{
    f.clock.set(time_for_sentence(f.clock.now_ms(), 3));
    std::uint64_t requested = f.clock.now_ms();
    auto first = request_emergency_exit(*f.core);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->phrase, "Şimdi yapmak istediğim şey sonra da yapılabilir");
    EXPECT_EQ(first->readyAtMs, requested + 60'000);
    EXPECT_EQ(dump_compact(to_json(*first)),
              R"({"phrase":"Şimdi yapmak istediğim şey sonra da yapılabilir","readyAtMs":)"
                  + std::to_string(requested + 60'000) + "}");

    set_language_from("en");
    f.clock.advance(7);
    // The pending prompt comes back unchanged, even though 7 ms later the time would pick the next
    // sentence and the language is now English.
    EXPECT_EQ(request_emergency_exit(*f.core), first); // same sentence, language and wait

    cancel_emergency_exit(*f.core);
    // After cancelling, a request at the later time picks index 4 in English, and its wait starts
    // anew.
    auto next = request_emergency_exit(*f.core);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->phrase, "I am about to break a promise I made to myself");
    EXPECT_EQ(next->readyAtMs, requested + 60'007);
}

TEST_F(Emergency, ConfirmWaitsAndMatchesTheSentence)
{
    f.clock.set(time_for_sentence(f.clock.now_ms(), 0));
    auto prompt = request_emergency_exit(*f.core);
    ASSERT_TRUE(prompt);
    ASSERT_EQ(prompt->phrase, "Şu an dikkatim dağıldı ama hedeflerim daha önemli");

    struct Step {
        std::uint64_t at;
        std::string typed;
        const char* error;
    };
    // Each step is offset from the request time: one millisecond short of the wait, then an added
    // full stop, then a cut-off sentence.
    const Step steps[] = {
        {59'999, prompt->phrase, "Bekleme süresi henüz dolmadı"},
        {60'000, "Şu an dikkatim dağıldı ama hedeflerim daha önemli.", "Cümle aynen yazılmadı"},
        {60'000, "şu an dikkatim dağıldı ama hedeflerim daha", "Cümle aynen yazılmadı"},
    };
    std::uint64_t base = f.clock.now_ms();
    for (const Step& s : steps) {
        f.clock.set(base + s.at);
        auto refused = confirm_emergency_exit(*f.core, s.typed);
        ASSERT_FALSE(refused) << s.typed;
        EXPECT_EQ(refused.error(), s.error);
        EXPECT_TRUE(f.core->emergency.copy());
        EXPECT_TRUE(f.core->session.copy().running);
    }
    // Extra spaces, a tab and capitals normalize to the prompt's sentence, so this passes; the
    // session is cleared and the pending request dropped.
    ASSERT_TRUE(confirm_emergency_exit(*f.core, "  ŞU AN   dikkatim\tdağıldı ama hedeflerim daha önemli "));
    EXPECT_EQ(f.core->session.copy(), SessionInfo{});
    EXPECT_FALSE(f.core->emergency.copy());
    ASSERT_EQ(f.core->stats.copy().sessions.size(), 1u); // a minute of focus is recorded

    // With nothing pending, confirm asks for a request to be started first.
    auto none = confirm_emergency_exit(*f.core, "x");
    ASSERT_FALSE(none);
    EXPECT_EQ(none.error(), "Önce acil çıkış isteği başlat");
}

TEST_F(Emergency, EnglishCapitalIMatchesOnlyACapitalI)
{
    set_language_from("en");
    f.clock.set(time_for_sentence(f.clock.now_ms(), 0));
    auto prompt = request_emergency_exit(*f.core);
    ASSERT_TRUE(prompt);
    ASSERT_EQ(prompt->phrase, "I am distracted right now but my goals matter more");
    f.clock.advance(60'000);
    auto small = confirm_emergency_exit(*f.core, "i am distracted right now but my goals matter more");
    ASSERT_FALSE(small);
    EXPECT_EQ(small.error(), "The sentence wasn't typed exactly");
    // Capitals elsewhere match; a capital I inside a word would not.
    EXPECT_FALSE(confirm_emergency_exit(*f.core, "I AM DISTRACTED RIGHT NOW BUT MY GOALS MATTER MORE"));
    // Here only words without an i are capitalized, which is why this attempt matches.
    EXPECT_TRUE(confirm_emergency_exit(*f.core, "I AM distracted right NOW BUT MY GOALS MATTER MORE"));
}

TEST_F(Emergency, ConfirmAfterTheSessionEndedByTime)
{
    auto prompt = request_emergency_exit(*f.core);
    ASSERT_TRUE(prompt);
    // The session has already stopped when confirm runs. Confirm still succeeds after the wait and
    // clears the session, but records no focus session in the stats.
    f.core->session.with([](SessionInfo& s) { s.running = false; });
    f.clock.advance(60'000);
    ASSERT_TRUE(confirm_emergency_exit(*f.core, prompt->phrase));
    EXPECT_EQ(f.core->session.copy(), SessionInfo{});
    EXPECT_TRUE(f.core->stats.copy().sessions.empty());
    EXPECT_FALSE(f.core->emergency.copy());
}

} // namespace
} // namespace vx
