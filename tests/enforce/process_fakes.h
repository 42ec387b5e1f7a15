/*
 * Provides in-memory versions of the process table and process control interfaces.
 * FakeProcessTable serves a list that the test edits directly. FakeProcessControl can be linked to
 * a table, so ending a process removes its entry and the next refresh or lookup sees it gone. Each
 * call is counted or recorded in a public field for the test to check afterwards. Only
 * process_alive, spawn_detached and spawn_count take the control's mutex.
 */
#pragma once
// Doubles of the process services for the watcher's and guardian's tests.

#include <map>
#include <mutex>
#include <set>

#include "platform/process_control.h"
#include "platform/process_table.h"

namespace vx::test {

class FakeProcessTable final : public ProcessTable {
public:
    std::vector<ProcessEntry> processes;
    // Counts refreshes that asked for parent ids; light_refreshes counts those that did not.
    int refreshes = 0;

    int light_refreshes = 0;

    const std::vector<ProcessEntry>& refresh(WithParents parents) override
    {
        // Picks the counter by reference, then increments it.
        ++(parents == WithParents::yes ? refreshes : light_refreshes);
        // A copy is returned, so edits to processes show up only at the next refresh. A light
        // refresh also clears every parent id in the copy.
        current_ = processes;
        if (parents == WithParents::no)
            for (auto& p : current_)
                p.parent.reset();
        return current_;
    }
    // Searches the live list, not the last snapshot, so a removal shows here at once.
    std::optional<ProcessEntry> lookup(std::uint32_t pid) override
    {
        for (const auto& p : processes)
            if (p.pid == pid)
                return p;
        return std::nullopt;
    }
    void remove(std::uint32_t pid)
    {
        std::erase_if(processes, [&](const ProcessEntry& p) { return p.pid == pid; });
    }

private:
    std::vector<ProcessEntry> current_;
};

// Ends processes of a FakeProcessTable; pids in `unkillable` survive.
class FakeProcessControl final : public ProcessControl {
public:
    // With no table, end_process reports every pid not in unkillable as ended.
    explicit FakeProcessControl(FakeProcessTable* table = nullptr) : table_(table) { }

    std::uint32_t pid = 1000;
    std::filesystem::path exe = "/opt/vornelix/vornelix";
    std::set<std::uint32_t> unkillable;
    std::vector<std::uint32_t> end_attempts;
    std::vector<std::pair<std::filesystem::path, std::vector<std::string>>> spawned;
    std::map<std::uint32_t, std::string> alive; // for process_alive without a table
    std::optional<bool> held;                   // lock_held's answer; none: untestable
    bool lock_free = true;                      // try_lock succeeds

    std::uint32_t current_pid() const override { return pid; }
    std::expected<std::filesystem::path, std::string> current_exe() const override { return exe; }
    // Alive only for a non-zero id listed in alive whose image has the same length and matches
    // letter by letter, ignoring ASCII case.
    bool process_alive(std::uint32_t id, std::string_view image) override
    {
        std::lock_guard lock(mutex_);
        auto found = alive.find(id);
        return id != 0 && found != alive.end() && found->second.size() == image.size()
            && std::equal(image.begin(), image.end(), found->second.begin(),
                          [](char a, char b) { return std::tolower(a) == std::tolower(b); });
    }
    // Every attempt is recorded first, even a failing one. An unkillable pid fails, and a pid
    // missing from the linked table is gone. Otherwise the pid is removed from the table and
    // reported ended.
    EndOutcome end_process(std::uint32_t id) override
    {
        end_attempts.push_back(id);
        if (unkillable.contains(id))
            return EndOutcome::failed;
        if (table_ && !table_->lookup(id))
            return EndOutcome::gone;
        if (table_)
            table_->remove(id);
        return EndOutcome::ended;
    }
    // Records the program and arguments and reports success without starting anything.
    std::expected<void, std::string> spawn_detached(const std::filesystem::path& program,
                                                    const std::vector<std::string>& args) override
    {
        std::lock_guard lock(mutex_);
        spawned.emplace_back(program, args);
        return {};
    }
    std::unique_ptr<FileLock> try_lock(const std::filesystem::path&) override
    {
        // A non-null lock means the lock was taken; lock_free chooses which answer is given.
        return lock_free ? std::make_unique<FileLock>() : nullptr;
    }
    std::optional<bool> lock_held(const std::filesystem::path&) override { return held; }

    std::size_t spawn_count()
    {
        std::lock_guard lock(mutex_);
        return spawned.size();
    }

private:
    FakeProcessTable* table_;
    // Guards alive and spawned against callers on other threads.
    std::mutex mutex_;
};

} // namespace vx::test
