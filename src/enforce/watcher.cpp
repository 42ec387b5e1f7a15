/*
 * Runs one enforcement round per call. Under the shared watch-state lock it reads focus, rules and
 * phase start, then scans the process table and matches image names and paths against the rules.
 * It then either opens a 30-second grace or ends each match together with its descendants. The
 * Watcher carries two things across rounds: whether the last round saw focus, and a per-pid
 * backoff for processes that failed to end. Rounds must therefore run in sequence on one Watcher.
 * The program's own ancestor chain and its guardian are excluded before anything is ended.
 */
#include "enforce/watcher.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "core/core.h"
#include "core/guardian_launch.h"
#include "core/stats.h"
#include "platform/event_names.h"
#include "platform/event_sink.h"
#include "platform/file_io.h"
#include "platform/process_control.h"
#include "util/clock.h"
#include "util/lang.h"
#include "util/unicode.h"

namespace vx {

namespace {

std::string image_text(std::string_view image_name)
{
    // Image names that are not valid UTF-8 are sanitized, so rule comparison sees valid text.
    return is_valid_utf8(image_name) ? std::string(image_name) : sanitize_utf8(image_name);
}

void emit(Core& core, std::string_view event, const OrderedJson& payload)
{
    if (core.services.events)
        core.services.events->emit(event, payload);
}

constexpr std::uint64_t kMaxBackoffMs = 60'000;

} // namespace

bool rule_matches(const WatchRule& rule, std::string_view image_name, const std::optional<std::string>& path)
{
    // The cheap length test runs first, so ascii_iequals only compares names of equal length.
    if (rule.exe.size() != image_name.size() || !ascii_iequals(rule.exe, image_name))
        return false;
    if (!rule.pathContains)
        return true;
    if (!path)
        return false;
    // The path is sanitized before lower-casing because process paths may hold invalid UTF-8; the
    // needle is lower-cased too, so the test ignores case.
    return to_lower(sanitize_utf8(*path)).find(to_lower(*rule.pathContains)) != std::string::npos;
}

std::vector<std::uint32_t> find_descendants(const std::vector<ProcessEntry>& processes,
                                            const std::unordered_set<std::uint32_t>& matched)
{
    std::unordered_map<std::uint32_t, const ProcessEntry*> by_pid;
    by_pid.reserve(processes.size());
    for (const auto& p : processes)
        by_pid.emplace(p.pid, &p);
    // A parent id outlives its process and may be given to a later one; a
    // process started after the child is not its parent.
    auto parent_of = [&](const ProcessEntry& child) -> const ProcessEntry* {
        if (!child.parent)
            return nullptr;
        auto found = by_pid.find(*child.parent);
        if (found == by_pid.end())
            return nullptr;
        const ProcessEntry* parent = found->second;
        if (child.created && parent->created && *parent->created > *child.created)
            return nullptr;
        return parent;
    };
    std::vector<std::uint32_t> descendants;
    for (const auto& p : processes) {
        const ProcessEntry* child = &p;
        // A process is listed once at most, and only for a matched ancestor, never for matching
        // itself. The walk stops at a missing or rejected parent, or after kMaxAncestors steps,
        // which also ends any parent loop.
        for (int level = 1; level <= kMaxAncestors; ++level) {
            const ProcessEntry* ancestor = parent_of(*child);
            if (!ancestor)
                break;
            if (matched.contains(ancestor->pid)) {
                descendants.push_back(p.pid);
                break;
            }
            child = ancestor;
        }
    }
    return descendants;
}

std::uint64_t minutes_left(std::uint64_t ends_at_ms, std::uint64_t now_ms)
{
    // Clamped at zero, so a passed end still reports one minute. With 60,000 ms minutes, an end at
    // 150,000 and now at 30,000 leave 120,000, giving 2 + 1 = 3.
    std::uint64_t left = ends_at_ms > now_ms ? ends_at_ms - now_ms : 0;
    return left / kMinuteMs + 1;
}

Watcher::Watcher(Core& core, std::shared_ptr<Guarded<WatchState>> watch, ProcessTable& table, ProcessControl& control)
    : core_(core)
    , watch_(std::move(watch))
    , table_(table)
    , control_(control)
{
}

void Watcher::round()
{
    std::vector<WatchRule> rules;
    std::uint64_t phase_started = 0;
    {
        // The lock is held only to read and reset state; rules and phase start are copied so
        // scanning and ending run unlocked.
        auto w = watch_->lock();
        if (!w->focus) {
            // Leaving focus clears a pending grace, emitting a change event only if one was set.
            if (w->untilMs != 0) {
                w->untilMs = 0;
                w->names.clear();
                emit(core_, event_name::kSessionChanged, nullptr);
            }
            previous_focus_ = false;
            return;
        }
        // A focused phase with no rules still counts as seen, so rules added later cannot open a
        // grace for this phase.
        if (w->rules.empty()) {
            previous_focus_ = true;
            return;
        }
        rules = w->rules;
        phase_started = w->phaseStartedMs;
    }

    // Most rounds find nothing: a scan without parents decides that; only
    // a round with matches reads the whole table with its parents.
    const std::vector<ProcessEntry>* table = &table_.refresh(WithParents::no);
    // Empty on the first pass, so protected processes may match there; that only triggers the
    // second pass, which excludes them.
    std::unordered_set<std::uint32_t> protected_set;
    auto matches = find_matches(*table, rules, protected_set);
    if (!matches.empty()) {
        table = &table_.refresh(WithParents::yes);
        protected_set = protected_ids(*table);
        matches = find_matches(*table, rules, protected_set);
    }
    const auto& processes = *table;
    prune_backoff(processes);

    std::uint64_t now = core_.now_ms();
    std::uint64_t since_phase = now > phase_started ? now - phase_started : 0;
    // Grace opens only on the first focused round of a phase, with matches, within 10 s of its
    // start. A phase started at 1,000 and first seen at 8,000 gives 7,000 < 10,000, so grace;
    // every later round enforces.
    if (!previous_focus_ && !matches.empty() && since_phase < kGraceWindowMs)
        start_grace(matches, now);
    else
        enforce(matches, processes, protected_set, now);
    previous_focus_ = true;
}

std::unordered_set<std::uint32_t> Watcher::protected_ids(const std::vector<ProcessEntry>& processes)
{
    // The program, whatever started it, and its guardian are never ended,
    // whatever a rule says.
    std::unordered_set<std::uint32_t> ids;
    std::unordered_map<std::uint32_t, std::uint32_t> parent_of;
    for (const auto& p : processes) {
        if (p.parent)
            parent_of.emplace(p.pid, *p.parent);
        if (ascii_iequals(p.image_name, kGuardianImageName))
            ids.insert(p.pid);
    }
    std::uint32_t pid = control_.current_pid();
    // The walk stops at pid 0, at an unknown parent, or at a pid already in the set, which also
    // ends a parent loop.
    while (pid != 0 && ids.insert(pid).second) {
        auto up = parent_of.find(pid);
        pid = up == parent_of.end() ? 0 : up->second;
    }
    // The guardian pid file adds the guardian even if its image name differs; a missing file or
    // unparsable text adds nothing.
    if (auto text = read_whole_file(guardian_pid_path(core_.data_dir)))
        if (auto guardian = parse_guardian_pid(*text))
            ids.insert(*guardian);
    return ids;
}

std::vector<Watcher::Match> Watcher::find_matches(const std::vector<ProcessEntry>& processes,
                                                  const std::vector<WatchRule>& rules,
                                                  const std::unordered_set<std::uint32_t>& protected_set)
{
    std::vector<Match> matches;
    for (const auto& p : processes) {
        if (p.image_name.empty() || protected_set.contains(p.pid))
            continue;
        std::string image = image_text(p.image_name);
        // The first matching rule in rule order wins, so each process yields one match at most.
        for (const auto& rule : rules) {
            if (rule_matches(rule, image, p.path)) {
                matches.push_back({p.pid, rule});
                break;
            }
        }
    }
    return matches;
}

void Watcher::start_grace(const std::vector<Match>& matches, std::uint64_t now)
{
    std::vector<std::string> names;
    for (const auto& m : matches)
        names.push_back(m.rule.name);
    // Sorted and deduplicated so each name appears once: names B, A, A join to "A, B".
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string joined;
    for (const auto& n : names)
        joined += (joined.empty() ? "" : ", ") + n;

    watch_->with([&](WatchState& w) {
        w.untilMs = now + kGraceMs;
        w.names = std::move(names);
    });
    notify(core_, std::string(localize("Engelli program açık: kaydet", "Blocked program is open: save your work")),
           fill(localize("{} 30 sn içinde kapatılacak.", "{} will be closed in 30 seconds."), {joined}));
    emit(core_, event_name::kSessionChanged, nullptr);
}

void Watcher::enforce(const std::vector<Match>& matches, const std::vector<ProcessEntry>& processes,
                      const std::unordered_set<std::uint32_t>& protected_set, std::uint64_t now)
{
    {
        auto w = watch_->lock();
        // While a grace runs nothing is ended; once it has run out it is cleared, with one change
        // event.
        if (now < w->untilMs)
            return;
        if (w->untilMs != 0) {
            w->untilMs = 0;
            w->names.clear();
            emit(core_, event_name::kSessionChanged, nullptr);
        }
    }
    if (matches.empty())
        return;

    // Every matched or descendant pid comes from this same table, so the at() lookups below find
    // an entry.
    std::unordered_map<std::uint32_t, const ProcessEntry*> by_pid;
    for (const auto& p : processes)
        by_pid.emplace(p.pid, &p);
    std::unordered_set<std::uint32_t> matched;
    for (const auto& m : matches)
        matched.insert(m.pid);

    std::unordered_set<std::uint32_t> ended;
    // Descendants are ended before the matched processes, and protected ones are skipped even
    // under a matched ancestor.
    for (std::uint32_t pid : find_descendants(processes, matched)) {
        if (protected_set.contains(pid))
            continue;
        if (end(pid, by_pid.at(pid)->image_name, now))
            ended.insert(pid);
    }

    std::unordered_set<std::string> reported;
    for (const auto& m : matches) {
        bool was_ended = ended.contains(m.pid) || end(m.pid, by_pid.at(m.pid)->image_name, now);
        if (!was_ended)
            continue;
        ended.insert(m.pid);
        // One block record, event and notice per rule per round, however many processes it
        // matched.
        if (!reported.insert(m.rule.id).second)
            continue;
        OrderedJson payload = OrderedJson::object();
        payload["rule_id"] = m.rule.id;
        payload["name"] = m.rule.name;
        payload["kind"] = "app";
        record_block(core_, "app", m.rule.name);
        emit(core_, event_name::kBlocked, payload);
        std::uint64_t ends_at = core_.session.with([](const SessionInfo& s) { return s.endsAtMs; });
        std::string minutes = std::to_string(minutes_left(ends_at, core_.now_ms()));
        notify(core_, fill(localize("{} engellendi", "{} blocked"), {m.rule.name}),
               fill(localize("Quor oturumunun bitmesine {} dk var.", "{} min left in the focus session."), {minutes}));
    }
}

bool Watcher::end(std::uint32_t pid, const std::string& image_name, std::uint64_t now)
{
    // A pid still inside its backoff is not tried and counts as not ended.
    auto held = backoff_.find(pid);
    if (held != backoff_.end() && now < held->second.retry_at_ms)
        return false;
    switch (control_.end_process(pid)) {
    case EndOutcome::ended:
        backoff_.erase(pid);
        return true;
    case EndOutcome::gone:
        backoff_.erase(pid);
        return false;
    case EndOutcome::failed: {
        Backoff& b = backoff_[pid];
        b.image_name = image_name;
        // Failures cap at 16, which keeps the shift small. Waits run 2,000, 4,000, 8,000, 16,000
        // and 32,000 ms, then 60,000 from the sixth failure on.
        b.failures = std::min(b.failures + 1, 16);
        b.retry_at_ms = now + std::min<std::uint64_t>(1000ull << b.failures, kMaxBackoffMs);
        return false;
    }
    }
    return false;
}

void Watcher::prune_backoff(const std::vector<ProcessEntry>& processes)
{
    if (backoff_.empty())
        return;
    std::unordered_map<std::uint32_t, const std::string*> images;
    for (const auto& p : processes)
        images.emplace(p.pid, &p.image_name);
    // An entry goes when its pid has vanished or now has another image name, so a reused pid
    // starts without the old wait.
    std::erase_if(backoff_, [&](const auto& item) {
        auto found = images.find(item.first);
        return found == images.end() || *found->second != item.second.image_name;
    });
}

void run_watcher(Core& core, std::shared_ptr<Guarded<WatchState>> watch)
{
    auto table = make_process_table();
    Watcher watcher(core, std::move(watch), *table, *core.services.processes);
    for (;;) {
        // Sleeps before each round, so the first round runs one second after start.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        watcher.round();
    }
}

void watcher_thread_main(Core& core, std::shared_ptr<Guarded<WatchState>> watch)
{
    run_watcher(core, std::move(watch));
}

} // namespace vx
