/*
 * Reads the account's progress document from the service, folds its sessions and pet name into the
 * local stats and settings, then uploads the local progress back. sync_progress does this in
 * order: it refreshes the token, reads and parses the remote row, merges under the stats lock, may
 * take over the pet name, copies the local data, checks the sign-in generation, uploads, and emits
 * a pet-changed event when anything local changed. spawn_sync runs it on a detached thread guarded
 * by the account's sync_busy flag, so at most one sync runs at a time. program_spawn_sync binds it
 * to the program's account.
 */
#include "account/sync.h"

#include <algorithm>
#include <array>
#include <set>
#include <string_view>
#include <utility>

#include "account/client.h"
#include "account/context.h"
#include "account/detached_thread.h"
#include "core/core.h"
#include "core/settings_change.h"
#include "platform/event_names.h"
#include "platform/event_sink.h"
#include "util/clock.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {

namespace {

// The stack reserved for the background sync thread is 2 MiB.
constexpr std::size_t kSyncStackBytes = 2 * 1024 * 1024;
constexpr std::string_view kNoAccount = "hesap yok";

// Zero-pads to two digits: 7 gives "07" and 12 stays "12"; a three-digit value passes unchanged.
std::string two(int value)
{
    std::string text = std::to_string(value);
    return text.size() < 2 ? "0" + text : text;
}

std::unexpected<std::string> fail(std::string_view text)
{
    return std::unexpected(std::string(text));
}

} // namespace

std::expected<std::vector<SessionRecord>, std::string> session_records_from_value(const Json& value)
{
    if (!value.is_array())
        return fail("sessions bir dizi değil");
    std::vector<SessionRecord> records;
    records.reserve(value.size());
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto record = session_record_from_json(value[i]);
        if (!record)
            return fail(vx::fill("okunamayan oturum: {}", {std::to_string(i)}));
        records.push_back(std::move(*record));
    }
    return records;
}

std::expected<Cloud, std::string> cloud_from_value(const Json& value)
{
    if (!value.is_object())
        return fail("ilerleme belgesi bir nesne değil");
    Cloud cloud;
    // A missing sessions member leaves the list empty instead of failing the document.
    if (auto sessions = value.find("sessions"); sessions != value.end()) {
        auto records = session_records_from_value(*sessions);
        if (!records)
            return std::unexpected(records.error());
        cloud.sessions = std::move(*records);
    }
    auto total = value.find("total_focus_ms");
    auto name = value.find("dino_name");
    // An absent member is passed as null, and read_uint or read_string decides whether that is
    // allowed; any refusal fails the whole document.
    if (!read_uint(total == value.end() ? nullptr : &*total, cloud.total_focus_ms)
        || !read_string(name == value.end() ? nullptr : &*name, cloud.dino_name))
        return fail("ilerleme belgesi okunamadı");
    return cloud;
}

bool merge_remote_sessions(Stats& stats, const std::vector<SessionRecord>& remote)
{
    // Sessions are matched by (start_ms, end_ms) alone, so a remote session with a known pair is
    // skipped even if its other fields differ.
    std::set<std::pair<std::uint64_t, std::uint64_t>> known;
    for (const auto& local : stats.sessions)
        known.emplace(local.start_ms, local.end_ms);

    // Each session with whether it came from the service.
    std::vector<std::pair<SessionRecord, bool>> merged;
    merged.reserve(stats.sessions.size() + remote.size());
    for (const auto& local : stats.sessions)
        merged.emplace_back(local, false);
    bool added = false;
    for (const auto& session : remote) {
        if (known.contains({session.start_ms, session.end_ms}))
            continue;
        merged.emplace_back(session, true);
        added = true;
    }
    // With nothing new the local list and totals are left untouched.
    if (!added)
        return false;

    // The sort is stable, so among equal end times the local sessions stay ahead of the remote
    // ones. Trimming from the front then drops the earliest-ending sessions first.
    std::stable_sort(merged.begin(), merged.end(),
                     [](const auto& a, const auto& b) { return a.first.end_ms < b.first.end_ms; });
    // Example: 1,990 local sessions plus 15 new remote ones give 2,005 items, so drop is 5 and the
    // five earliest-ending sessions leave.
    std::size_t drop = merged.size() > Stats::kMaxSessions ? merged.size() - Stats::kMaxSessions : 0;

    // Only the added sessions that stay are counted: one that falls off the
    // front at once is an old session the local list already dropped (it
    // still travels in the last upload), and its time is already in the
    // total.
    bool kept_any = false;
    for (std::size_t i = drop; i < merged.size(); ++i)
        kept_any = kept_any || merged[i].second;
    if (!kept_any)
        return false;

    std::vector<SessionRecord> sessions;
    sessions.reserve(merged.size() - drop);
    for (std::size_t i = drop; i < merged.size(); ++i) {
        auto& [record, from_remote] = merged[i];
        if (from_remote) {
            // Only kept remote sessions add to the totals, because the local ones are already
            // counted there.
            stats.total_focus_ms += record.focus_ms;
            stats.last_session_end_ms = std::max(stats.last_session_end_ms, record.end_ms);
        }
        sessions.push_back(std::move(record));
    }
    stats.sessions = std::move(sessions);
    return true;
}

std::optional<std::string> name_to_take_over(const std::string& local, const std::string& remote)
{
    // The name is taken over only while the local one is the default "Dino"; any other local name
    // is kept.
    if (local != "Dino")
        return std::nullopt;
    // Trim before cutting, and again after: a cut can end on a space, and
    // the pet's name is kept trimmed.
    std::string name(trim_white_space(first_code_points(trim_white_space(remote), 20)));
    if (name.empty() || name == "Dino")
        return std::nullopt;
    return name;
}

std::string rfc3339_utc(std::uint64_t epoch_ms)
{
    // Example: 90,061,500 ms gives 90,061 s and 500 ms, day number 1 for civil_from_days and 3,661
    // s into the day, so the text ends "T01:01:01.500+00:00".
    std::uint64_t seconds = epoch_ms / 1000;
    std::uint64_t millis = epoch_ms % 1000;
    CivilDate date = civil_from_days(static_cast<std::int64_t>(seconds / 86'400));
    std::uint64_t of_day = seconds % 86'400;
    std::string year = std::to_string(date.year);
    // Years below 1000 are padded with zeros to four digits.
    while (year.size() < 4)
        year.insert(0, "0");
    std::string text = year + "-" + two(date.month) + "-" + two(date.day) + "T" + two(int(of_day / 3600)) + ":"
        + two(int(of_day / 60 % 60)) + ":" + two(int(of_day % 60));
    if (millis != 0) {
        std::string fraction = std::to_string(millis);
        // The fraction is padded to three digits, so 5 ms gives ".005" and not ".5".
        text += "." + std::string(3 - fraction.size(), '0') + fraction;
    }
    return text + "+00:00";
}

OrderedJson progress_rows(const std::vector<SessionRecord>& sessions, std::uint64_t total_focus_ms,
                          const std::string& dino_name, std::uint64_t now_ms, const std::string& user_id)
{
    // Each session becomes an object whose keys are written in alphabetical order; the data and
    // row objects follow the same order.
    OrderedJson list = OrderedJson::array();
    for (const auto& s : sessions)
        list.push_back({{"blocks", s.blocks},
                        {"completed", s.completed},
                        {"end_ms", s.end_ms},
                        {"focus_ms", s.focus_ms},
                        {"kind", s.kind},
                        {"start_ms", s.start_ms}});
    OrderedJson data = {{"dino_name", dino_name}, {"sessions", std::move(list)}, {"total_focus_ms", total_focus_ms}};
    OrderedJson row = {{"data", std::move(data)}, {"updated_at", rfc3339_utc(now_ms)}, {"user_id", user_id}};
    // The body is an array holding the single row for this user, with now_ms written as
    // updated_at.
    return OrderedJson::array({std::move(row)});
}

std::expected<void, std::string> sync_progress(AccountContext& account, Core& core)
{
    // Any missing piece (no config, no refreshed token, or an empty access token or user id) ends
    // the sync with the same no-account error.
    auto config = account.config();
    if (!config)
        return fail(kNoAccount);
    auto refresh = account.refresh(*config);
    if (!refresh || !refresh->token)
        return fail(kNoAccount);
    const TokenResponse& token = *refresh->token;
    if (token.access_token.empty() || token.user_id.empty())
        return fail(kNoAccount);

    auto read = read_progress(*config, token.access_token);
    if (!read)
        return std::unexpected(read.error());
    // The read accepts only status 200, while the upload below accepts any 2xx status.
    if (read->status != 200)
        return fail(vx::fill("progress okunamadı ({})", {std::to_string(read->status)}));
    auto body = answer_json(*read);
    if (!body)
        return fail("ilerleme yanıtı JSON değil");

    std::optional<Cloud> remote;
    // An empty array, a first row that is not an object, or a null or missing data member means no
    // document is held yet. remote then stays empty and the local progress is uploaded as it is.
    if (body->is_array() && !body->empty() && (*body)[0].is_object()) {
        const Json& row = (*body)[0];
        if (auto data = row.find("data"); data != row.end() && !data->is_null()) {
            // A document we can't read is left alone: uploading over it would
            // lose the sessions it holds that this computer lacks.
            auto cloud = cloud_from_value(*data);
            if (!cloud)
                return std::unexpected(cloud.error());
            remote = std::move(*cloud);
        }
    }

    bool changed = false;
    if (remote) {
        {
            // The stats lock is held only for the merge and the save, inside this block, and it is
            // released before the settings are changed.
            auto stats = core.stats.lock();
            if (merge_remote_sessions(*stats, remote->sessions)) {
                stats->save(core.stats_path);
                changed = true;
            }
        }
        // The callback returns whether it changed the settings, and that result is ORed into
        // changed.
        changed |= change_settings_if(core, [&](Settings& s) {
            auto name = name_to_take_over(s.dinoName, remote->dino_name);
            if (!name)
                return false;
            s.dinoName = std::move(*name);
            return true;
        });
    }

    std::vector<SessionRecord> sessions;
    std::uint64_t total = 0;
    std::string dino_name;
    {
        // The sessions and total are copied under the stats lock, and the pet name is read while
        // that lock is still held. The upload therefore works from one copy and holds no lock
        // during the network exchange.
        auto stats = core.stats.lock();
        sessions = stats->sessions;
        total = stats->total_focus_ms;
        dino_name = core.settings.with([](const Settings& s) { return s.dinoName; });
    }

    // Signed out meanwhile: the account is no longer the user's to write to.
    if (!account.is_current(refresh->generation))
        return fail(kNoAccount);
    // The access token from the single refresh is used for both the read and the upload.
    auto upload = upsert_progress(*config, token.access_token,
                                  progress_rows(sessions, total, dino_name, core.now_ms(), token.user_id));
    if (!upload)
        return std::unexpected(upload.error());
    if (upload->status < 200 || upload->status > 299)
        return fail(vx::fill("progress yazılamadı ({})", {std::to_string(upload->status)}));

    // The event is sent only after a successful upload, so a failed upload returns before it even
    // when local data was already saved.
    if (changed && core.services.events)
        core.services.events->emit(event_name::kPetChanged, nullptr);
    return {};
}

void spawn_sync(AccountContext& account, Core& core)
{
    // exchange returns the previous value, so only the caller that turns false into true goes on;
    // any other caller returns at once.
    if (account.sync_busy.exchange(true))
        return;
    // The lambda captures account and core by reference, so both must outlive the thread.
    bool started = start_detached_thread(kSyncStackBytes, [&account, &core] {
        try {
            // A background sync reports through the account status and the
            // events it emits; its result has no caller to go to.
            (void)sync_progress(account, core);
        } catch (...) {
        }
        // The flag is cleared after the sync whether or not it threw, so the next request can
        // start one.
        account.sync_busy.store(false);
    });
    // No thread: nothing runs, and a later request may try again.
    if (!started)
        account.sync_busy.store(false);
}

std::function<void(Core&)> program_spawn_sync()
{
    // Each call of the returned function looks up program_account() again.
    return [](Core& core) { spawn_sync(program_account(), core); };
}

} // namespace vx
