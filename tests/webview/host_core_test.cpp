// The host every toolkit shares, over a backend that only records: whose
// page hears a reply, and which addresses are the program's pages. Built
// for both systems.
#include "webview/host.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "webview/main_thread.h"
#include "webview/page_calls.h"

namespace vx {
namespace {

// Draws nothing: each evaluate records "label script", so a test can see which window's page would
// have run which reply. The constructor calls mark_main_thread on the constructing thread.
class RecordingBackend final : public HostBackend {
public:
    explicit RecordingBackend(std::vector<std::string>& scripts) : scripts_(scripts) { mark_main_thread(); }

    // The origin that is_own_page, page_address and page_path are measured against in the second
    // test.
    std::string_view page_origin() const override { return "app://page"; }
    // Never fails; the window is just the config.
    std::expected<std::unique_ptr<HostWindow>, std::string> make_window(const WindowConfig& config) override
    {
        return std::make_unique<HostWindow>(config);
    }
    void open(HostWindow&) override { }
    void run_loop() override { }
    void quit_loop() override { }
    void evaluate(HostWindow& window, const std::string& script) override
    {
        scripts_.push_back(window.label() + " " + script);
    }
    void show(HostWindow&) override { }
    void hide(HostWindow&) override { }
    void close(HostWindow&) override { }
    void move(HostWindow&, int, int) override { }
    bool is_visible(const HostWindow&) const override { return false; }
    bool is_minimized(const HostWindow&) const override { return false; }
    bool is_focused(const HostWindow&) const override { return false; }
    std::optional<Monitor> primary_monitor() const override { return std::nullopt; }
    std::optional<Icon> default_icon() override { return std::nullopt; }
    void discard(HostWindow&) override { }

private:
    // Owned by Host, whose vector is declared before app, so it is built before the backend and
    // outlives it.
    std::vector<std::string>& scripts_;
};

// The factory hands over the core, so tests drive App::Impl directly. The tests dereference core
// right after building Host, so they rely on the factory having run by then.
struct Host {
    std::vector<std::string> scripts;
    App::Impl* core = nullptr;
    App app{AppContext{}, [this](App::Impl& made) {
                core = &made;
                return std::make_unique<RecordingBackend>(scripts);
            }};
};

WindowConfig labelled(std::string label)
{
    WindowConfig config;
    config.label = std::move(label);
    return config;
}

// The line expected when call id is settled with its own id as value on the window "main".
std::string settled(std::string label, std::int64_t id)
{
    return label + " " + settle_script(id, OrderedJson(id));
}

// A new page begins when its navigation commits: the old page, still shown
// until then, hears the replies to its calls; from then on they are dropped,
// as they are for a later window under the same label.
TEST(HostCore, AReplyReachesOnlyThePageThatAskedUntilTheNextOneCommits)
{
    Host host;
    App::Impl& core = *host.core;
    ASSERT_TRUE(core.create(labelled("main")));
    HostWindow& main = *core.find("main");
    const std::uint64_t first = main.serial;

    // Before any commit, the window's first serial is current, so reply 1 is delivered.
    core.settle("main", first, 1, OrderedJson(1));
    // After the commit, main.serial differs from first: reply 2, tagged first, is dropped, and
    // reply 3, tagged with the new serial, is delivered.
    core.page_committed(main);
    core.settle("main", first, 2, OrderedJson(2));
    core.settle("main", main.serial, 3, OrderedJson(3));

    const std::uint64_t second = main.serial;
    // A new window under the same label does not take the old serial second, so reply 4 is dropped
    // and only 5 gets through.
    core.window_gone(main);
    ASSERT_TRUE(core.create(labelled("main")));
    core.settle("main", second, 4, OrderedJson(4));
    core.settle("main", core.find("main")->serial, 5, OrderedJson(5));
    // A label already in use cannot be created again.
    EXPECT_FALSE(core.create(labelled("main")));

    EXPECT_EQ(host.scripts, (std::vector<std::string>{settled("main", 1), settled("main", 3), settled("main", 5)}));
}

TEST(HostCore, OwnPagesAreTheOriginFollowedByAPath)
{
    Host host;
    const App::Impl& core = *host.core;
    for (const char* own : {"app://page/", "app://page/index.html", "app://page/a/b.js?v=1#top"})
        EXPECT_TRUE(core.is_own_page(own)) << own;
    for (const char* other : {"", "app://page", "app://pages/index.html", "app://page.example/index.html",
                              "https://page/index.html", "about:blank"})
        EXPECT_FALSE(core.is_own_page(other)) << other;
    EXPECT_EQ(core.page_address("index.html"), "app://page/index.html");
    EXPECT_EQ(core.page_path("app://page/a/b.js?v=1#top"), "/a/b.js");
    EXPECT_EQ(core.page_path("app://page/#x"), "/");
}

} // namespace
} // namespace vx
