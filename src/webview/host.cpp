// The host every toolkit shares, and the App over it: what a call of the
// page becomes, whose page hears the answer, events and windows by label.
// The backend (host.h) does what a toolkit must.
#include "webview/host.h"

#include <cassert>
#include <cstdio>
#include <utility>

#include <boost/asio/post.hpp>

#include "webview/exception_filter.h"
#include "webview/main_thread.h"
#include "webview/page_calls.h"

namespace vx {

namespace {

// Methods that touch the toolkit or the window table run on the main
// thread only.
void assert_on_main()
{
    assert(on_main_thread() && "a main-thread-only method of the web-view application ran on another thread");
}

} // namespace

// The std::less<> comparator lets the string_view label be looked up without building a string;
// null for an unknown label.
HostWindow* App::Impl::find(std::string_view label) const
{
    auto it = windows.find(label);
    return it == windows.end() ? nullptr : it->second.get();
}

HostWindow* App::Impl::find(std::string_view label, std::uint64_t serial) const
{
    // Also null when the window has since committed another page or been replaced, because each
    // window and each committed page gets a fresh serial.
    HostWindow* window = find(label);
    return window && window->serial == serial ? window : nullptr;
}

std::expected<void, std::string> App::Impl::create(const WindowConfig& config)
{
    // A taken label is refused before the backend builds anything native.
    if (find(config.label))
        return std::unexpected("a window labelled " + config.label + " already exists");
    auto made = backend->make_window(config);
    if (!made)
        return std::unexpected(made.error());
    // Taken before the unique_ptr moves into the map; the record itself does not move, so the
    // reference stays good.
    HostWindow& window = **made;
    // A new window never reuses an earlier window's serial, so old replies under the same label
    // find nothing.
    window.serial = ++next_serial;
    windows.emplace(config.label, std::move(*made));
    // Opened only once it is in the table, where the backend's callbacks for it, such as
    // window_gone, look it up.
    backend->open(window);
    return {};
}

void App::Impl::settle(std::string_view label, std::uint64_t serial, std::int64_t id, const CommandResult& result)
{
    if (HostWindow* window = find(label, serial))
        backend->evaluate(*window, settle_script(id, result));
}

void App::Impl::reply_later(std::string label, std::uint64_t serial, std::int64_t id, CommandResult result)
{
    // The copied alive flag tells the task, after the App is destroyed, that this must not be
    // used.
    post_to_main([alive = alive, this, label = std::move(label), serial, id, result = std::move(result)] {
        if (alive->load())
            settle(label, serial, id, result);
    });
}

// Reads the call, admits a plugin command through the capability table,
// runs it on the pool or here, or hands a program command to the handler.
void App::Impl::dispatch(const std::string& label, std::uint64_t serial, const std::string& text)
{
    // The message was posted, so by now the window may be gone or on another page; the call is
    // then dropped unanswered.
    HostWindow* window = find(label, serial);
    if (!window)
        return;
    std::optional<PageCall> page_call = read_page_call(text);
    if (!page_call)
        return; // not ours: no id to answer
    const std::int64_t id = page_call->id;
    // A refused call still carries its id, so the page hears the reason.
    if (page_call->refusal) {
        settle(label, serial, id, std::unexpected(*page_call->refusal));
        return;
    }
    const std::string& name = page_call->name;
    const Json& arguments = page_call->args;

    if (name.starts_with("plugin:")) {
        // Admission goes by command name and window label; a refusal becomes the call's error.
        auto admitted = plugins.admit(name, label);
        if (!admitted) {
            settle(label, serial, id, std::unexpected(admitted.error()));
            return;
        }
        const PluginCommands::Entry& entry = **admitted;
        if (entry.run == PluginRun::pool) {
            // The arguments are copied because page_call dies with this function; entry stays
            // valid because plugins is a member of Impl and ~App joins the pool before Impl goes.
            boost::asio::post(pool,
                              [this, alive = alive, label, serial, id, name, &entry, arguments = Json(arguments)] {
                                  // No native window and no reply function: a pool command must
                                  // answer by returning, and an empty answer becomes the error
                                  // below.
                                  PluginCall call{app.context(), label, {}, app, {}};
                                  CommandResult result = call_filtered(name, [&] {
                                      return PluginCommands::run(entry, call, arguments)
                                          .value_or(std::unexpected("command " + name + " gave no answer"));
                                  });
                                  if (alive->load())
                                      reply_later(label, serial, id, std::move(result));
                              });
            return;
        }
        // Here the command gets the native window and a reply function for answering later; that
        // function checks alive, and settle checks the page's serial.
        PluginCall call{app.context(), label, window->native, app,
                        [this, alive = alive, label, serial, id](const CommandResult& result) {
                            if (alive->load())
                                settle(label, serial, id, result);
                        }};
        std::optional<CommandResult> result
            = call_filtered(name, [&] { return PluginCommands::run(entry, call, arguments); });
        if (result) // none: the command settles the call later
            settle(label, serial, id, *result);
        return;
    }
    // Program commands need a handler from set_command_handler; without one each is answered as
    // not found.
    if (!handler) {
        settle(label, serial, id, std::unexpected("command " + name + " not found"));
        return;
    }
    // The predicate, when set, picks the pool by command name; the handler is copied into the task
    // so a later set_command_handler does not change a queued call.
    if (on_pool && on_pool(name)) {
        boost::asio::post(
            pool, [this, alive = alive, handler = handler, label, serial, id, name, arguments = Json(arguments)] {
                CommandResult result = call_filtered(name, [&] { return handler(label, name, arguments); });
                if (alive->load())
                    reply_later(label, serial, id, std::move(result));
            });
        return;
    }
    settle(label, serial, id, call_filtered(name, [&] { return handler(label, name, arguments); }));
}

void App::Impl::end_loop(int code)
{
    if (quit)
        return;
    exit_code = code;
    quit = true;
    backend->quit_loop();
}

std::string App::Impl::page_address(std::string_view path) const
{
    return std::string(backend->page_origin()) + "/" + std::string(path);
}

bool App::Impl::is_own_page(std::string_view uri) const
{
    const std::string_view origin = backend->page_origin();
    // The origin must be followed by '/', so neither the bare origin nor the origin followed by
    // ".other/" counts as ours.
    return uri.size() > origin.size() && uri.starts_with(origin) && uri[origin.size()] == '/';
}

std::string App::Impl::page_path(std::string_view uri) const
{
    // Expects an address is_own_page accepted: the origin followed by "/a/b.html?x=1#top" gives
    // "/a/b.html", leading slash kept.
    std::string_view path = uri.substr(backend->page_origin().size());
    return std::string(path.substr(0, path.find_first_of("?#")));
}

void App::Impl::page_committed(HostWindow& window)
{
    // From now on find(label, serial) fails for every call the previous page left open.
    window.serial = ++next_serial;
}

void App::Impl::page_message(HostWindow& window, std::string_view source, std::string text)
{
    if (!is_own_page(source))
        return;
    // The serial is taken now, so a message that waits in the queue across a page commit is
    // dropped by dispatch, not answered to the new page.
    post_to_main([this, alive = alive, label = window.label(), serial = window.serial, text = std::move(text)] {
        if (alive->load())
            dispatch(label, serial, text);
    });
}

void App::Impl::window_event(HostWindow& window, WindowEvent& event)
{
    // The event goes by reference so a close handler can set prevent_close for the backend to read
    // afterwards.
    if (on_window_event)
        run_filtered(event.kind == WindowEventKind::close_requested ? "close handler" : "focus handler",
                     [&] { on_window_event(window.label(), event); });
}

void App::Impl::window_gone(HostWindow& window)
{
    auto it = windows.find(window.label());
    // Nothing is erased when the label is unknown or names another record.
    if (it == windows.end() || it->second.get() != &window)
        return;
    // The record is destroyed when this function returns, after its entry has left the table.
    auto owned = std::move(it->second);
    windows.erase(it);
}

// ---- the application

App::App(AppContext context) : App(std::move(context), make_host_backend) { }

App::App(AppContext context, const BackendFactory& backend)
    : context_(std::move(context))
    , impl_(std::make_unique<Impl>(*this))
{
    // Made once Impl exists, since the factory is handed it; Impl itself reads app.context() for
    // its updater while it is built.
    impl_->backend = backend(*impl_);
}

App::~App()
{
    // Cleared first, so tasks still queued for the main loop or running on the pool stop touching
    // the App.
    impl_->alive->store(false);
    impl_->updater.cancel();
    // Waits for pool tasks in flight, which use this App and the plugin entries.
    impl_->pool.join();
    // discard makes a window report nothing, so window_gone does not erase from the map during
    // this loop; records go before the backend.
    for (auto& [label, window] : impl_->windows)
        impl_->backend->discard(*window);
    impl_->windows.clear();
    impl_->backend.reset();
}

void App::set_command_handler(CommandHandler handler, PoolPredicate on_pool)
{
    impl_->handler = std::move(handler);
    impl_->on_pool = std::move(on_pool);
}

void App::set_window_event_handler(WindowEventHandler handler)
{
    impl_->on_window_event = std::move(handler);
}

void App::set_setup(std::function<std::expected<void, std::string>(App&)> setup)
{
    impl_->setup = std::move(setup);
}

int App::run()
{
    // A failed start returns the backend's code before any window is made.
    if (auto started = impl_->backend->start(); !started)
        return started.error();
    for (const WindowConfig& config : context_.windows) {
        if (auto created = impl_->create(config); !created) {
            std::fprintf(stderr, "error while running the application: %s\n", created.error().c_str());
            return 1;
        }
    }
    impl_->backend->windows_made();
    // Posted, so setup runs inside the loop once every configured window is in the table; if it
    // fails, the loop ends with 1.
    post_to_main([this, alive = impl_->alive] {
        if (!alive->load() || !impl_->setup)
            return;
        if (auto ready = impl_->setup(*this); !ready) {
            std::fprintf(stderr, "Failed to setup app: %s\n", ready.error().c_str());
            impl_->end_loop(1);
        }
    });
    impl_->backend->run_loop();
    // run_loop blocks until quit_loop; the code stays 0 unless end_loop set another.
    return impl_->exit_code;
}

void App::exit(int code)
{
    post_to_main([this, code, alive = impl_->alive] {
        if (alive->load())
            impl_->end_loop(code);
    });
}

void App::emit(std::string_view event, const OrderedJson& payload)
{
    // Built on the caller's thread; it reaches the windows that are in the table when the task
    // runs, not those at the time of the call.
    std::string script = dispatch_script(event, payload);
    post_to_main([this, script = std::move(script), alive = impl_->alive] {
        if (!alive->load())
            return;
        for (auto& [label, window] : impl_->windows)
            impl_->backend->evaluate(*window, script);
    });
}

void App::create_window(WindowConfig config, std::function<void(std::expected<void, std::string>)> done)
{
    post_to_main([this, config = std::move(config), done = std::move(done), alive = impl_->alive] {
        if (!alive->load())
            return;
        auto created = impl_->create(config);
        // done hears any result, a taken label included, but is not called once the App is gone.
        if (done)
            done(std::move(created));
    });
}

bool App::has_window(std::string_view label) const
{
    assert_on_main();
    return impl_->find(label) != nullptr;
}

void App::set_theme(std::string_view theme)
{
    assert_on_main();
    impl_->theme = theme;
    impl_->backend->theme_changed();
}

void App::show_window(std::string_view label)
{
    assert_on_main();
    if (HostWindow* window = impl_->find(label))
        impl_->backend->show(*window);
}

void App::hide_window(std::string_view label)
{
    assert_on_main();
    if (HostWindow* window = impl_->find(label))
        impl_->backend->hide(*window);
}

void App::destroy_window(std::string_view label)
{
    assert_on_main();
    if (HostWindow* window = impl_->find(label))
        impl_->backend->close(*window);
}

void App::move_window(std::string_view label, int x, int y)
{
    assert_on_main();
    if (HostWindow* window = impl_->find(label))
        impl_->backend->move(*window, x, y);
}

std::optional<bool> App::is_visible(std::string_view label) const
{
    assert_on_main();
    const HostWindow* window = impl_->find(label);
    return window ? std::optional(impl_->backend->is_visible(*window)) : std::nullopt;
}

std::optional<bool> App::is_minimized(std::string_view label) const
{
    assert_on_main();
    const HostWindow* window = impl_->find(label);
    return window ? std::optional(impl_->backend->is_minimized(*window)) : std::nullopt;
}

std::optional<bool> App::is_focused(std::string_view label) const
{
    assert_on_main();
    const HostWindow* window = impl_->find(label);
    return window ? std::optional(impl_->backend->is_focused(*window)) : std::nullopt;
}

std::optional<Monitor> App::primary_monitor() const
{
    assert_on_main();
    return impl_->backend->primary_monitor();
}

const std::optional<Icon>& App::default_icon() const
{
    assert_on_main();
    // An empty outer optional means the backend was not yet asked; an inner nullopt, once stored,
    // means it has no icon and it is not asked again.
    if (!impl_->icon)
        impl_->icon = impl_->backend->default_icon();
    return *impl_->icon;
}

} // namespace vx
