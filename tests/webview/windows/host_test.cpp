// The Windows host against the stand-in runtime, under wine with a display:
// the page served from the table on our origin, the command bridge, events
// to every window, and the navigation rules.

#include <windows.h>

#include <zlib.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "standin_runtime.h"
#include "webview/app.h"
#include "webview/assets.h"
#include "webview/main_thread.h"
#include "webview/page_theme.h"
#include "webview/windows/webview2_runtime.h"

namespace fs = std::filesystem;
using vx::App;
using vx::AppContext;
using vx::standin::Response;

namespace {

// Origin the host serves its page from; page_uri appends a path to it, so page_uri(L"/page.html")
// gives this origin followed by "/page.html". Tests use hosts that only begin with it, such as
// ".localhost.example" or ".localhost.evil.example", as foreign.
constexpr std::wstring_view kOrigin = L"https://vornelix.localhost";

// The stand-in as the host loads it: the runtime registered for the
// tests' wine prefix.
struct Standin {
    // Each field is a function resolved by name from the runtime library loaded in standin();
    // together they let a test read the views the host made and raise the runtime's events on
    // them.
    VxStandinState state;
    // Sets the result the next environment creation gives; E_FAIL makes App::run end early, and
    // S_OK puts it back for later tests.
    VxStandinFailEnvironment fail_environment;
    VxStandinPostMessage post_message;
    // Fills a Response for a URL as the host's request filter answers it, including whether the
    // host intercepted it at all.
    VxStandinRequest request;
    VxStandinNavigateFromPage navigate_from_page;
    VxStandinOpenWindow open_window;
    // Makes the view's renderer fail; the host is expected to navigate to its page again, adding
    // one navigation.
    VxStandinFailRenderer fail_renderer;
    // Start and finish split a navigation so a test can act while the next page is begun but not
    // yet committed.
    VxStandinStartNavigation start_navigation;
    VxStandinFinishNavigation finish_navigation;

    // Uses at(), so an index past the views made so far throws instead of reading out of range.
    const vx::standin::View& view(std::size_t index) const { return state()->views.at(index); }
};

// Keyed by process id, so separate test processes never share a user data folder; the host's
// folder is expected at this path plus the identifier.
fs::path local_folder()
{
    return fs::temp_directory_path() / ("vx-host-" + std::to_string(GetCurrentProcessId())) / "local";
}

Standin& standin()
{
    // Runs once on the first call, so the environment is set and the library loaded once per
    // process; every test then shares one module and one growing list of views.
    static Standin loaded = [] {
        const fs::path local = local_folder();
        fs::create_directories(local);
        // Cleared so no browser folder comes from the environment; the first test expects the
        // runtime found to be of the installed kind.
        SetEnvironmentVariableW(L"WEBVIEW2_BROWSER_EXECUTABLE_FOLDER", nullptr);
        // Set before any App exists, so the user data folder the host derives lands under
        // local_folder().
        SetEnvironmentVariableW(L"LOCALAPPDATA", local.c_str());
        // VX_REGISTERED_RUNTIME is the folder of the registered runtime; the client library is
        // found there by kClientLibrary.
        const fs::path library = fs::absolute(VX_REGISTERED_RUNTIME) / vx::wv2::kClientLibrary;
        HMODULE module = LoadLibraryW(library.c_str());
        // The arguments follow the field order of Standin, so each symbol name must sit where its
        // field does.
        return Standin{vx::standin::symbol<VxStandinState>(module, "vx_standin_state"),
                       vx::standin::symbol<VxStandinFailEnvironment>(module, "vx_standin_fail_environment"),
                       vx::standin::symbol<VxStandinPostMessage>(module, "vx_standin_post_message"),
                       vx::standin::symbol<VxStandinRequest>(module, "vx_standin_request"),
                       vx::standin::symbol<VxStandinNavigateFromPage>(module, "vx_standin_navigate_from_page"),
                       vx::standin::symbol<VxStandinOpenWindow>(module, "vx_standin_open_window"),
                       vx::standin::symbol<VxStandinFailRenderer>(module, "vx_standin_fail_renderer"),
                       vx::standin::symbol<VxStandinStartNavigation>(module, "vx_standin_start_navigation"),
                       vx::standin::symbol<VxStandinFinishNavigation>(module, "vx_standin_finish_navigation")};
    }();
    return loaded;
}

// A page of two files and no "/index.html", stored as the Windows build
// stores its page.
struct TestPage {
    // keys and bodies are parallel: bodies[i] is the content served for keys[i].
    std::vector<std::string> keys{"/page.html", "/app.js"};
    std::vector<std::string> bodies{"<!doctype html><title>page</title>", "console.log('app')"};
    std::vector<std::string> stored;
    std::vector<vx::Displacement> displacements;
    std::vector<vx::AssetEntry> entries;
    vx::AssetTable table;

    TestPage()
    {
        // compressBound gives the worst case, compress2 then shrinks size to the bytes written.
        // For "console.log('app')" (18 bytes) the bound is 18 + 0 + 0 + 0 + 13 = 31, and the
        // string is cut to whatever level 9 produced.
        for (const std::string& body : bodies) {
            uLongf size = compressBound(static_cast<uLong>(body.size()));
            std::string out(size, '\0');
            compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(body.data()),
                      static_cast<uLong>(body.size()), 9);
            out.resize(size);
            stored.push_back(out);
        }
        // The hash is built over views of keys, which lives as long as the page.
        std::vector<std::string_view> views(keys.begin(), keys.end());
        // value() throws if no perfect hash was found, failing the test at its first use of the
        // page.
        auto hash = vx::build_perfect_hash(views).value();
        displacements = hash.displacements;
        // Entries are made only after every body is stored, because growing stored could move the
        // strings the spans point into; they follow hash.order, the order the table expects its
        // entries in.
        for (std::uint32_t index : hash.order)
            entries.push_back(
                {keys[index],
                 std::span(reinterpret_cast<const unsigned char*>(stored[index].data()), stored[index].size())});
        table = {hash.hash_key, displacements, entries, ""};
    }
};

const TestPage& test_page()
{
    // One instance per process, so the table address handed to every context stays valid for every
    // App.
    static const TestPage page;
    return page;
}

// The url is relative; shown() later expects it resolved to kOrigin plus "/page.html". The minimum
// size is what the size test checks.
vx::WindowConfig window(std::string label)
{
    vx::WindowConfig config;
    config.label = std::move(label);
    config.url = "page.html";
    config.title = "Vornelix";
    config.width = 640;
    config.height = 480;
    config.min_width = 320;
    config.min_height = 240;
    return config;
}

// The identifier names the subfolder of the user data folder; assets points at the one static
// table.
AppContext context(std::vector<vx::WindowConfig> windows)
{
    AppContext context;
    context.product_name = "Vornelix";
    context.identifier = "com.sarn.quintarello.test";
    context.windows = std::move(windows);
    context.assets = &test_page().table;
    return context;
}

// Steps run one after the other on the main loop, each once its condition
// holds; then the application exits with 0. A step that never gets its
// condition fails the test and ends the run.
struct Step {
    // Polled from the main loop until it returns true.
    std::function<bool()> ready;
    // Run once, right after ready first returns true.
    std::function<void()> act;
};

struct Steps {
    std::vector<Step> list;
    // Set by run() after app.run() returns, since run_steps tasks may still be queued.
    bool ended = false; // the run is over: tasks still queued do nothing
};

// Each poll is its own task posted to the main loop, so the loop keeps dispatching the web view's
// events between polls. A step not ready sleeps 2 ms and posts itself again with the same
// deadline; a ready step acts and the next gets a fresh 20 second deadline. After the last step
// the app exits with 0, and a missed deadline exits with 99. app is captured by reference, which
// ended keeps from being used once run() is over.
void run_steps(App& app, std::shared_ptr<Steps> steps, std::size_t next, std::chrono::steady_clock::time_point deadline)
{
    vx::post_to_main([&app, steps, next, deadline] {
        if (steps->ended)
            return;
        // Reached only after every step acted, including an empty list, which exits at once.
        if (next == steps->list.size()) {
            app.exit(0);
            return;
        }
        Step& step = steps->list[next];
        if (step.ready()) {
            step.act();
            // The deadline restarts per step, so a slow step never takes time from the next.
            run_steps(app, steps, next + 1, std::chrono::steady_clock::now() + std::chrono::seconds(20));
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            // The index tells which step stalled; 99 marks the run as timed out apart from any
            // test's own code.
            ADD_FAILURE() << "step " << next << " never became ready";
            app.exit(99);
            return;
        }
        Sleep(2);
        run_steps(app, steps, next, deadline);
    });
}

int run(App& app, std::vector<Step> steps)
{
    auto shared = std::make_shared<Steps>(std::move(steps));
    // Steps start only from setup, once the app has made its windows and is running.
    app.set_setup([shared](App& running) -> std::expected<void, std::string> {
        run_steps(running, shared, 0, std::chrono::steady_clock::now() + std::chrono::seconds(20));
        return {};
    });
    int code = app.run();
    // The shared pointer keeps Steps alive for tasks still queued; ended makes them return at
    // once.
    shared->ended = true;
    return code;
}

std::wstring page_uri(std::wstring_view path)
{
    return std::wstring(kOrigin) + std::wstring(path);
}

// False while fewer views exist, rather than throwing as view() would; a view counts as shown once
// its source is the page's full URI.
bool shown(std::size_t index)
{
    const auto* state = standin().state();
    return state->views.size() > index && state->views[index].source == page_uri(L"/page.html");
}

// Compares whole scripts, so a reply counts only if its id, outcome and value all match.
bool ran(std::size_t index, std::wstring_view script)
{
    for (const std::wstring& done : standin().view(index).scripts) {
        if (done == script)
            return true;
    }
    return false;
}

TEST(Host, ServesThePageFromTheTableOnItsOwnOrigin)
{
    Standin& s = standin();
    // Views from earlier tests stay in the shared state, so this App's first view is at the count
    // taken before it is made.
    const std::size_t main = s.state()->views.size();
    App app(context({window("main")}));
    int code = run(app,
                   {{[&] { return shown(main); },
                     [&] {
                         const auto& view = s.view(main);
                         // Exactly one navigation, to the config's relative url resolved on
                         // kOrigin.
                         EXPECT_EQ(view.navigations, std::vector<std::wstring>{page_uri(L"/page.html")});
                         // One filter with a wildcard path covers every request to the origin.
                         EXPECT_EQ(view.filters, std::vector<std::wstring>{page_uri(L"/*")});
                         ASSERT_FALSE(view.added_scripts.empty());
                         // The first script added carries the page's bridge, which goes through
                         // chrome.webview.
                         EXPECT_NE(view.added_scripts[0].find(L"chrome.webview"), std::wstring::npos);
                         EXPECT_FALSE(view.settings.dev_tools);
                         EXPECT_FALSE(view.settings.zoom_control);
                         EXPECT_FALSE(view.settings.host_objects);
                         EXPECT_TRUE(view.settings.web_messages);
                         EXPECT_TRUE(view.visible);
                         EXPECT_GT(view.bounds.right, 0);

                         Response script;
                         // The query string is dropped before the lookup, so "/app.js?v=1" is
                         // answered from "/app.js", decompressed.
                         s.request(main, page_uri(L"/app.js?v=1").c_str(), &script);
                         EXPECT_TRUE(script.intercepted);
                         EXPECT_EQ(script.status, 200);
                         EXPECT_EQ(script.body, "console.log('app')");
                         // The content type comes from the file's extension.
                         EXPECT_EQ(script.headers, L"Content-Type: text/javascript");
                         // The table's lookup rules: ".html" added.
                         Response document;
                         s.request(main, page_uri(L"/page").c_str(), &document);
                         EXPECT_EQ(document.status, 200);
                         EXPECT_EQ(document.body, test_page().bodies[0]);
                         Response unknown;
                         // A path not in the table is still intercepted and answered with 404 and
                         // no body, never left to the network.
                         s.request(main, page_uri(L"/missing.js").c_str(), &unknown);
                         EXPECT_TRUE(unknown.intercepted);
                         EXPECT_EQ(unknown.status, 404);
                         EXPECT_TRUE(unknown.body.empty());
                         Response elsewhere;
                         // Only the exact host is intercepted, not one that merely begins with it.
                         s.request(main, L"https://vornelix.localhost.example/app.js", &elsewhere);
                         EXPECT_FALSE(elsewhere.intercepted);
                     }}});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(s.state()->user_data_folder, (local_folder() / "com.sarn.quintarello.test").wstring());
    EXPECT_EQ(s.state()->kind, static_cast<int>(vx::wv2::RuntimeKind::installed));
}

TEST(Host, AnswersThePageCommandsOnlyFromItsOwnOrigin)
{
    Standin& s = standin();
    const std::size_t main = s.state()->views.size();
    App app(context({window("main")}));
    std::vector<std::string> calls;
    std::atomic<bool> on_pool_thread{false};
    const DWORD main_thread = GetCurrentThreadId();
    // The second function picks which commands run off the main thread: only "slow" here, and the
    // test checks it ran on another thread.
    app.set_command_handler(
        [&](std::string_view label, std::string_view name, const vx::Json& args) -> vx::CommandResult {
            calls.push_back(std::string(label) + " " + std::string(name) + " " + args.dump());
            if (name == "fail")
                return std::unexpected(std::string("nope"));
            if (name == "slow") {
                on_pool_thread = GetCurrentThreadId() != main_thread;
                return vx::OrderedJson{{"slow", true}};
            }
            return vx::OrderedJson{{"ok", true}};
        },
        [](std::string_view name) { return name == "slow"; });
    const std::wstring own = page_uri(L"/page.html");
    // The exact script the host runs to answer an id; value is the result as a JSON string
    // literal, so {"ok":true} arrives as "{\"ok\":true}".
    auto settled = [&](int id, bool ok, std::wstring_view value) {
        return std::wstring(L"window.__VX__&&window.__VX__.settle(") + std::to_wstring(id) + L","
            + (ok ? L"true" : L"false") + L"," + std::wstring(value) + L")";
    };
    int code = run(
        app,
        {{[&] { return shown(main); },
          [&] {
              s.post_message(main, own.c_str(), LR"({"id":1,"cmd":"get_state","args":{}})");
              s.post_message(main, own.c_str(), LR"({"id":2,"cmd":"fail"})");
              s.post_message(main, own.c_str(), LR"({"id":3,"cmd":"slow","args":{"n":1}})");
              // Built-in commands are answered by the host without reaching the handler; calls
              // later holds only the three others.
              s.post_message(main, own.c_str(), LR"({"id":4,"cmd":"plugin:app|version"})");
              // Refused by the command list before the handler, with the message checked below.
              s.post_message(main, own.c_str(), LR"({"id":5,"cmd":"plugin:window|set_size"})");
              // The updater answers from its worker: nothing was downloaded here.
              s.post_message(main, own.c_str(), LR"({"id":9,"cmd":"plugin:updater|install"})");
              // Other documents get no answer and reach no command.
              s.post_message(main, L"https://evil.example/", LR"({"id":6,"cmd":"get_state"})");
              s.post_message(main, L"https://vornelix.localhost.evil.example/page.html",
                             LR"({"id":7,"cmd":"get_state"})");
              // The bare origin with no path gets no answer either.
              s.post_message(main, L"https://vornelix.localhost", LR"({"id":8,"cmd":"get_state"})");
          }},
         {[&] {
              // Waits on the two answers made off the main thread, the pool's and the updater
              // worker's; the ones made on the main thread are checked once these arrive.
              return ran(main, settled(3, true, LR"("{\"slow\":true}")"))
                  && ran(main, settled(9, false, LR"("\"no verified update has been downloaded\"")"));
          },
          [&] {
              EXPECT_TRUE(ran(main, settled(1, true, LR"("{\"ok\":true}")")));
              EXPECT_TRUE(ran(main, settled(2, false, LR"("\"nope\"")")));
              EXPECT_TRUE(ran(main, settled(4, true, LR"("\"0.3.1\"")")));
              EXPECT_TRUE(ran(main, settled(5, false, LR"("\"Command plugin:window|set_size not allowed by ACL\"")")));
              for (const std::wstring& script : s.view(main).scripts)
                  EXPECT_EQ(script.find(L"settle(6"), std::wstring::npos) << script;
              EXPECT_TRUE(on_pool_thread);
          }},
         // Late messages of the foreign pages had their chance to arrive.
         {[] { return true; },
          [&] {
              // Only the own origin's non-built-in commands reached the handler, each with its
              // arguments dumped; a missing args member dumps as {}.
              EXPECT_EQ(calls, (std::vector<std::string>{"main get_state {}", "main fail {}", R"(main slow {"n":1})"}));
              for (const std::wstring& script : s.view(main).scripts) {
                  for (const wchar_t* foreign : {L"settle(6", L"settle(7", L"settle(8"})
                      EXPECT_EQ(script.find(foreign), std::wstring::npos) << script;
              }
          }}});
    EXPECT_EQ(code, 0);
}

// The page that asked stays until the next one commits: a reply that comes
// while the next is only on its way reaches it; one that comes after the
// commit finds no page of its own.
TEST(Host, AReplyReachesThePageThatAskedUntilTheNextPageCommits)
{
    Standin& s = standin();
    const std::size_t main = s.state()->views.size();
    App app(context({window("main")}));
    // Each "wait" command blocks in the pool until released reaches its n, so the test decides
    // when each reply is made.
    std::atomic<int> released{0};
    std::atomic<int> answered{0};
    app.set_command_handler(
        [&](std::string_view, std::string_view, const vx::Json& args) -> vx::CommandResult {
            const int n = args.at("n").get<int>();
            while (released.load() < n)
                Sleep(2);
            answered = n;
            return vx::OrderedJson(n);
        },
        [](std::string_view name) { return name == "wait"; });
    const std::wstring own = page_uri(L"/page.html");
    auto settled = [](int id) {
        return L"window.__VX__&&window.__VX__.settle(" + std::to_wstring(id) + L",true,\"" + std::to_wstring(id)
            + L"\")";
    };
    auto answered_since = std::make_shared<std::chrono::steady_clock::time_point>();
    int code
        = run(app,
              {{[&] { return shown(main); },
                [&] {
                    s.post_message(main, own.c_str(), LR"({"id":1,"cmd":"wait","args":{"n":1}})");
                    s.post_message(main, own.c_str(), LR"({"id":2,"cmd":"wait","args":{"n":2}})");
                    // The next page has started but not committed, and only then is the first
                    // reply let through: it must still reach the page that asked.
                    EXPECT_TRUE(s.start_navigation(main, own.c_str()));
                    released = 1;
                }},
               {[&] { return ran(main, settled(1)); },
                [&] {
                    // Committed first, then the second reply let through, so it comes after the
                    // commit and must not be run.
                    s.finish_navigation(main, own.c_str());
                    released = 2;
                }},
               {[&] { return answered.load() == 2; }, [&] { *answered_since = std::chrono::steady_clock::now(); }},
               // The reply had its time to arrive.
               {[&] { return std::chrono::steady_clock::now() - *answered_since > std::chrono::milliseconds(300); },
                [&] {
                    for (const std::wstring& script : s.view(main).scripts)
                        EXPECT_EQ(script.find(L"settle(2"), std::wstring::npos) << script;
                }}});
    EXPECT_EQ(code, 0);
}

TEST(Host, EventsReachEveryWindowAndThePageStaysOnItsOrigin)
{
    Standin& s = standin();
    const std::size_t first = s.state()->views.size();
    vx::WindowConfig companion = window("companion");
    companion.transparent = true;
    companion.focusable = false;
    companion.always_on_top = true;
    App app(context({window("main"), companion}));
    const std::wstring tick = LR"(window.__VX__&&window.__VX__.dispatch("tick","{\"n\":1}"))";
    std::size_t main = first, other = first + 1;
    int code = run(app,
                   {{[&] { return shown(first) && shown(first + 1); },
                     [&] {
                         // Views come in the order the windows got theirs.
                         if (s.view(first).transparent)
                             std::swap(main, other);
                         EXPECT_FALSE(s.view(main).transparent);
                         EXPECT_TRUE(s.view(other).transparent);
                         // From another thread, as the core's threads emit.
                         std::thread([&app] { app.emit("tick", vx::OrderedJson{{"n", 1}}); }).join();
                     }},
                    {[&] { return ran(main, tick) && ran(other, tick); },
                     [&] {
                         const std::size_t before = s.view(main).navigations.size();
                         // Navigations off the origin, including a host that only starts with it,
                         // are refused and the source stays on the page.
                         EXPECT_FALSE(s.navigate_from_page(main, L"https://example.com/", true));
                         EXPECT_FALSE(s.navigate_from_page(main, L"about:blank", false));
                         EXPECT_FALSE(s.navigate_from_page(main, L"https://vornelix.localhost.example/", true));
                         EXPECT_EQ(s.view(main).source, page_uri(L"/page.html"));
                         EXPECT_TRUE(s.navigate_from_page(main, page_uri(L"/page.html").c_str(), false));
                         EXPECT_TRUE(s.open_window(main, L"https://example.com/", true));
                         EXPECT_TRUE(s.open_window(other, page_uri(L"/page.html").c_str(), false));
                         // A renderer that died: the page is asked for again.
                         s.fail_renderer(main);
                         // The failed renderer brought exactly one new navigation, back to the
                         // page.
                         EXPECT_EQ(s.view(main).navigations.size(), before + 1);
                         // The queued step that follows would exit with 0, but the first code
                         // asked for is the one run returns.
                         app.exit(7); // the first exit asked for wins
                     }}});
    EXPECT_EQ(code, 7);
}

TEST(Host, WindowsKeepTheirSizeRulesAndAskBeforeClosing)
{
    Standin& s = standin();
    const std::size_t main = s.state()->views.size();
    App app(context({window("main")}));
    std::vector<std::string> events;
    // Read by the handler at each close request; flipped between the two WM_CLOSE messages.
    bool keep = true;
    app.set_window_event_handler([&](std::string_view label, vx::WindowEvent& event) {
        if (event.kind == vx::WindowEventKind::close_requested) {
            events.push_back(std::string(label) + " close");
            event.prevent_close = keep;
        }
    });
    int code = run(app,
                   {{[&] { return shown(main); },
                     [&] {
                         HWND frame = s.view(main).parent;
                         wchar_t title[64] = {};
                         GetWindowTextW(frame, title, 64);
                         EXPECT_STREQ(title, L"Vornelix");
                         // Never smaller than the minimum; the web view
                         // fills what there is.
                         SetWindowPos(frame, nullptr, 0, 0, 40, 40, SWP_NOMOVE | SWP_NOZORDER);
                         RECT client;
                         GetClientRect(frame, &client);
                         // The minimum is in 96 dpi units and scaled: at 144 dpi, 320 becomes
                         // MulDiv(320, 144, 96) = 480 and 240 becomes 360.
                         const int dpi = static_cast<int>(GetDpiForWindow(frame));
                         EXPECT_GE(client.right, MulDiv(320, dpi, 96));
                         EXPECT_GE(client.bottom, MulDiv(240, dpi, 96));
                         // The web view's bounds track the client area after the resize.
                         EXPECT_TRUE(EqualRect(&client, &s.view(main).bounds));

                         app.hide_window("main");
                         EXPECT_EQ(app.is_visible("main"), false);
                         EXPECT_FALSE(s.view(main).visible);
                         app.show_window("main");
                         EXPECT_EQ(app.is_visible("main"), true);
                         EXPECT_TRUE(s.view(main).visible);
                         // An unknown label gives nullopt, not false.
                         EXPECT_EQ(app.is_visible("nowhere"), std::nullopt);

                         // Kept when the handler says so, gone otherwise.
                         SendMessageW(frame, WM_CLOSE, 0, 0);
                         EXPECT_TRUE(app.has_window("main"));
                         keep = false;
                         // With keep false the close goes through; the handler saw both requests.
                         SendMessageW(frame, WM_CLOSE, 0, 0);
                         EXPECT_FALSE(app.has_window("main"));
                         EXPECT_TRUE(s.view(main).closed);
                         EXPECT_EQ(events, (std::vector<std::string>{"main close", "main close"}));
                     }}});
    EXPECT_EQ(code, 0);
}

// The user's light or dark apps setting, as the system keeps it; none
// removes it.
void set_system_dark(std::optional<bool> dark)
{
    const wchar_t* key = L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize";
    if (!dark) {
        RegDeleteKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme");
        return;
    }
    // The system stores light, not dark, so dark true writes 0 and dark false writes 1.
    const DWORD light = *dark ? 0 : 1;
    RegSetKeyValueW(HKEY_CURRENT_USER, key, L"AppsUseLightTheme", REG_DWORD, &light, sizeof light);
}

// What the window shows in its client area now, painted afresh.
COLORREF client_pixel(HWND window)
{
    // Invalidated, erased and painted before returning, so the pixel read is the current
    // background; (4, 4) lies inside the client area.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    HDC dc = GetDC(window);
    const COLORREF pixel = GetPixel(dc, 4, 4);
    ReleaseDC(window, dc);
    return pixel;
}

COLORREF colorref(vx::Rgb colour)
{
    return RGB(colour.red, colour.green, colour.blue);
}

TEST(Host, UntilThePagePaintsAWindowShowsItsThemesBackgroundAndTheCompanionNothing)
{
    Standin& s = standin();
    const std::size_t first = s.state()->views.size();
    // Set before the App is made, so the first background follows the system.
    set_system_dark(true);
    vx::WindowConfig companion = window("companion");
    companion.transparent = true;
    companion.decorations = false;
    App app(context({window("main"), companion}));
    const COLORREF light = colorref(vx::kLightPageBackground), dark = colorref(vx::kDarkPageBackground);
    int code = run(app,
                   {{[&] { return shown(first) && shown(first + 1); },
                     [&] {
                         HWND main = s.view(first).parent, other = s.view(first + 1).parent;
                         if (s.view(first).transparent)
                             std::swap(main, other);
                         // Before the settings are read: the system's choice.
                         EXPECT_EQ(client_pixel(main), dark);
                         struct Case {
                             const char* theme;
                             std::optional<bool> system_dark;
                             COLORREF expected;
                         };
                         // clang-format off
                              const Case cases[] = {
                                  {"light",  true,         light},
                                  {"dark",   false,        dark},
                                  {"system", false,        light},
                                  {"system", true,         dark},
                                  {"system", std::nullopt, light},
                              };
                         // clang-format on
                         for (const Case& c : cases) {
                             // For "system" the background follows this value; with no value at
                             // all it is light.
                             set_system_dark(c.system_dark);
                             app.set_theme(c.theme);
                             EXPECT_EQ(client_pixel(main), c.expected) << c.theme;
                             // The transparent companion shows neither background, whatever the
                             // theme.
                             const COLORREF see_through = client_pixel(other);
                             EXPECT_NE(see_through, light) << c.theme;
                             EXPECT_NE(see_through, dark) << c.theme;
                         }
                     }}});
    // The value is removed after the run so the setting does not outlast the test.
    set_system_dark(std::nullopt);
    EXPECT_EQ(code, 0);
}

TEST(Host, AnEnvironmentTheRuntimeCannotMakeEndsTheStartWithTheMessage)
{
    Standin& s = standin();
    // The next environment creation fails, so the start ends with a message box.
    s.fail_environment(E_FAIL);
    std::atomic<bool> stop{false};
    // The message box is closed as a person would, should it wait. (Its
    // text is the loader's, checked there.)
    std::thread closer([&] {
        // Polls every 20 ms for a dialog window titled with the product name and presses OK, so a
        // waiting box cannot hold the test.
        while (!stop) {
            HWND box = FindWindowW(L"#32770", L"Vornelix");
            if (box && IsWindowVisible(box))
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            Sleep(20);
        }
    });
    App app(context({window("main")}));
    // Run without steps: setup is never reached when the environment fails.
    int code = app.run();
    stop = true;
    closer.join();
    // Put back for any later test in the process.
    s.fail_environment(S_OK);
    // The failed start ends the run with the host's exit code for a missing runtime.
    EXPECT_EQ(code, vx::wv2::kNoRuntimeExitCode);
}

} // namespace
