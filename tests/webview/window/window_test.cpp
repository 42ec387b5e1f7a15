// The web-view layer in a real WebKit window (run under a virtual
// display): a test page from the program's own scheme talks to the native
// side through the bridge and reports what it saw.

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <optional>
#include <thread>

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "webview/app.h"
#include "webview/assets.h"
#include "webview/main_thread.h"

namespace vx {
namespace {

// Reaches the page as data in an answer and in an event; it must never
// run as script nor be altered.
const std::string kTricky = "</script><script>window.__pwned=1</script>\"');window.__pwned=1;//\u2028\u2029\\";
const std::string kRefusal = "Sıkı mod açık: oturum bitmeden durdurulamaz. Acil çıkışı kullan.";

const char* page = R"HTML(<!doctype html><html><head><meta charset="UTF-8"></head><body><script>
(async () => {
  const vx = window.__VX__;
  const out = { companion: !!window.__QUOR_COMPANION__ };
  const settle = async (key, call) => {
    try { out[key] = { ok: await call() }; } catch (e) { out[key] = { error: e }; }
  };
  await settle("echo", () => vx.invoke("echo", { text: TRICKY }));
  await settle("fail", () => vx.invoke("fail"));
  await settle("pool", () => vx.invoke("slow"));
  await settle("badArgs", () => vx.invoke("echo", [1, 2]));
  await settle("dialog", () => vx.invoke("plugin:dialog|message", {}));
  await settle("drag", () => vx.invoke("plugin:window|set_size", {}));
  await settle("version", () => vx.invoke("plugin:app|version"));
  await settle("install", () => vx.invoke("plugin:updater|install"));
  const heard = new Promise((resolve) => vx.listen("ping", resolve));
  await vx.invoke("emit_ping");
  out.event = await heard;
  out.pwned = !!window.__pwned;
  // Leaving our own scheme is refused; the page stays and reports again.
  location.href = "http://127.0.0.1:9/elsewhere";
  setTimeout(() => vx.invoke("report", Object.assign(out, { href: location.href })), 500);
})();
</script></body></html>)HTML";

std::string compress(const std::string& bytes)
{
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    std::size_t size = out.size();
    BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                          reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                          reinterpret_cast<uint8_t*>(out.data()));
    out.resize(size);
    return out;
}

// An asset table holding one page document.
struct OnePageTable {
    explicit OnePageTable(const std::string& document) : stored(compress(document)), hash(build_perfect_hash(keys))
    {
        entries[0] = {keys[0], {reinterpret_cast<const unsigned char*>(stored.data()), stored.size()}};
        table = {hash.value().hash_key, hash->displacements, entries, ""};
    }
    std::string stored;
    std::string_view keys[1] = {"/index.html"};
    std::optional<PerfectHash> hash;
    AssetEntry entries[1];
    AssetTable table;
};

// Stops the test when a page never reports.
struct ReportDeadline {
    ReportDeadline()
        : source(g_timeout_add_seconds(
              30,
              +[](gpointer) -> gboolean {
                  std::fputs("the pages did not report within 30 s\n", stderr);
                  std::exit(1);
              },
              nullptr))
    {
    }
    ~ReportDeadline() { g_source_remove(source); }
    guint source;
};

// Pages call "hold" with a tag and end with "report". The call tagged
// "first" is held (on the pool) until the one tagged "second" has come, so
// its answer, its tag, arrives late; `on_first` runs when it comes in.
struct HeldAnswers {
    explicit HeldAnswers(App& app, std::function<void()> on_first = [] { }) : app(app), on_first(std::move(on_first))
    {
        app.set_command_handler(
            [this](std::string_view, std::string_view name, const Json& args) -> CommandResult {
                if (name == "report") {
                    report = args;
                    this->app.exit(0);
                    return OrderedJson(nullptr);
                }
                const std::string tag = args.at("tag");
                if (tag == "first") {
                    this->on_first();
                    first_released.wait();
                } else {
                    release_first.set_value();
                    // Time for the first answer to reach the main loop.
                    std::this_thread::sleep_for(std::chrono::milliseconds(500));
                }
                return OrderedJson(tag);
            },
            [](std::string_view name) { return name == "hold"; });
    }

    App& app;
    std::function<void()> on_first;
    Json report;
    std::promise<void> release_first;
    std::shared_future<void> first_released = release_first.get_future().share();
};

TEST(WebViewWindow, CommandsEventsAndRefusalsReachThePageAsData)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";

    std::string document = page;
    // Inside the test page's own script element "</" must be written "<\/".
    std::string quoted;
    for (char c : dump_compact(OrderedJson(kTricky))) {
        if (c == '/' && !quoted.empty() && quoted.back() == '<')
            quoted += '\\';
        quoted += c;
    }
    document.replace(document.find("TRICKY"), 6, quoted);
    OnePageTable one_page(document);

    AppContext context;
    context.product_name = "Vornelix";
    WindowConfig main;
    main.label = "main";
    main.title = "test";
    context.windows = {main};
    context.assets = &one_page.table;
    App app(std::move(context));

    std::map<std::string, Json> reports;
    std::atomic<bool> pool_off_main{false};
    app.set_command_handler(
        [&](std::string_view window, std::string_view name, const Json& args) -> CommandResult {
            if (std::getenv("VX_TEST_TRACE"))
                std::fprintf(stderr, "%s %s %s\n", std::string(window).c_str(), std::string(name).c_str(),
                             args.dump().c_str());
            if (name == "echo")
                return OrderedJson(args.at("text"));
            if (name == "fail")
                return std::unexpected(kRefusal);
            if (name == "slow") {
                pool_off_main = !on_main_thread();
                return OrderedJson("done");
            }
            if (name == "emit_ping") {
                app.emit("ping", OrderedJson{{"text", kTricky}});
                return OrderedJson(nullptr);
            }
            if (name == "report") {
                reports[std::string(window)] = args;
                if (reports.size() == 2)
                    app.exit(0);
                return OrderedJson(nullptr);
            }
            return std::unexpected("unknown " + std::string(name));
        },
        [](std::string_view name) { return name == "slow"; });

    // A second window, made from another thread, with the creation script
    // of the companion.
    std::atomic<bool> duplicate_refused{false};
    app.set_setup([&](App&) -> std::expected<void, std::string> {
        std::thread([&app, &duplicate_refused] {
            WindowConfig companion;
            companion.label = "companion";
            companion.title = "test companion";
            companion.init_script = "window.__QUOR_COMPANION__ = true;";
            companion.visible = false;
            app.create_window(companion);
            WindowConfig duplicate;
            duplicate.label = "main";
            app.create_window(duplicate, [&duplicate_refused](std::expected<void, std::string> created) {
                duplicate_refused = !created;
            });
        }).detach();
        return {};
    });
    guint timeout = g_timeout_add_seconds(
        30,
        +[](gpointer) -> gboolean {
            std::fputs("the pages did not report within 30 s\n", stderr);
            std::exit(1);
        },
        nullptr);
    EXPECT_EQ(app.run(), 0);
    g_source_remove(timeout);

    ASSERT_EQ(reports.size(), 2u);
    for (auto& [window, out] : reports) {
        SCOPED_TRACE(window);
        EXPECT_EQ(out["companion"], window == "companion");
        EXPECT_EQ(out["echo"], Json({{"ok", kTricky}}));
        EXPECT_EQ(out["fail"], Json({{"error", kRefusal}}));
        EXPECT_EQ(out["pool"], Json({{"ok", "done"}}));
        EXPECT_TRUE(out["badArgs"].contains("error"));
        EXPECT_EQ(out["drag"], Json({{"error", "Command plugin:window|set_size not allowed by ACL"}}));
        EXPECT_EQ(out["version"], Json({{"ok", "0.3.1"}}));
        EXPECT_EQ(out["event"], Json({{"text", kTricky}}));
        EXPECT_EQ(out["pwned"], false);
        EXPECT_EQ(out["href"], "vornelix://localhost/index.html");
    }
    EXPECT_TRUE(reports["main"]["dialog"].contains("ok") || reports["main"]["dialog"].contains("error"));
    EXPECT_EQ(reports["companion"]["dialog"], Json({{"error", "Command plugin:dialog|message not allowed by ACL"}}));
    // The updater answers from its worker: nothing was downloaded here.
    EXPECT_EQ(reports["main"]["install"], Json({{"error", "no verified update has been downloaded"}}));
    EXPECT_EQ(reports["companion"]["install"], Json({{"error", "Command plugin:updater|install not allowed by ACL"}}));
    EXPECT_TRUE(pool_off_main);
    EXPECT_TRUE(duplicate_refused);
}

// A command body that throws, on the main thread or on the pool, settles
// the page's call with an error text; the program goes on and answers the
// calls after it.
TEST(WebViewWindow, ACommandThatThrowsSettlesWithAnErrorAndTheProgramGoesOn)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    OnePageTable page(R"HTML(<!doctype html><html><body><script>
(async () => {
  const vx = window.__VX__;
  const out = {};
  for (const name of ["throws", "throws_on_pool", "throws_other"]) {
    try { out[name] = { ok: await vx.invoke(name) }; } catch (e) { out[name] = { error: e }; }
  }
  out.after = await vx.invoke("echo_after");
  await vx.invoke("report", out);
})();
</script></body></html>)HTML");
    AppContext context;
    WindowConfig config;
    config.label = "main";
    context.windows = {config};
    context.assets = &page.table;
    App app(std::move(context));
    Json report;
    app.set_command_handler(
        [&](std::string_view, std::string_view name, const Json& args) -> CommandResult {
            if (name == "report") {
                report = args;
                app.exit(0);
                return OrderedJson(nullptr);
            }
            if (name == "echo_after")
                return OrderedJson("still here");
            if (name == "throws_other")
                throw 42;
            return OrderedJson(Json::parse("{broken").dump()); // nlohmann's parse error
        },
        [](std::string_view name) { return name == "throws_on_pool"; });
    ReportDeadline deadline;
    EXPECT_EQ(app.run(), 0);
    for (std::string name : {"throws", "throws_on_pool"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(report[name].contains("error"));
        EXPECT_TRUE(report[name]["error"].get<std::string>().starts_with("command " + name + " failed: "));
    }
    EXPECT_EQ(report["throws_other"], Json({{"error", "command throws_other failed"}}));
    EXPECT_EQ(report["after"], "still here");
}

// The scheme stays registered with the web context for the process's
// life; each application serves its own table while it exists.
TEST(WebViewWindow, ALaterApplicationServesItsOwnPages)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
    for (std::string mark : {"one", "two"}) {
        SCOPED_TRACE(mark);
        OnePageTable page("<!doctype html><html><body><script>window.__VX__.invoke(\"report\", { mark: "
                          + dump_compact(OrderedJson(mark)) + " });</script></body></html>");
        AppContext context;
        WindowConfig config;
        config.label = "main";
        context.windows = {config};
        context.assets = &page.table;
        App app(std::move(context));
        Json report;
        app.set_command_handler(
            [&](std::string_view, std::string_view name, const Json& args) -> CommandResult {
                if (name == "report") {
                    report = args;
                    app.exit(0);
                }
                return OrderedJson(nullptr);
            },
            {});
        ReportDeadline deadline;
        EXPECT_EQ(app.run(), 0);
        EXPECT_EQ(report, Json({{"mark", mark}}));
    }
}

// A window closed while its command still runs, and a new one under the
// same label: the late answer belongs to the closed page, not to the new
// page's call that happens to carry the same number.
TEST(WebViewWindow, ALateAnswerDoesNotReachANewPageUnderTheSameLabel)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";

    const std::string document = R"HTML(<!doctype html><html><body><script>
(async () => {
  const vx = window.__VX__;
  const got = await vx.invoke("hold", { tag: window.__TAG__ });
  await vx.invoke("report", { tag: window.__TAG__, got });
})();
</script></body></html>)HTML";
    OnePageTable page(document);
    auto window = [](std::string tag) {
        WindowConfig config;
        config.label = "pet";
        config.title = "test " + tag;
        config.init_script = "window.__TAG__ = " + dump_compact(OrderedJson(tag)) + ";";
        return config;
    };
    AppContext context;
    context.windows = {window("first")};
    context.assets = &page.table;
    App app(std::move(context));

    // Close the asking window and open its successor meanwhile.
    HeldAnswers answers(app, [&app, &window] {
        post_to_main([&app, &window] {
            app.destroy_window("pet");
            app.create_window(window("second"));
        });
    });
    ReportDeadline deadline;
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(answers.report, Json({{"tag", "second"}, {"got", "second"}}));
}

// The page reloads (the web view's own menu offers it) while a command of
// the earlier document still runs: its answer must not settle the reloaded
// document's call of the same number.
TEST(WebViewWindow, ALateAnswerDoesNotReachTheReloadedPage)
{
    ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";

    OnePageTable page(R"HTML(<!doctype html><html><body><script>
(async () => {
  const vx = window.__VX__;
  if (window.name !== "reloaded") {
    window.name = "reloaded";
    vx.invoke("hold", { tag: "first" });
    location.reload();
    return;
  }
  const got = await vx.invoke("hold", { tag: "second" });
  await vx.invoke("report", { got });
})();
</script></body></html>)HTML");
    AppContext context;
    WindowConfig config;
    config.label = "main";
    context.windows = {config};
    context.assets = &page.table;
    App app(std::move(context));

    HeldAnswers answers(app);
    ReportDeadline deadline;
    EXPECT_EQ(app.run(), 0);
    EXPECT_EQ(answers.report, Json({{"got", "second"}}));
}

} // namespace
} // namespace vx
