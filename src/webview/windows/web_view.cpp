// A window's web view: asked of the environment, then set up with its
// settings, its scripts, its handlers (navigation, messages, requests,
// failures) and its page.
#include <atomic>
#include <cstdio>
#include <memory>

#include "platform/windows/win_text.h"
#include "webview/bridge_script.h"
#include "webview/exception_filter.h"
#include "webview/windows/host_window.h"
#include "webview/windows/webview2/handler.h"

namespace vx {

namespace {

using namespace wv2;

using Alive = std::shared_ptr<std::atomic<bool>>;

// The runtime's handlers find their window again by label, as long as the
// application and the same window are there.
WebViewWindow* still_there(const Alive& alive, const App::Impl& host, const std::string& label, HWND window)
{
    // The alive flag is checked before `host` is touched, because the handlers hold `host` only by
    // reference. The handle comparison keeps a newer window that reuses the label from receiving
    // an older view's events.
    HostWindow* found = alive->load() ? host.find(label) : nullptr;
    return found && webview_window(*found).window == window ? &webview_window(*found) : nullptr;
}

// Every registration writes into the same token, which is never used to unregister. Handlers that
// reach the window look it up through still_there each time instead of holding the record.
void add_handlers(WebViewWindow& record, ICoreWebView2Environment* environment)
{
    App::Impl& host = *record.host;
    ICoreWebView2* view = record.view;
    const std::string label = record.label();
    const HWND window = record.window;
    const Alive alive = host.alive;
    EventRegistrationToken token{};

    auto* starting = NavigationStarting::make(
        kIidNavigationStartingHandler,
        [&host, alive](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) -> HRESULT {
            CoString uri;
            args->lpVtbl->get_Uri(args, uri.put());
            // Everything else stays out of the web view.
            if (!alive->load() || !host.is_own_page(utf8_from_utf16(uri.view())))
                args->lpVtbl->put_Cancel(args, TRUE);
            return S_OK;
        });
    view->lpVtbl->add_NavigationStarting(view, starting, &token);
    NavigationStarting::drop(starting);

    // The new document is there: the page before it has gone.
    auto* loading = ContentLoading::make(
        kIidContentLoadingHandler,
        [&host, alive, label, window](ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*) -> HRESULT {
            // A window that has gone, or been replaced under its label, gets no page_committed.
            if (WebViewWindow* target = still_there(alive, host, label, window))
                host.page_committed(*target);
            return S_OK;
        });
    view->lpVtbl->add_ContentLoading(view, loading, &token);
    ContentLoading::drop(loading);

    auto* completed = NavigationCompleted::make(
        kIidNavigationCompletedHandler,
        [label](ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs* args) -> HRESULT {
            BOOL success = TRUE;
            args->lpVtbl->get_IsSuccess(args, &success);
            if (!success) {
                int status = 0;
                args->lpVtbl->get_WebErrorStatus(args, &status);
                std::fprintf(stderr, "web view: the page of %s did not load (status %d)\n", label.c_str(), status);
            }
            return S_OK;
        });
    view->lpVtbl->add_NavigationCompleted(view, completed, &token);
    NavigationCompleted::drop(completed);

    // No window of the runtime's own ever opens.
    auto* new_window = NewWindowRequested::make(
        kIidNewWindowRequestedHandler, [](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) -> HRESULT {
            // Handled is set without a new window being given, so the request is swallowed and no
            // window opens.
            args->lpVtbl->put_Handled(args, TRUE);
            return S_OK;
        });
    view->lpVtbl->add_NewWindowRequested(view, new_window, &token);
    NewWindowRequested::drop(new_window);

    auto* message = WebMessageReceived::make(
        kIidWebMessageReceivedHandler,
        [&host, alive, label, window](ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs* args) -> HRESULT {
            WebViewWindow* target = still_there(alive, host, label, window);
            CoString source, text;
            // TryGetWebMessageAsString fails for a message that was not posted as a string. Such
            // messages, and those for a window that has gone, are dropped without answer.
            if (!target || FAILED(args->lpVtbl->get_Source(args, source.put()))
                || FAILED(args->lpVtbl->TryGetWebMessageAsString(args, text.put())))
                return S_OK;
            host.page_message(*target, utf8_from_utf16(source.view()), utf8_from_utf16(text.view()));
            return S_OK;
        });
    view->lpVtbl->add_WebMessageReceived(view, message, &token);
    WebMessageReceived::drop(message);

    auto* resource = WebResourceRequested::make(
        kIidWebResourceRequestedHandler,
        [&host, alive, environment](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) -> HRESULT {
            // `environment` is captured as a raw pointer. Any exception from answering is caught
            // by run_filtered and does not reach the runtime.
            if (alive->load())
                run_filtered("page request", [&] { answer_page_request(host, environment, args); });
            return S_OK;
        });
    view->lpVtbl->add_WebResourceRequested(view, resource, &token);
    WebResourceRequested::drop(resource);
    // The "*" address lets a single filter, for all resource contexts, route every request to our
    // page addresses to answer_page_request.
    view->lpVtbl->AddWebResourceRequestedFilter(view, utf16_from_utf8(host.page_address("*")).c_str(),
                                                web_resource_context_all);

    // A renderer that died leaves a blank window: the page loads again.
    auto* failed = ProcessFailed::make(
        kIidProcessFailedHandler,
        [&host, alive, label, window](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) -> HRESULT {
            // If reading the kind fails, it stays browser_process_exited, which does not reload.
            ProcessFailedKind kind = browser_process_exited;
            args->lpVtbl->get_ProcessFailedKind(args, &kind);
            std::fprintf(stderr, "web view: a process of %s failed (kind %d)\n", label.c_str(), static_cast<int>(kind));
            WebViewWindow* target = still_there(alive, host, label, window);
            // Only a dead renderer reloads the window's configured page; other failures are only
            // logged.
            if (target && target->view && kind == render_process_exited)
                target->view->lpVtbl->Navigate(target->view,
                                               utf16_from_utf8(host.page_address(target->config.url)).c_str());
            return S_OK;
        });
    view->lpVtbl->add_ProcessFailed(view, failed, &token);
    ProcessFailed::drop(failed);
}

void set_up_view(WebViewWindow& record, ICoreWebView2Controller* controller, ICoreWebView2Environment* environment)
{
    // The controller passed to the completion is borrowed. This reference is the record's own and
    // is dropped in release_view.
    controller->lpVtbl->AddRef(controller);
    record.controller = controller;
    ICoreWebView2* view = nullptr;
    // On failure the controller stays on the record with no view, so release_view still closes it.
    if (FAILED(controller->lpVtbl->get_CoreWebView2(controller, &view)) || !view)
        return;
    record.view = view;
    const std::string& label = record.label();

    // A default background with zero alpha lets the page's own transparency reach the window,
    // which page_window composes with the desktop.
    if (record.config.transparent) {
        ICoreWebView2Controller2* second = nullptr;
        if (SUCCEEDED(
                controller->lpVtbl->QueryInterface(controller, kIidController2, reinterpret_cast<void**>(&second)))) {
            second->lpVtbl->put_DefaultBackgroundColor(second, Color{0, 0, 0, 0});
            second->lpVtbl->controller.Release(reinterpret_cast<ICoreWebView2Controller*>(second));
        }
    }
    ICoreWebView2Settings* settings = nullptr;
    if (SUCCEEDED(view->lpVtbl->get_Settings(view, &settings)) && settings) {
        settings->lpVtbl->put_IsWebMessageEnabled(settings, TRUE);
        // Dev tools follow the application context; everything else here is fixed.
        settings->lpVtbl->put_AreDevToolsEnabled(settings, record.host->app.context().devtools ? TRUE : FALSE);
        settings->lpVtbl->put_IsZoomControlEnabled(settings, FALSE);
        // The page talks to us through messages only.
        settings->lpVtbl->put_AreHostObjectsAllowed(settings, FALSE);
        settings->lpVtbl->Release(settings);
    }
    add_handlers(record, environment);

    // Each start script gets its own completion handler, which only logs a refusal with the
    // window's label.
    auto add_script = [&](std::string_view script) {
        auto* added
            = AddedScriptCompleted::make(kIidAddScriptCompletedHandler, [label](HRESULT result, LPCWSTR) -> HRESULT {
                  if (FAILED(result))
                      std::fprintf(stderr, "web view: a start script of %s was refused (0x%08lx)\n", label.c_str(),
                                   static_cast<unsigned long>(result));
                  return S_OK;
              });
        view->lpVtbl->AddScriptToExecuteOnDocumentCreated(view, utf16_from_utf8(script).c_str(), added);
        AddedScriptCompleted::drop(added);
    };
    // The bridge script is always added, and before the window's own start script. An empty
    // init_script adds nothing.
    add_script(kBridgeScript);
    if (!record.config.init_script.empty())
        add_script(record.config.init_script);

    RECT bounds;
    GetClientRect(record.window, &bounds);
    // The view fills the client area from the start. Later sizes come from WM_SIZE in the window
    // procedure.
    controller->lpVtbl->put_Bounds(controller, bounds);
    controller->lpVtbl->put_IsVisible(controller, IsWindowVisible(record.window));
    view->lpVtbl->Navigate(view, utf16_from_utf8(record.host->page_address(record.config.url)).c_str());
    // A window already activated before its view arrived got no MoveFocus from WM_ACTIVATE,
    // because it had no controller then. The focus is moved here instead.
    if (GetForegroundWindow() == record.window)
        controller->lpVtbl->MoveFocus(controller, move_focus_programmatic);
}

} // namespace

void WebViewWindow::release_view()
{
    // The view is released before the controller is closed and released.
    if (view)
        view->lpVtbl->Release(view);
    if (controller) {
        controller->lpVtbl->Close(controller);
        controller->lpVtbl->Release(controller);
    }
    // Clearing both makes a second call do nothing and lets attach_view attach a new view, since
    // it checks `controller`.
    view = nullptr;
    controller = nullptr;
}

void attach_view(WebViewWindow& record, ICoreWebView2Environment* environment)
{
    // Without an environment, or with a controller already on the record, nothing is asked for.
    if (!environment || record.controller)
        return;
    auto* done = ControllerCompleted::make(
        kIidControllerCompletedHandler,
        [&host = *record.host, alive = record.host->alive, label = record.label(), window = record.window,
         environment](HRESULT result, ICoreWebView2Controller* controller) -> HRESULT {
            // The completion runs later. It finds the window again by label and handle, and drops
            // the new controller if the window has gone.
            WebViewWindow* target = still_there(alive, host, label, window);
            if (!target)
                return S_OK; // the window went meanwhile
            if (FAILED(result) || !controller) {
                std::fprintf(stderr, "web view: the window %s got no web view (0x%08lx)\n", label.c_str(),
                             static_cast<unsigned long>(result));
                return S_OK;
            }
            // An exception during set-up is caught here, leaving the record with whatever was set
            // before it.
            run_filtered("web view set-up", [&] { set_up_view(*target, controller, environment); });
            return S_OK;
        });
    HRESULT result = environment->lpVtbl->CreateCoreWebView2Controller(environment, record.window, done);
    ControllerCompleted::drop(done);
    // This failure is the request itself being refused; a refused creation later is logged by the
    // completion instead.
    if (FAILED(result))
        std::fprintf(stderr, "web view: the window %s got no web view (0x%08lx)\n", record.label().c_str(),
                     static_cast<unsigned long>(result));
}

} // namespace vx
