/*
 * Runs the emergency exit. A request during focus picks a sentence in the current language and
 * sets a ready time 60 s ahead. A confirmation checks that time, compares the typed text with the
 * sentence after both pass through normalize_sentence, and then stops the session. The pending
 * prompt sits in core.emergency, so repeated requests return the same prompt and the wait does not
 * restart.
 */
#include "core/emergency.h"

#include <array>

#include "core/core.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {
namespace {

// Six sentences per language; request_emergency_exit picks one by the clock.
constexpr std::array<std::string_view, 6> kSentencesTr{
    "Şu an dikkatim dağıldı ama hedeflerim daha önemli",
    "Bu isteği bir dakika düşündüm ve vazgeçmedim",
    "Quor oturumunu bilerek erken bitiriyorum",
    "Şimdi yapmak istediğim şey sonra da yapılabilir",
    "Kendime verdiğim sözü bozmak üzereyim",
    "Bu karar anlık bir dürtü değil, bilinçli bir seçim",
};
constexpr std::array<std::string_view, 6> kSentencesEn{
    "I am distracted right now but my goals matter more",
    "I thought about this for a minute and I still want to quit",
    "I am ending my focus session early on purpose",
    "What I want to do now can be done later",
    "I am about to break a promise I made to myself",
    "This decision is not a passing urge, it is a conscious choice",
};

} // namespace

OrderedJson to_json(const EmergencyExitPrompt& prompt)
{
    OrderedJson j = OrderedJson::object();
    j["phrase"] = prompt.phrase;
    j["readyAtMs"] = prompt.readyAtMs;
    return j;
}

std::string normalize_sentence(std::string_view text)
{
    // Collapse white space, and map the two Turkish capitals before the
    // root-locale lower-casing, which would give "i" and "i̇" for them.
    std::string joined;
    joined.reserve(text.size());
    // pending_space is set only after some text was kept, so leading white space vanishes. A
    // trailing run is never followed by a character, so it is dropped: "  I  am\t" gives "ı am".
    bool pending_space = false;
    std::size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = next_code_point(text, pos);
        if (is_white_space(c)) {
            pending_space = !joined.empty();
            continue;
        }
        if (pending_space)
            joined += ' ';
        pending_space = false;
        // Both sides of the comparison pass through here, so an English "I" turned into "ı" still
        // matches.
        if (c == U'I')
            c = U'ı';
        else if (c == U'İ')
            c = U'i';
        append_utf8(joined, c);
    }
    return to_lower(joined);
}

std::expected<EmergencyExitPrompt, std::string> request_emergency_exit(Core& core)
{
    // The session lock is released before the emergency lock is taken, so only one is held at a
    // time.
    if (!core.session.with([](const SessionInfo& s) { return s.in_focus(); }))
        return std::unexpected(std::string(localize("Aktif bir quor oturumu yok", "There is no active focus session")));
    auto pending = core.emergency.lock();
    if (!*pending) {
        // The language is fixed at the first request; switching languages later keeps the old
        // sentence.
        const auto& sentences = LANG_EN.load(std::memory_order_relaxed) ? kSentencesEn : kSentencesTr;
        // Example: now_ms 7,000 gives 1,000 % 6 = 4, the fifth sentence.
        std::size_t index = static_cast<std::size_t>(core.now_ms() / 7 % sentences.size());
        std::string phrase(sentences[index]);
        *pending = EmergencyExitPrompt{.phrase = std::move(phrase), .readyAtMs = core.now_ms() + kEmergencyWaitMs};
    }
    return **pending;
}

void cancel_emergency_exit(Core& core)
{
    core.emergency.with([](std::optional<EmergencyExitPrompt>& prompt) { prompt.reset(); });
}

std::expected<void, std::string> confirm_emergency_exit(Core& core, std::string_view typed)
{
    {
        // The emergency lock ends with this block, before stop_session, because the session lock
        // comes before emergency in the lock order.
        auto pending = core.emergency.lock();
        if (!*pending)
            return std::unexpected(
                std::string(localize("Önce acil çıkış isteği başlat", "Start an emergency exit request first")));
        if (core.now_ms() < (*pending)->readyAtMs)
            return std::unexpected(
                std::string(localize("Bekleme süresi henüz dolmadı", "The waiting time hasn't ended yet")));
        if (normalize_sentence(typed) != normalize_sentence((*pending)->phrase))
            return std::unexpected(std::string(localize("Cümle aynen yazılmadı", "The sentence wasn't typed exactly")));
    }
    core.stop_session();
    return {};
}

} // namespace vx
