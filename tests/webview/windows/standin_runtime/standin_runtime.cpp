// The stand-in WebView2 runtime (see standin_runtime.h): the runtime's
// objects as plain structs behind the program's own vtable declarations.

#include "standin_runtime.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>

#include "webview/windows/webview2/webview2.h"

using namespace vx::wv2;
using vx::standin::Response;
using vx::standin::State;
using vx::standin::View;

namespace {

// Shared by every object in this library and returned to tests by vx_standin_state. views is
// indexed by the same view index that WebView, SettingsObject and Controller store.
State state;
// The outcome that every later environment creation reports, until vx_standin_fail_environment
// changes it.
HRESULT fail_next = S_OK;
// Created on the first call to later. It is a message-only window, so its messages are handled by
// the thread that created it.
HWND queue_window = nullptr;

// ---- work for later, as the runtime calls back from the message loop

constexpr UINT kRunTask = WM_APP + 7;

LRESULT CALLBACK queue_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kRunTask) {
        // Takes ownership of the task that later allocated, so the task is freed once it has run.
        std::unique_ptr<std::function<void()>> task(reinterpret_cast<std::function<void()>*>(lparam));
        (*task)();
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

// Defers work the way the runtime does: nothing runs inside the calling method, and tasks run in
// the order they were posted, only when the owning thread pumps messages (as pump_until does).
void later(std::function<void()> task)
{
    if (!queue_window) {
        WNDCLASSW type{};
        type.lpfnWndProc = queue_proc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"VxStandinRuntimeQueue";
        RegisterClassW(&type);
        queue_window = CreateWindowExW(0, type.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, type.hInstance,
                                       nullptr);
    }
    // The heap task travels in lparam; queue_proc takes ownership of it and deletes it.
    PostMessageW(queue_window, kRunTask, 0, reinterpret_cast<LPARAM>(new std::function<void()>(std::move(task))));
}

LPWSTR co_copy(std::wstring_view text)
{
    // COM string out-parameters use CoTaskMemAlloc memory, which the caller frees with
    // CoTaskMemFree; the extra character is for the terminating null.
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    text.copy(copy, text.size());
    copy[text.size()] = L'\0';
    return copy;
}

// `*` stands for any run of characters, as in the runtime's filters.
bool matches(std::wstring_view pattern, std::wstring_view text)
{
    // An empty pattern matches only empty text.
    if (pattern.empty())
        return text.empty();
    if (pattern[0] == L'*')
        return matches(pattern.substr(1), text) || (!text.empty() && matches(pattern, text.substr(1)));
    return !text.empty() && pattern[0] == text[0] && matches(pattern.substr(1), text.substr(1));
}

// Objects that live in one call (event arguments) or as long as their view
// count no references.
template <class I>
ULONG STDMETHODCALLTYPE no_count(I*)
{
    // Always 1: these objects are either on the stack for a single call or kept until the process
    // ends, so no count is kept.
    return 1;
}

template <class I>
HRESULT STDMETHODCALLTYPE no_query(I*, REFIID, void** out)
{
    *out = nullptr;
    // These objects answer no interface request; callers reach them only through the pointer they
    // are handed.
    return E_NOINTERFACE;
}

// ---- event arguments

struct StartingArgs {
    // Each args struct starts with its interface, so the interface's address is the struct's
    // address, and the of() helpers cast back on that basis.
    ICoreWebView2NavigationStartingEventArgs face;
    std::wstring uri;
    bool user = false;
    bool cancel = false;
};
StartingArgs* of(ICoreWebView2NavigationStartingEventArgs* face)
{
    return reinterpret_cast<StartingArgs*>(face);
}
constexpr ICoreWebView2NavigationStartingEventArgsVtbl kStartingVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_Uri = [](ICoreWebView2NavigationStartingEventArgs* self, LPWSTR* out) -> HRESULT {
        *out = co_copy(of(self)->uri);
        return S_OK;
    },
    .get_IsUserInitiated = [](ICoreWebView2NavigationStartingEventArgs* self, BOOL* out) -> HRESULT {
        *out = of(self)->user;
        return S_OK;
    },
    .put_Cancel = [](ICoreWebView2NavigationStartingEventArgs* self, BOOL cancel) -> HRESULT {
        // start_navigation reads this after the handlers have run and turns a cancel into a
        // refused navigation.
        of(self)->cancel = cancel != FALSE;
        return S_OK;
    },
};

struct CompletedArgs {
    ICoreWebView2NavigationCompletedEventArgs face;
    bool success = true;
};
constexpr ICoreWebView2NavigationCompletedEventArgsVtbl kCompletedVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_IsSuccess = [](ICoreWebView2NavigationCompletedEventArgs* self, BOOL* out) -> HRESULT {
        *out = reinterpret_cast<CompletedArgs*>(self)->success;
        return S_OK;
    },
    .get_WebErrorStatus = [](ICoreWebView2NavigationCompletedEventArgs*, int* out) -> HRESULT {
        *out = 0;
        return S_OK;
    },
};

// Content-loading arguments carry no data, only the IUnknown methods.
constexpr ICoreWebView2ContentLoadingEventArgsVtbl kLoadingVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
};

struct NewWindowArgs {
    ICoreWebView2NewWindowRequestedEventArgs face;
    std::wstring uri;
    bool user = false;
    bool handled = false;
};
NewWindowArgs* of(ICoreWebView2NewWindowRequestedEventArgs* face)
{
    return reinterpret_cast<NewWindowArgs*>(face);
}
constexpr ICoreWebView2NewWindowRequestedEventArgsVtbl kNewWindowVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_Uri = [](ICoreWebView2NewWindowRequestedEventArgs* self, LPWSTR* out) -> HRESULT {
        *out = co_copy(of(self)->uri);
        return S_OK;
    },
    .put_Handled = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL handled) -> HRESULT {
        // vx_standin_open_window returns this, so a test can tell whether the host took the new
        // window.
        of(self)->handled = handled != FALSE;
        return S_OK;
    },
    .get_IsUserInitiated = [](ICoreWebView2NewWindowRequestedEventArgs* self, BOOL* out) -> HRESULT {
        *out = of(self)->user;
        return S_OK;
    },
};

struct MessageArgs {
    ICoreWebView2WebMessageReceivedEventArgs face;
    std::wstring source;
    std::wstring text;
};
MessageArgs* of(ICoreWebView2WebMessageReceivedEventArgs* face)
{
    return reinterpret_cast<MessageArgs*>(face);
}
constexpr ICoreWebView2WebMessageReceivedEventArgsVtbl kMessageVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_Source = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* out) -> HRESULT {
        *out = co_copy(of(self)->source);
        return S_OK;
    },
    .TryGetWebMessageAsString = [](ICoreWebView2WebMessageReceivedEventArgs* self, LPWSTR* out) -> HRESULT {
        *out = co_copy(of(self)->text);
        return S_OK;
    },
};

struct Request {
    ICoreWebView2WebResourceRequest face;
    // Embedded in ResourceArgs and handed out by get_Request, so it lives only as long as that
    // call.
    std::wstring uri;
};
constexpr ICoreWebView2WebResourceRequestVtbl kRequestVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_Uri = [](ICoreWebView2WebResourceRequest* self, LPWSTR* out) -> HRESULT {
        *out = co_copy(reinterpret_cast<Request*>(self)->uri);
        return S_OK;
    },
    .get_Method = [](ICoreWebView2WebResourceRequest*, LPWSTR* out) -> HRESULT {
        *out = co_copy(L"GET");
        return S_OK;
    },
};

// Made by the environment for the host, handed back through put_Response.
struct ResponseObject {
    // Reference counted on the heap. It starts at 1, the host's reference from
    // CreateWebResourceResponse; put_Response adds one, request() releases that one, and the
    // object is deleted when the count reaches zero.
    ICoreWebView2WebResourceResponse face;
    ULONG refs = 1;
    Response value;
};
constexpr ICoreWebView2WebResourceResponseVtbl kResponseVtbl{
    .QueryInterface = no_query,
    .AddRef
    = [](ICoreWebView2WebResourceResponse* self) -> ULONG { return ++reinterpret_cast<ResponseObject*>(self)->refs; },
    .Release = [](ICoreWebView2WebResourceResponse* self) -> ULONG {
        auto* object = reinterpret_cast<ResponseObject*>(self);
        ULONG left = --object->refs;
        if (left == 0)
            delete object;
        return left;
    },
};

struct ResourceArgs {
    ICoreWebView2WebResourceRequestedEventArgs face;
    Request request;
    ResponseObject* response = nullptr;
};
constexpr ICoreWebView2WebResourceRequestedEventArgsVtbl kResourceVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_Request
    = [](ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceRequest** out) -> HRESULT {
        *out = &reinterpret_cast<ResourceArgs*>(self)->request.face;
        return S_OK;
    },
    .put_Response
    = [](ICoreWebView2WebResourceRequestedEventArgs* self, ICoreWebView2WebResourceResponse* response) -> HRESULT {
        auto* args = reinterpret_cast<ResourceArgs*>(self);
        // AddRef comes before Release, so putting the same response twice does not free it in
        // between.
        response->lpVtbl->AddRef(response);
        if (args->response)
            args->response->face.lpVtbl->Release(&args->response->face);
        args->response = reinterpret_cast<ResponseObject*>(response);
        return S_OK;
    },
};

struct FailedArgs {
    ICoreWebView2ProcessFailedEventArgs face;
    ProcessFailedKind kind;
};
constexpr ICoreWebView2ProcessFailedEventArgsVtbl kFailedVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .get_ProcessFailedKind = [](ICoreWebView2ProcessFailedEventArgs* self, ProcessFailedKind* out) -> HRESULT {
        *out = reinterpret_cast<FailedArgs*>(self)->kind;
        return S_OK;
    },
};

// ---- the web view, its settings and its controller

template <class H>
struct Handlers {
    // Handlers are AddRef'd when added and kept for the view's lifetime. Tokens come from one
    // counter per handler type, starting at 1.
    std::vector<std::pair<std::int64_t, H*>> list;
    HRESULT add(H* handler, EventRegistrationToken* token)
    {
        static std::int64_t next = 1;
        handler->lpVtbl->AddRef(handler);
        token->value = next++;
        list.emplace_back(token->value, handler);
        return S_OK;
    }
    template <class... A>
    void fire(A... a)
    {
        // Iterates over a copy, so handlers added or removed during an event do not disturb the
        // loop.
        auto copy = list; // a handler may add or remove others
        for (auto& [token, handler] : copy)
            handler->lpVtbl->Invoke(handler, a...);
    }
};

struct WebView;

struct SettingsObject {
    ICoreWebView2Settings face;
    // Index into state.views, where the flags are stored so tests can read what the host set.
    int index;
};
vx::standin::Settings& settings_of(ICoreWebView2Settings* face)
{
    return state.views[reinterpret_cast<SettingsObject*>(face)->index].settings;
}
constexpr ICoreWebView2SettingsVtbl kSettingsVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .put_IsWebMessageEnabled = [](ICoreWebView2Settings* self, BOOL on) -> HRESULT {
        settings_of(self).web_messages = on != FALSE;
        return S_OK;
    },
    .put_IsStatusBarEnabled = [](ICoreWebView2Settings* self, BOOL on) -> HRESULT {
        settings_of(self).status_bar = on != FALSE;
        return S_OK;
    },
    .put_AreDevToolsEnabled = [](ICoreWebView2Settings* self, BOOL on) -> HRESULT {
        settings_of(self).dev_tools = on != FALSE;
        return S_OK;
    },
    .put_AreHostObjectsAllowed = [](ICoreWebView2Settings* self, BOOL on) -> HRESULT {
        settings_of(self).host_objects = on != FALSE;
        return S_OK;
    },
    .put_IsZoomControlEnabled = [](ICoreWebView2Settings* self, BOOL on) -> HRESULT {
        settings_of(self).zoom_control = on != FALSE;
        return S_OK;
    },
};

struct WebView {
    ICoreWebView2 face;
    int index;
    // Initialised from index, which is declared above it and so already set.
    SettingsObject settings{{&kSettingsVtbl}, index};
    Handlers<ICoreWebView2NavigationStartingEventHandler> starting;
    Handlers<ICoreWebView2ContentLoadingEventHandler> loading;
    Handlers<ICoreWebView2NavigationCompletedEventHandler> completed;
    Handlers<ICoreWebView2NewWindowRequestedEventHandler> new_window;
    Handlers<ICoreWebView2WebMessageReceivedEventHandler> messages;
    Handlers<ICoreWebView2WebResourceRequestedEventHandler> resources;
    Handlers<ICoreWebView2ProcessFailedEventHandler> failures;
};
std::vector<std::unique_ptr<WebView>> views; // kept to the end of the process, as a runtime's objects may be

WebView* of(ICoreWebView2* face)
{
    return reinterpret_cast<WebView*>(face);
}

// Only URIs that match at least one filter reach the host's handlers; anything else returns a
// default Response with intercepted unset. A response the host puts is copied, marked intercepted,
// and this function's reference to it is released.
Response request(WebView& view, const std::wstring& uri)
{
    Response out;
    bool filtered = false;
    for (const std::wstring& filter : state.views[view.index].filters)
        filtered = filtered || matches(filter, uri);
    if (!filtered)
        return out;
    ResourceArgs args{{&kResourceVtbl}, {{&kRequestVtbl}, uri}};
    view.resources.fire(&view.face, &args.face);
    if (args.response) {
        out = args.response->value;
        out.intercepted = true;
        args.response->face.lpVtbl->Release(&args.response->face);
    }
    return out;
}

// What a program started by a test (not loading the stand-in itself) does
// with it, from the environment: the lines of VX_STANDIN_PAGE_MESSAGE are
// posted by each document once it has loaded, and VX_STANDIN_SCRIPT_LOG gets a line per
// script the host runs, "<view> <script>" in UTF-8.
std::wstring environment_text(const wchar_t* name)
{
    // An unset variable, or a value of 4096 characters or more (GetEnvironmentVariableW then
    // returns the size it needs), gives an empty string.
    wchar_t value[4096];
    DWORD length = GetEnvironmentVariableW(name, value, static_cast<DWORD>(std::size(value)));
    return length > 0 && length < std::size(value) ? std::wstring(value, length) : std::wstring();
}

void log_script(int index, const std::wstring& script)
{
    // Read once per process; an empty value turns logging off.
    static const std::wstring log = environment_text(L"VX_STANDIN_SCRIPT_LOG");
    if (log.empty())
        return;
    std::wstring line = std::to_wstring(index) + L" " + script;
    // Newlines become spaces, so each script takes exactly one log line.
    std::replace(line.begin(), line.end(), L'\n', L' ');
    line += L'\n';
    // The first conversion call only measures the UTF-8 size; the second writes into a buffer of
    // that size.
    std::string text(static_cast<std::size_t>(WideCharToMultiByte(
                         CP_UTF8, 0, line.data(), static_cast<int>(line.size()), nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), text.data(),
                        static_cast<int>(text.size()), nullptr, nullptr);
    // Opened in append mode for each line and created if missing, so several processes can add to
    // the same log.
    HANDLE file = CreateFileW(log.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

void post_message(WebView& view, const std::wstring& source, const std::wstring& text);

// A navigation as the runtime runs it: asked (false when the host cancels
// it), then the document fetched through the host's filters, committed
// and completed.
bool start_navigation(WebView& view, const std::wstring& uri, bool user)
{
    StartingArgs starting{{&kStartingVtbl}, uri, user};
    view.starting.fire(&view.face, &starting.face);
    return !starting.cancel;
}

void finish_navigation(WebView& view, const std::wstring& uri)
{
    Response document = request(view, uri);
    state.views[view.index].source = uri;
    ICoreWebView2ContentLoadingEventArgs loading{&kLoadingVtbl};
    view.loading.fire(&view.face, &loading);
    // Success unless the host intercepted the document with a status other than 200: a 404 gives
    // false, and an unintercepted document gives true.
    CompletedArgs completed{{&kCompletedVtbl}, !document.intercepted || document.status == 200};
    view.completed.fire(&view.face, &completed.face);
    // Read once per process; lines are separated by newlines.
    static const std::wstring page_messages = environment_text(L"VX_STANDIN_PAGE_MESSAGE");
    for (std::size_t at = 0; at < page_messages.size();) {
        // find returns npos for the last line, and min clamps it to the end. "a\nb" gives "a" and
        // "b"; "a\n" gives only "a", because at then equals the size; "a\n\nb" gives an empty
        // message in the middle.
        std::size_t end = std::min(page_messages.find(L'\n', at), page_messages.size());
        // view is captured by reference, which relies on views living until the process ends.
        later([&view, uri, message = page_messages.substr(at, end - at)] { post_message(view, uri, message); });
        at = end + 1;
    }
}

bool navigate(WebView& view, const std::wstring& uri, bool user)
{
    if (!start_navigation(view, uri, user))
        return false;
    finish_navigation(view, uri);
    return true;
}

constexpr ICoreWebView2Vtbl kWebViewVtbl{
    .QueryInterface = [](ICoreWebView2* self, REFIID iid, void** out) -> HRESULT {
        // Answers only for the web view's own interface and IUnknown, with the same pointer.
        if (IsEqualGUID(iid, kIidWebView) || IsEqualGUID(iid, IID_IUnknown)) {
            *out = self;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    },
    .AddRef = no_count,
    .Release = no_count,
    .get_Settings = [](ICoreWebView2* self, ICoreWebView2Settings** out) -> HRESULT {
        *out = &of(self)->settings.face;
        return S_OK;
    },
    .get_Source = [](ICoreWebView2* self, LPWSTR* out) -> HRESULT {
        *out = co_copy(state.views[of(self)->index].source);
        return S_OK;
    },
    .Navigate = [](ICoreWebView2* self, LPCWSTR uri) -> HRESULT {
        // Navigate only records the URI and queues the work, so the navigation events fire later
        // from the message loop and never inside this call, with user set to false.
        state.views[of(self)->index].navigations.emplace_back(uri);
        later([view = of(self), target = std::wstring(uri)] { navigate(*view, target, false); });
        return S_OK;
    },
    .add_NavigationStarting = [](ICoreWebView2* self, ICoreWebView2NavigationStartingEventHandler* handler,
                                 EventRegistrationToken* token) { return of(self)->starting.add(handler, token); },
    .add_ContentLoading = [](ICoreWebView2* self, ICoreWebView2ContentLoadingEventHandler* handler,
                             EventRegistrationToken* token) { return of(self)->loading.add(handler, token); },
    .add_NavigationCompleted = [](ICoreWebView2* self, ICoreWebView2NavigationCompletedEventHandler* handler,
                                  EventRegistrationToken* token) { return of(self)->completed.add(handler, token); },
    .add_ProcessFailed = [](ICoreWebView2* self, ICoreWebView2ProcessFailedEventHandler* handler,
                            EventRegistrationToken* token) { return of(self)->failures.add(handler, token); },
    .AddScriptToExecuteOnDocumentCreated
    = [](ICoreWebView2* self, LPCWSTR script,
         ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler* handler) -> HRESULT {
        auto& added = state.views[of(self)->index].added_scripts;
        added.emplace_back(script);
        if (handler) {
            handler->lpVtbl->AddRef(handler);
            // The id is the number of scripts added so far, so the third script added gets "3".
            later([handler, id = std::to_wstring(added.size())] {
                handler->lpVtbl->Invoke(handler, S_OK, id.c_str());
                handler->lpVtbl->Release(handler);
            });
        }
        return S_OK;
    },
    .ExecuteScript
    = [](ICoreWebView2* self, LPCWSTR script, ICoreWebView2ExecuteScriptCompletedHandler* handler) -> HRESULT {
        state.views[of(self)->index].scripts.emplace_back(script);
        log_script(of(self)->index, script);
        if (handler) {
            handler->lpVtbl->AddRef(handler);
            later([handler] {
                // Each script's completion reports the result "null".
                handler->lpVtbl->Invoke(handler, S_OK, L"null");
                handler->lpVtbl->Release(handler);
            });
        }
        return S_OK;
    },
    .add_WebMessageReceived = [](ICoreWebView2* self, ICoreWebView2WebMessageReceivedEventHandler* handler,
                                 EventRegistrationToken* token) { return of(self)->messages.add(handler, token); },
    .add_NewWindowRequested = [](ICoreWebView2* self, ICoreWebView2NewWindowRequestedEventHandler* handler,
                                 EventRegistrationToken* token) { return of(self)->new_window.add(handler, token); },
    .add_WebResourceRequested = [](ICoreWebView2* self, ICoreWebView2WebResourceRequestedEventHandler* handler,
                                   EventRegistrationToken* token) { return of(self)->resources.add(handler, token); },
    .AddWebResourceRequestedFilter = [](ICoreWebView2* self, LPCWSTR uri, WebResourceContext) -> HRESULT {
        state.views[of(self)->index].filters.emplace_back(uri);
        return S_OK;
    },
};

struct Controller {
    // One vtable pointer serves both interfaces, because kControllerVtbl starts with the plain
    // controller table.
    ICoreWebView2Controller face; // also the second controller interface
    int index;
    WebView* view;
};
View& view_of(ICoreWebView2Controller* face)
{
    return state.views[reinterpret_cast<Controller*>(face)->index];
}

HRESULT STDMETHODCALLTYPE controller_query(ICoreWebView2Controller* self, REFIID iid, void** out)
{
    // Both controller interfaces get the same pointer, which works because the Controller2 table
    // extends the Controller table.
    if (IsEqualGUID(iid, kIidController) || IsEqualGUID(iid, kIidController2) || IsEqualGUID(iid, IID_IUnknown)) {
        *out = self;
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE ignore_focus_handler(ICoreWebView2Controller*, ICoreWebView2FocusChangedEventHandler*,
                                               EventRegistrationToken* token)
{
    // Focus handlers are not kept; every registration gets token 0.
    token->value = 0;
    return S_OK;
}

constexpr ICoreWebView2Controller2Vtbl kControllerVtbl{
    .controller{
        .QueryInterface = controller_query,
        .AddRef = no_count,
        .Release = no_count,
        .get_IsVisible = [](ICoreWebView2Controller* self, BOOL* out) -> HRESULT {
            *out = view_of(self).visible;
            return S_OK;
        },
        .put_IsVisible = [](ICoreWebView2Controller* self, BOOL visible) -> HRESULT {
            view_of(self).visible = visible != FALSE;
            return S_OK;
        },
        .get_Bounds = [](ICoreWebView2Controller* self, RECT* out) -> HRESULT {
            *out = view_of(self).bounds;
            return S_OK;
        },
        .put_Bounds = [](ICoreWebView2Controller* self, RECT bounds) -> HRESULT {
            view_of(self).bounds = bounds;
            return S_OK;
        },
        .MoveFocus = [](ICoreWebView2Controller* self, MoveFocusReason) -> HRESULT {
            ++view_of(self).focus_moves;
            return S_OK;
        },
        .add_GotFocus = ignore_focus_handler,
        .add_LostFocus = ignore_focus_handler,
        .NotifyParentWindowPositionChanged = [](ICoreWebView2Controller*) -> HRESULT { return S_OK; },
        .Close = [](ICoreWebView2Controller* self) -> HRESULT {
            view_of(self).closed = true;
            return S_OK;
        },
        .get_CoreWebView2 = [](ICoreWebView2Controller* self, ICoreWebView2** out) -> HRESULT {
            *out = &reinterpret_cast<Controller*>(self)->view->face;
            return S_OK;
        },
    },
    .put_DefaultBackgroundColor = [](ICoreWebView2Controller2* self, Color color) -> HRESULT {
        // Only a fully transparent color (alpha 0) counts as transparent.
        view_of(reinterpret_cast<ICoreWebView2Controller*>(self)).transparent = color.a == 0;
        return S_OK;
    },
};
std::vector<std::unique_ptr<Controller>> controllers;

// ---- the environment

HRESULT STDMETHODCALLTYPE create_controller(ICoreWebView2Environment*, HWND parent,
                                            ICoreWebView2CreateCoreWebView2ControllerCompletedHandler* handler)
{
    // The same index is used in state.views, views and controllers, which is what lets view_at and
    // the stored indexes line up.
    int index = static_cast<int>(state.views.size());
    // The view records the parent window it was created for.
    state.views.push_back(View{parent});
    views.push_back(std::make_unique<WebView>(WebView{{&kWebViewVtbl}, index}));
    controllers.push_back(std::make_unique<Controller>(Controller{
        {reinterpret_cast<const ICoreWebView2ControllerVtbl*>(&kControllerVtbl)}, index, views.back().get()}));
    handler->lpVtbl->AddRef(handler);
    // The controller is handed to the host later, from the message loop, and the handler reference
    // taken above is released after the call.
    later([handler, controller = &controllers.back()->face] {
        handler->lpVtbl->Invoke(handler, S_OK, controller);
        handler->lpVtbl->Release(handler);
    });
    return S_OK;
}

HRESULT STDMETHODCALLTYPE create_response(ICoreWebView2Environment*, IStream* content, int status, LPCWSTR,
                                          LPCWSTR headers, ICoreWebView2WebResourceResponse** out)
{
    auto* response = new ResponseObject{{&kResponseVtbl}};
    response->value.status = status;
    // The reason phrase is ignored, and null headers are stored as empty.
    response->value.headers = headers ? headers : L"";
    if (content) {
        char buffer[4096];
        ULONG read = 0;
        // Reads the whole stream in 4096-byte chunks, stopping when Read fails or returns no
        // bytes.
        while (SUCCEEDED(content->Read(buffer, sizeof buffer, &read)) && read > 0)
            response->value.body.append(buffer, read);
    }
    *out = &response->face;
    return S_OK;
}

constexpr ICoreWebView2EnvironmentVtbl kEnvironmentVtbl{
    .QueryInterface = no_query,
    .AddRef = no_count,
    .Release = no_count,
    .CreateCoreWebView2Controller = create_controller,
    .CreateWebResourceResponse = create_response,
    .get_BrowserVersionString = [](ICoreWebView2Environment*, LPWSTR* out) -> HRESULT {
        *out = co_copy(L"120.0.0.0");
        return S_OK;
    },
};
// A single static environment is handed to every successful creation.
ICoreWebView2Environment environment{&kEnvironmentVtbl};

WebView* view_at(int index)
{
    // An out-of-range index gives null, so the exports below then do nothing or return false.
    return index >= 0 && index < static_cast<int>(views.size()) ? views[index].get() : nullptr;
}

void post_message(WebView& view, const std::wstring& source, const std::wstring& text)
{
    MessageArgs args{{&kMessageVtbl}, source, text};
    view.messages.fire(&view.face, &args.face);
}

} // namespace

extern "C" {

// Named as the runtime's client library names it.
// NOLINTBEGIN(readability-identifier-naming)
__declspec(dllexport) HRESULT STDMETHODCALLTYPE
CreateWebViewEnvironmentWithOptionsInternal(int, int kind, LPCWSTR user_data_folder, IUnknown* options,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler)
// NOLINTEND(readability-identifier-naming)
{
    // Without a handler, nothing in state changes.
    if (!handler)
        return E_POINTER;
    ++state.environments;
    state.kind = kind;
    state.user_data_folder = user_data_folder ? user_data_folder : L"";
    ICoreWebView2EnvironmentOptions* read = nullptr;
    // True only when options were given and they answer the environment-options interface.
    state.had_options
        = options && SUCCEEDED(options->QueryInterface(kIidEnvironmentOptions, reinterpret_cast<void**>(&read)));
    if (read) {
        LPWSTR target = nullptr;
        if (SUCCEEDED(read->lpVtbl->get_TargetCompatibleBrowserVersion(read, &target)) && target)
            state.target_version = target;
        // target may still be null here, which CoTaskMemFree accepts.
        CoTaskMemFree(target);
        read->lpVtbl->Release(read);
    }
    // The outcome is captured now, so changing fail_next afterwards does not affect a creation
    // that is still pending.
    HRESULT result = fail_next;
    handler->lpVtbl->AddRef(handler);
    later([handler, result] {
        handler->lpVtbl->Invoke(handler, result, SUCCEEDED(result) ? &environment : nullptr);
        handler->lpVtbl->Release(handler);
    });
    // Always S_OK once a handler is given; the real outcome reaches the host only through the
    // handler.
    return S_OK;
}

__declspec(dllexport) const State* vx_standin_state()
{
    return &state;
}

__declspec(dllexport) void vx_standin_fail_environment(HRESULT result)
{
    fail_next = result;
}

__declspec(dllexport) void vx_standin_post_message(int index, const wchar_t* source, const wchar_t* text)
{
    // Fires the web-message event at once, with no queuing, for a test acting as the page.
    if (WebView* view = view_at(index))
        post_message(*view, source, text);
}

__declspec(dllexport) void vx_standin_request(int index, const wchar_t* uri, Response* out)
{
    if (WebView* view = view_at(index))
        *out = request(*view, uri);
}

__declspec(dllexport) bool vx_standin_navigate_from_page(int index, const wchar_t* uri, bool user)
{
    WebView* view = view_at(index);
    // Unlike Navigate, this runs the whole navigation synchronously with the given user flag, and
    // returns false if the host cancels it.
    return view && navigate(*view, uri, user);
}

__declspec(dllexport) bool vx_standin_start_navigation(int index, const wchar_t* uri)
{
    WebView* view = view_at(index);
    // Split from finish_navigation so a test can act between the host approving a navigation and
    // the document being loaded.
    return view && start_navigation(*view, uri, false);
}

__declspec(dllexport) void vx_standin_finish_navigation(int index, const wchar_t* uri)
{
    if (WebView* view = view_at(index))
        finish_navigation(*view, uri);
}

__declspec(dllexport) bool vx_standin_open_window(int index, const wchar_t* uri, bool user)
{
    WebView* view = view_at(index);
    if (!view)
        return false;
    NewWindowArgs args{{&kNewWindowVtbl}, uri, user};
    view->new_window.fire(&view->face, &args.face);
    return args.handled;
}

__declspec(dllexport) void vx_standin_fail_renderer(int index)
{
    if (WebView* view = view_at(index)) {
        // Always reports the renderer process as having exited.
        FailedArgs args{{&kFailedVtbl}, render_process_exited};
        view->failures.fire(&view->face, &args.face);
    }
}

} // extern "C"
