#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "shell/companion_sync.h"

namespace vx {
namespace {

// Holds each sync's thread and its post until the test lets them run, in
// whatever order it chooses.
struct HeldSyncs {
    std::vector<std::function<void()>> threads;
    std::vector<MainTask> posts;
    std::vector<std::optional<bool>> applied;

    CompanionSyncs syncs{{
        .start_thread = [this](std::function<void()> body) { threads.push_back(std::move(body)); },
        .post_to_main = [this](MainTask task) { posts.push_back(std::move(task)); },
        .read_settings = [] { return CompanionSettings{true, true, "background"}; },
        .sync_windows = [this](const CompanionSettings&, std::optional<bool> focused) { applied.push_back(focused); },
    }};
};

// Two quick focus changes of the main window: gained, then lost. Their
// threads and posts may come back in any order; the companion must end up
// following the last change, never the first one's stale value.
TEST(CompanionSync, OnlyTheNewestFocusChangeActsWhateverOrderThePostsArriveIn)
{
    struct Case {
        const char* what;
        bool threads_reversed;
        bool posts_reversed;
    };
    const Case cases[] = {
        {"in order", false, false},
        {"posts reversed", false, true},
        {"threads reversed", true, false},
        {"both reversed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeldSyncs held;
        held.syncs.request(true);
        held.syncs.request(false);
        ASSERT_EQ(held.threads.size(), 2u);
        if (c.threads_reversed)
            std::swap(held.threads[0], held.threads[1]);
        for (auto& thread : held.threads)
            thread();
        ASSERT_EQ(held.posts.size(), 2u);
        if (c.posts_reversed)
            std::swap(held.posts[0], held.posts[1]);
        for (auto& post : held.posts)
            post();
        EXPECT_EQ(held.applied, (std::vector<std::optional<bool>>{false}));
    }
}

// A sync whose post arrives before the next request is made acts: each
// change is followed in turn, and a request without a focus value (a
// settings change) counts like any other.
TEST(CompanionSync, ASyncThatArrivesBeforeTheNextRequestActs)
{
    HeldSyncs held;
    for (std::optional<bool> focus : {std::optional<bool>(true), std::optional<bool>(false), std::optional<bool>()}) {
        held.syncs.request(focus);
        held.threads.back()();
        held.posts.back()();
    }
    EXPECT_EQ(held.applied, (std::vector<std::optional<bool>>{true, false, std::nullopt}));
}

} // namespace
} // namespace vx
