/*
 * Declares the path the host walks through the runtime as C-layout structs. An environment creates
 * a controller for a window, the controller yields the web view, and the web view yields its
 * settings and accepts event handlers. Creation results and events arrive through the handler
 * interfaces, each IUnknown plus an Invoke, which Handler in handler.h implements. add_ methods
 * return an EventRegistrationToken. Strings returned through LPWSTR* outputs are to be freed with
 * CoTaskMemFree, as CoString does. The GUID constants are the ids used with QueryInterface and
 * Handler::make.
 */
#pragma once
// The WebView2 COM interfaces the Windows host calls, declared by us as
// plain vtables: each struct lists the slots in the order of the runtime's
// binary interface, up to the last slot of the first interface version that
// has what we need. A slot we never call is a bare `Slot`, present only so
// the later ones sit where the runtime puts them. Every method we call has
// its slot index checked at compile time (VX_WV2_SLOT below), and both the
// host and the tests' stand-in runtime are built from these declarations.
//
// Names inside the vtables are the interface's own, not ours.
// NOLINTBEGIN(readability-identifier-naming)

#include <windows.h>

#include <objidl.h>

#include <cstddef>
#include <cstdint>

namespace vx::wv2 {

using Slot = void*;

// Filled by each add_ method through its last out parameter and passed back by value to the
// matching remove_ method, such as remove_GotFocus, to end that registration.
struct EventRegistrationToken {
    std::int64_t value;
};

// Passed by value: four bytes, alpha first.
struct Color {
    // The field order is the order on the wire, and put_DefaultBackgroundColor takes this struct
    // by value. Reordering the fields changes the colour the runtime sees: {0, 255, 255, 255} is
    // fully transparent white.
    BYTE a, r, g, b;
};

// Enumerations, as the 32-bit integers they are on the wire.
enum MoveFocusReason : int { move_focus_programmatic = 0, move_focus_next = 1, move_focus_previous = 2 };
// Value 0 is the only context declared here; AddWebResourceRequestedFilter takes this type as its
// last argument.
enum WebResourceContext : int { web_resource_context_all = 0 };
// get_ProcessFailedKind writes through a ProcessFailedKind*, so the int base keeps that write at
// four bytes. An unnamed value still fits, since a fixed base gives the enum the whole range of
// int.
enum ProcessFailedKind : int {
    browser_process_exited = 0,
    render_process_exited = 1,
    render_process_unresponsive = 2,
};

// Offset of a slot in its vtable, counted in pointers as the runtime counts
// them (IUnknown's three first).
#define VX_WV2_SLOT(vtbl, method, index)                                                                               \
    static_assert(offsetof(vtbl, method) == (index) * sizeof(void*), #vtbl "::" #method " is not slot " #index)

// Expands to slots 0 to 2 with the self parameter typed as Self*. It has no trailing semicolon, so
// each use supplies one. Controller2 gets these slots through its embedded first table instead.
#define VX_WV2_UNKNOWN(Self)                                                                                           \
    HRESULT(STDMETHODCALLTYPE* QueryInterface)(Self*, REFIID, void**);                                                 \
    ULONG(STDMETHODCALLTYPE* AddRef)(Self*);                                                                           \
    ULONG(STDMETHODCALLTYPE* Release)(Self*)

// An interface is a pointer to its vtable.
#define VX_WV2_INTERFACE(Name)                                                                                         \
    struct Name##Vtbl;                                                                                                 \
    struct Name {                                                                                                      \
        const Name##Vtbl* lpVtbl;                                                                                      \
    }

// All interface structs are declared before any vtable because Invoke signatures and vtable
// methods name one another's pointer types; the vtable structs are completed below.
VX_WV2_INTERFACE(ICoreWebView2Environment);
VX_WV2_INTERFACE(ICoreWebView2EnvironmentOptions);
VX_WV2_INTERFACE(ICoreWebView2Controller);
VX_WV2_INTERFACE(ICoreWebView2Controller2);
VX_WV2_INTERFACE(ICoreWebView2);
VX_WV2_INTERFACE(ICoreWebView2Settings);
VX_WV2_INTERFACE(ICoreWebView2NavigationStartingEventArgs);
VX_WV2_INTERFACE(ICoreWebView2ContentLoadingEventArgs);
VX_WV2_INTERFACE(ICoreWebView2NavigationCompletedEventArgs);
VX_WV2_INTERFACE(ICoreWebView2NewWindowRequestedEventArgs);
VX_WV2_INTERFACE(ICoreWebView2WebMessageReceivedEventArgs);
VX_WV2_INTERFACE(ICoreWebView2WebResourceRequestedEventArgs);
VX_WV2_INTERFACE(ICoreWebView2WebResourceRequest);
VX_WV2_INTERFACE(ICoreWebView2WebResourceResponse);
VX_WV2_INTERFACE(ICoreWebView2ProcessFailedEventArgs);
VX_WV2_INTERFACE(ICoreWebView2AcceleratorKeyPressedEventArgs);

// ---- handlers: implemented by the host, called by the runtime

// Every handler is IUnknown plus one Invoke(self, A, B).
#define VX_WV2_HANDLER(Name, A, B)                                                                                     \
    VX_WV2_INTERFACE(Name);                                                                                            \
    struct Name##Vtbl {                                                                                                \
        VX_WV2_UNKNOWN(Name);                                                                                          \
        HRESULT(STDMETHODCALLTYPE* Invoke)(Name*, A, B);                                                               \
    };                                                                                                                 \
    VX_WV2_SLOT(Name##Vtbl, Invoke, 3)

// The first Invoke argument carries the HRESULT of the asynchronous creation and the second the
// object it produced; the EnvironmentCompleted and ControllerCompleted aliases in handler.h use
// the same pairs.
VX_WV2_HANDLER(ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*);
VX_WV2_HANDLER(ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*);
// Event handlers receive the sender first and that event's argument object second; the sender is
// the web view, or the controller for focus and accelerator keys.
VX_WV2_HANDLER(ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*);
VX_WV2_HANDLER(ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*);
VX_WV2_HANDLER(ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*,
               ICoreWebView2NavigationCompletedEventArgs*);
VX_WV2_HANDLER(ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*);
VX_WV2_HANDLER(ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*);
VX_WV2_HANDLER(ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
               ICoreWebView2WebResourceRequestedEventArgs*);
VX_WV2_HANDLER(ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*);
// The second parameter is a bare IUnknown*, with no argument interface declared for it.
// add_GotFocus and add_LostFocus both register this one handler type.
VX_WV2_HANDLER(ICoreWebView2FocusChangedEventHandler, ICoreWebView2Controller*, IUnknown*);
VX_WV2_HANDLER(ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
               ICoreWebView2AcceleratorKeyPressedEventArgs*);
// Both script completions report an HRESULT and a wide string. For ExecuteScript the string is the
// result; for AddScriptToExecuteOnDocumentCreated it is the id the runtime assigns.
VX_WV2_HANDLER(ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR);
VX_WV2_HANDLER(ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR);

// ---- the environment and its creation options

struct ICoreWebView2EnvironmentVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2Environment);
    // Returns at once. The controller for the given window arrives later through the handler's
    // Invoke, with the creation HRESULT as its first argument.
    HRESULT(STDMETHODCALLTYPE* CreateCoreWebView2Controller)(
        ICoreWebView2Environment*, HWND, ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*);
    // Builds a response from a content stream, a status code, a reason phrase and a header block.
    // The out response is what put_Response on the event args hands back to the runtime.
    HRESULT(STDMETHODCALLTYPE* CreateWebResourceResponse)(ICoreWebView2Environment*, IStream* content, int status,
                                                          LPCWSTR reason, LPCWSTR headers,
                                                          ICoreWebView2WebResourceResponse** response);
    // The version comes back as an LPWSTR the caller must free, which is what CoString::put is
    // for.
    HRESULT(STDMETHODCALLTYPE* get_BrowserVersionString)(ICoreWebView2Environment*, LPWSTR*);
    // These stay bare but keep the table at all six slots; no check reaches past slot 5.
    Slot add_NewBrowserVersionAvailable;
    Slot remove_NewBrowserVersionAvailable;
};
VX_WV2_SLOT(ICoreWebView2EnvironmentVtbl, CreateCoreWebView2Controller, 3);
VX_WV2_SLOT(ICoreWebView2EnvironmentVtbl, CreateWebResourceResponse, 4);
VX_WV2_SLOT(ICoreWebView2EnvironmentVtbl, get_BrowserVersionString, 5);

// Implemented by the host and read by the runtime: every slot is typed.
struct ICoreWebView2EnvironmentOptionsVtbl {
    // The runtime calls into these, so unlike the other tables no slot may be a bare Slot. Each
    // get/put pair fills two consecutive slots, from 3 and 4 for arguments up to 9 and 10 for
    // single sign-on.
    VX_WV2_UNKNOWN(ICoreWebView2EnvironmentOptions);
    // A getter's LPWSTR passes to the caller, so an implementation must allocate it with
    // CoTaskMemAlloc for the caller to free.
    HRESULT(STDMETHODCALLTYPE* get_AdditionalBrowserArguments)(ICoreWebView2EnvironmentOptions*, LPWSTR*);
    HRESULT(STDMETHODCALLTYPE* put_AdditionalBrowserArguments)(ICoreWebView2EnvironmentOptions*, LPCWSTR);
    HRESULT(STDMETHODCALLTYPE* get_Language)(ICoreWebView2EnvironmentOptions*, LPWSTR*);
    HRESULT(STDMETHODCALLTYPE* put_Language)(ICoreWebView2EnvironmentOptions*, LPCWSTR);
    HRESULT(STDMETHODCALLTYPE* get_TargetCompatibleBrowserVersion)(ICoreWebView2EnvironmentOptions*, LPWSTR*);
    HRESULT(STDMETHODCALLTYPE* put_TargetCompatibleBrowserVersion)(ICoreWebView2EnvironmentOptions*, LPCWSTR);
    HRESULT(STDMETHODCALLTYPE* get_AllowSingleSignOnUsingOSPrimaryAccount)(ICoreWebView2EnvironmentOptions*, BOOL*);
    HRESULT(STDMETHODCALLTYPE* put_AllowSingleSignOnUsingOSPrimaryAccount)(ICoreWebView2EnvironmentOptions*, BOOL);
};
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_AdditionalBrowserArguments, 3);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_AdditionalBrowserArguments, 4);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_Language, 5);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_Language, 6);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_TargetCompatibleBrowserVersion, 7);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_TargetCompatibleBrowserVersion, 8);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, get_AllowSingleSignOnUsingOSPrimaryAccount, 9);
VX_WV2_SLOT(ICoreWebView2EnvironmentOptionsVtbl, put_AllowSingleSignOnUsingOSPrimaryAccount, 10);

// ---- the controller: the web view's place in its window

struct ICoreWebView2ControllerVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2Controller);
    // Visibility and bounds take slots 3 to 6; put_Bounds receives the RECT by value rather than
    // through a pointer.
    HRESULT(STDMETHODCALLTYPE* get_IsVisible)(ICoreWebView2Controller*, BOOL*);
    HRESULT(STDMETHODCALLTYPE* put_IsVisible)(ICoreWebView2Controller*, BOOL);
    HRESULT(STDMETHODCALLTYPE* get_Bounds)(ICoreWebView2Controller*, RECT*);
    HRESULT(STDMETHODCALLTYPE* put_Bounds)(ICoreWebView2Controller*, RECT);
    // The zoom slots, 7 to 11, are never called, but they must stay or MoveFocus would leave slot
    // 12 and its check would fail.
    Slot get_ZoomFactor;
    Slot put_ZoomFactor;
    Slot add_ZoomFactorChanged;
    Slot remove_ZoomFactorChanged;
    Slot SetBoundsAndZoomFactor;
    // The reason travels as a 32-bit MoveFocusReason: move_focus_next is 1 and move_focus_previous
    // is 2.
    HRESULT(STDMETHODCALLTYPE* MoveFocus)(ICoreWebView2Controller*, MoveFocusReason);
    Slot add_MoveFocusRequested;
    Slot remove_MoveFocusRequested;
    // Gaining and losing focus register the same handler type, and each returns its own token for
    // remove_GotFocus or remove_LostFocus.
    HRESULT(STDMETHODCALLTYPE* add_GotFocus)(ICoreWebView2Controller*, ICoreWebView2FocusChangedEventHandler*,
                                             EventRegistrationToken*);
    HRESULT(STDMETHODCALLTYPE* remove_GotFocus)(ICoreWebView2Controller*, EventRegistrationToken);
    HRESULT(STDMETHODCALLTYPE* add_LostFocus)(ICoreWebView2Controller*, ICoreWebView2FocusChangedEventHandler*,
                                              EventRegistrationToken*);
    HRESULT(STDMETHODCALLTYPE* remove_LostFocus)(ICoreWebView2Controller*, EventRegistrationToken);
    // Accelerator key registration. Its args expose the key event kind and the virtual key, and
    // let the host mark the key handled.
    HRESULT(STDMETHODCALLTYPE* add_AcceleratorKeyPressed)(ICoreWebView2Controller*,
                                                          ICoreWebView2AcceleratorKeyPressedEventHandler*,
                                                          EventRegistrationToken*);
    HRESULT(STDMETHODCALLTYPE* remove_AcceleratorKeyPressed)(ICoreWebView2Controller*, EventRegistrationToken);
    // The parent-window slots, 21 and 22, are bare; only their positions matter, which keep
    // NotifyParentWindowPositionChanged at 23.
    Slot get_ParentWindow;
    Slot put_ParentWindow;
    HRESULT(STDMETHODCALLTYPE* NotifyParentWindowPositionChanged)(ICoreWebView2Controller*);
    // Close at 24 and get_CoreWebView2 at 25 end this table; Controller2's slots follow directly
    // after 25.
    HRESULT(STDMETHODCALLTYPE* Close)(ICoreWebView2Controller*);
    // Hands out the web view, whose table is declared below, through an out pointer.
    HRESULT(STDMETHODCALLTYPE* get_CoreWebView2)(ICoreWebView2Controller*, ICoreWebView2**);
};
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, get_IsVisible, 3);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, put_IsVisible, 4);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, get_Bounds, 5);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, put_Bounds, 6);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, MoveFocus, 12);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, add_GotFocus, 15);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, remove_GotFocus, 16);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, add_LostFocus, 17);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, remove_LostFocus, 18);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, add_AcceleratorKeyPressed, 19);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, remove_AcceleratorKeyPressed, 20);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, NotifyParentWindowPositionChanged, 23);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, Close, 24);
VX_WV2_SLOT(ICoreWebView2ControllerVtbl, get_CoreWebView2, 25);

// The second controller interface adds the default background colour, which
// made transparent (alpha 0) lets the window show through.
struct ICoreWebView2Controller2Vtbl {
    // The whole first table comes first, so the new slots land exactly at 26 and 27. Its members
    // still take ICoreWebView2Controller* as self, so calling them on a Controller2 pointer needs
    // a cast.
    ICoreWebView2ControllerVtbl controller;
    // The colour is read through a Color* and written as the four-byte struct by value.
    HRESULT(STDMETHODCALLTYPE* get_DefaultBackgroundColor)(ICoreWebView2Controller2*, Color*);
    HRESULT(STDMETHODCALLTYPE* put_DefaultBackgroundColor)(ICoreWebView2Controller2*, Color);
};
VX_WV2_SLOT(ICoreWebView2Controller2Vtbl, get_DefaultBackgroundColor, 26);
VX_WV2_SLOT(ICoreWebView2Controller2Vtbl, put_DefaultBackgroundColor, 27);

// ---- the web view

struct ICoreWebView2Vtbl {
    VX_WV2_UNKNOWN(ICoreWebView2);
    // Settings come out as an interface pointer through an out parameter; get_Source returns the
    // current URI as a runtime-allocated LPWSTR.
    HRESULT(STDMETHODCALLTYPE* get_Settings)(ICoreWebView2*, ICoreWebView2Settings**);
    HRESULT(STDMETHODCALLTYPE* get_Source)(ICoreWebView2*, LPWSTR*);
    // Navigate takes a wide URI; the bare NavigateToString at 6 keeps add_NavigationStarting at 7.
    HRESULT(STDMETHODCALLTYPE* Navigate)(ICoreWebView2*, LPCWSTR);
    Slot NavigateToString;
    // Each add_ method pairs a handler with a token out parameter, and that handler's Invoke
    // receives this web view as its sender.
    HRESULT(STDMETHODCALLTYPE* add_NavigationStarting)(ICoreWebView2*, ICoreWebView2NavigationStartingEventHandler*,
                                                       EventRegistrationToken*);
    Slot remove_NavigationStarting;
    HRESULT(STDMETHODCALLTYPE* add_ContentLoading)(ICoreWebView2*, ICoreWebView2ContentLoadingEventHandler*,
                                                   EventRegistrationToken*);
    Slot remove_ContentLoading;
    // SourceChanged and HistoryChanged fill slots 11 to 14 unused, which puts
    // add_NavigationCompleted at 15.
    Slot add_SourceChanged;
    Slot remove_SourceChanged;
    Slot add_HistoryChanged;
    Slot remove_HistoryChanged;
    HRESULT(STDMETHODCALLTYPE* add_NavigationCompleted)(ICoreWebView2*, ICoreWebView2NavigationCompletedEventHandler*,
                                                        EventRegistrationToken*);
    Slot remove_NavigationCompleted;
    // Frame navigation, script dialog and permission events fill slots 17 to 24, so
    // add_ProcessFailed lands at 25.
    Slot add_FrameNavigationStarting;
    Slot remove_FrameNavigationStarting;
    Slot add_FrameNavigationCompleted;
    Slot remove_FrameNavigationCompleted;
    Slot add_ScriptDialogOpening;
    Slot remove_ScriptDialogOpening;
    Slot add_PermissionRequested;
    Slot remove_PermissionRequested;
    HRESULT(STDMETHODCALLTYPE* add_ProcessFailed)(ICoreWebView2*, ICoreWebView2ProcessFailedEventHandler*,
                                                  EventRegistrationToken*);
    Slot remove_ProcessFailed;
    // Registers script for documents created from now on; the completion handler's second argument
    // is the wide string the runtime reports back.
    HRESULT(STDMETHODCALLTYPE* AddScriptToExecuteOnDocumentCreated)(
        ICoreWebView2*, LPCWSTR, ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler*);
    Slot RemoveScriptToExecuteOnDocumentCreated;
    // Runs a script in the current document; the result string reaches the host only through the
    // completion handler's Invoke.
    HRESULT(STDMETHODCALLTYPE* ExecuteScript)(ICoreWebView2*, LPCWSTR, ICoreWebView2ExecuteScriptCompletedHandler*);
    // Preview capture, reload and the two PostWebMessage slots are bare, 30 to 33, ahead of
    // add_WebMessageReceived at 34.
    Slot CapturePreview;
    Slot Reload;
    Slot PostWebMessageAsJson;
    Slot PostWebMessageAsString;
    HRESULT(STDMETHODCALLTYPE* add_WebMessageReceived)(ICoreWebView2*, ICoreWebView2WebMessageReceivedEventHandler*,
                                                       EventRegistrationToken*);
    Slot remove_WebMessageReceived;
    // Slots 36 to 43, from the DevTools call to Stop, are skipped to reach add_NewWindowRequested
    // at 44.
    Slot CallDevToolsProtocolMethod;
    Slot get_BrowserProcessId;
    Slot get_CanGoBack;
    Slot get_CanGoForward;
    Slot GoBack;
    Slot GoForward;
    Slot GetDevToolsProtocolEventReceiver;
    Slot Stop;
    HRESULT(STDMETHODCALLTYPE* add_NewWindowRequested)(ICoreWebView2*, ICoreWebView2NewWindowRequestedEventHandler*,
                                                       EventRegistrationToken*);
    Slot remove_NewWindowRequested;
    // The title, host object, DevTools window and full-screen slots run from 46 to 54, before
    // add_WebResourceRequested at 55.
    Slot add_DocumentTitleChanged;
    Slot remove_DocumentTitleChanged;
    Slot get_DocumentTitle;
    Slot AddHostObjectToScript;
    Slot RemoveHostObjectFromScript;
    Slot OpenDevToolsWindow;
    Slot add_ContainsFullScreenElementChanged;
    Slot remove_ContainsFullScreenElementChanged;
    Slot get_ContainsFullScreenElement;
    // The handler added here is paired with filters from AddWebResourceRequestedFilter. Each
    // filter is a wide uri string plus a WebResourceContext, and web_resource_context_all is 0.
    HRESULT(STDMETHODCALLTYPE* add_WebResourceRequested)(ICoreWebView2*, ICoreWebView2WebResourceRequestedEventHandler*,
                                                         EventRegistrationToken*);
    Slot remove_WebResourceRequested;
    HRESULT(STDMETHODCALLTYPE* AddWebResourceRequestedFilter)(ICoreWebView2*, LPCWSTR uri, WebResourceContext);
    Slot RemoveWebResourceRequestedFilter;
    // Checking remove_WindowCloseRequested below fixes the table at 61 pointers, so a slot dropped
    // or doubled anywhere earlier fails the build.
    Slot add_WindowCloseRequested;
    Slot remove_WindowCloseRequested;
};
// Each check compares offsetof with index times pointer size; on 64-bit Windows, slot 57 sits at
// byte 456.
VX_WV2_SLOT(ICoreWebView2Vtbl, get_Settings, 3);
VX_WV2_SLOT(ICoreWebView2Vtbl, get_Source, 4);
VX_WV2_SLOT(ICoreWebView2Vtbl, Navigate, 5);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_NavigationStarting, 7);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_ContentLoading, 9);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_NavigationCompleted, 15);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_ProcessFailed, 25);
VX_WV2_SLOT(ICoreWebView2Vtbl, AddScriptToExecuteOnDocumentCreated, 27);
VX_WV2_SLOT(ICoreWebView2Vtbl, ExecuteScript, 29);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_WebMessageReceived, 34);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_NewWindowRequested, 44);
VX_WV2_SLOT(ICoreWebView2Vtbl, add_WebResourceRequested, 55);
VX_WV2_SLOT(ICoreWebView2Vtbl, AddWebResourceRequestedFilter, 57);
VX_WV2_SLOT(ICoreWebView2Vtbl, remove_WindowCloseRequested, 60); // the last slot of the first version

struct ICoreWebView2SettingsVtbl {
    // Only setters are typed, each taking a BOOL by value. With a bare getter before each one,
    // every typed setter sits at an even slot.
    VX_WV2_UNKNOWN(ICoreWebView2Settings);
    Slot get_IsScriptEnabled;
    Slot put_IsScriptEnabled;
    Slot get_IsWebMessageEnabled;
    HRESULT(STDMETHODCALLTYPE* put_IsWebMessageEnabled)(ICoreWebView2Settings*, BOOL);
    Slot get_AreDefaultScriptDialogsEnabled;
    Slot put_AreDefaultScriptDialogsEnabled;
    Slot get_IsStatusBarEnabled;
    HRESULT(STDMETHODCALLTYPE* put_IsStatusBarEnabled)(ICoreWebView2Settings*, BOOL);
    Slot get_AreDevToolsEnabled;
    HRESULT(STDMETHODCALLTYPE* put_AreDevToolsEnabled)(ICoreWebView2Settings*, BOOL);
    Slot get_AreDefaultContextMenusEnabled;
    Slot put_AreDefaultContextMenusEnabled;
    Slot get_AreHostObjectsAllowed;
    HRESULT(STDMETHODCALLTYPE* put_AreHostObjectsAllowed)(ICoreWebView2Settings*, BOOL);
    Slot get_IsZoomControlEnabled;
    HRESULT(STDMETHODCALLTYPE* put_IsZoomControlEnabled)(ICoreWebView2Settings*, BOOL);
    Slot get_IsBuiltInErrorPageEnabled;
    Slot put_IsBuiltInErrorPageEnabled;
};
VX_WV2_SLOT(ICoreWebView2SettingsVtbl, put_IsWebMessageEnabled, 6);
VX_WV2_SLOT(ICoreWebView2SettingsVtbl, put_IsStatusBarEnabled, 10);
VX_WV2_SLOT(ICoreWebView2SettingsVtbl, put_AreDevToolsEnabled, 12);
VX_WV2_SLOT(ICoreWebView2SettingsVtbl, put_AreHostObjectsAllowed, 16);
VX_WV2_SLOT(ICoreWebView2SettingsVtbl, put_IsZoomControlEnabled, 18);
// put_IsBuiltInErrorPageEnabled is never typed, but checking it at 20 pins the end of the table.
VX_WV2_SLOT(ICoreWebView2SettingsVtbl, put_IsBuiltInErrorPageEnabled, 20);

// ---- event arguments, web requests and responses

struct ICoreWebView2ContentLoadingEventArgsVtbl {
    // Neither slot is typed or checked, so a content-loading argument offers only the IUnknown
    // methods through these declarations.
    VX_WV2_UNKNOWN(ICoreWebView2ContentLoadingEventArgs);
    Slot get_IsErrorPage;
    Slot get_NavigationId;
};

struct ICoreWebView2NavigationStartingEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2NavigationStartingEventArgs);
    // get_Uri hands back a runtime-allocated string and put_Cancel at 8 takes a BOOL; the slots
    // from get_IsRedirected to get_Cancel in between are bare.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2NavigationStartingEventArgs*, LPWSTR*);
    HRESULT(STDMETHODCALLTYPE* get_IsUserInitiated)(ICoreWebView2NavigationStartingEventArgs*, BOOL*);
    Slot get_IsRedirected;
    Slot get_RequestHeaders;
    Slot get_Cancel;
    HRESULT(STDMETHODCALLTYPE* put_Cancel)(ICoreWebView2NavigationStartingEventArgs*, BOOL);
    Slot get_NavigationId;
};
VX_WV2_SLOT(ICoreWebView2NavigationStartingEventArgsVtbl, get_Uri, 3);
VX_WV2_SLOT(ICoreWebView2NavigationStartingEventArgsVtbl, get_IsUserInitiated, 4);
VX_WV2_SLOT(ICoreWebView2NavigationStartingEventArgsVtbl, put_Cancel, 8);
// The bare get_NavigationId is checked only to pin the table's length; the same holds for the last
// checks on the other argument tables.
VX_WV2_SLOT(ICoreWebView2NavigationStartingEventArgsVtbl, get_NavigationId, 9);

struct ICoreWebView2NavigationCompletedEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2NavigationCompletedEventArgs);
    // Success comes as a BOOL and the web error status as a plain int, both through out pointers.
    HRESULT(STDMETHODCALLTYPE* get_IsSuccess)(ICoreWebView2NavigationCompletedEventArgs*, BOOL*);
    HRESULT(STDMETHODCALLTYPE* get_WebErrorStatus)(ICoreWebView2NavigationCompletedEventArgs*, int*);
    Slot get_NavigationId;
};
VX_WV2_SLOT(ICoreWebView2NavigationCompletedEventArgsVtbl, get_IsSuccess, 3);
VX_WV2_SLOT(ICoreWebView2NavigationCompletedEventArgsVtbl, get_WebErrorStatus, 4);
VX_WV2_SLOT(ICoreWebView2NavigationCompletedEventArgsVtbl, get_NavigationId, 5);

struct ICoreWebView2NewWindowRequestedEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2NewWindowRequestedEventArgs);
    // The URI comes as a runtime-allocated string; put_Handled at 6 and get_IsUserInitiated at 8
    // are the only other typed slots.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2NewWindowRequestedEventArgs*, LPWSTR*);
    Slot put_NewWindow;
    Slot get_NewWindow;
    HRESULT(STDMETHODCALLTYPE* put_Handled)(ICoreWebView2NewWindowRequestedEventArgs*, BOOL);
    Slot get_Handled;
    HRESULT(STDMETHODCALLTYPE* get_IsUserInitiated)(ICoreWebView2NewWindowRequestedEventArgs*, BOOL*);
    Slot GetDeferral;
    Slot get_WindowFeatures;
};
VX_WV2_SLOT(ICoreWebView2NewWindowRequestedEventArgsVtbl, get_Uri, 3);
VX_WV2_SLOT(ICoreWebView2NewWindowRequestedEventArgsVtbl, put_Handled, 6);
VX_WV2_SLOT(ICoreWebView2NewWindowRequestedEventArgsVtbl, get_IsUserInitiated, 8);
VX_WV2_SLOT(ICoreWebView2NewWindowRequestedEventArgsVtbl, get_WindowFeatures, 10);

struct ICoreWebView2WebMessageReceivedEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2WebMessageReceivedEventArgs);
    // get_Source at 3 and TryGetWebMessageAsString at 5 both hand back runtime-allocated strings;
    // the bare JSON getter at 4 keeps them apart.
    HRESULT(STDMETHODCALLTYPE* get_Source)(ICoreWebView2WebMessageReceivedEventArgs*, LPWSTR*);
    Slot get_WebMessageAsJson;
    HRESULT(STDMETHODCALLTYPE* TryGetWebMessageAsString)(ICoreWebView2WebMessageReceivedEventArgs*, LPWSTR*);
};
VX_WV2_SLOT(ICoreWebView2WebMessageReceivedEventArgsVtbl, get_Source, 3);
VX_WV2_SLOT(ICoreWebView2WebMessageReceivedEventArgsVtbl, TryGetWebMessageAsString, 5);

struct ICoreWebView2WebResourceRequestedEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2WebResourceRequestedEventArgs);
    // get_Request yields the request interface below; put_Response at 5 takes a response made by
    // the environment's CreateWebResourceResponse.
    HRESULT(STDMETHODCALLTYPE* get_Request)(ICoreWebView2WebResourceRequestedEventArgs*,
                                            ICoreWebView2WebResourceRequest**);
    Slot get_Response;
    HRESULT(STDMETHODCALLTYPE* put_Response)(ICoreWebView2WebResourceRequestedEventArgs*,
                                             ICoreWebView2WebResourceResponse*);
    Slot GetDeferral;
    Slot get_ResourceContext;
};
VX_WV2_SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, get_Request, 3);
VX_WV2_SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, put_Response, 5);
VX_WV2_SLOT(ICoreWebView2WebResourceRequestedEventArgsVtbl, get_ResourceContext, 7);

struct ICoreWebView2WebResourceRequestVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2WebResourceRequest);
    // The URI at 3 and the method at 5 are read as runtime-allocated strings; the bare setters
    // between them keep the offsets right.
    HRESULT(STDMETHODCALLTYPE* get_Uri)(ICoreWebView2WebResourceRequest*, LPWSTR*);
    Slot put_Uri;
    HRESULT(STDMETHODCALLTYPE* get_Method)(ICoreWebView2WebResourceRequest*, LPWSTR*);
    Slot put_Method;
    Slot get_Content;
    Slot put_Content;
    Slot get_Headers;
};
VX_WV2_SLOT(ICoreWebView2WebResourceRequestVtbl, get_Uri, 3);
VX_WV2_SLOT(ICoreWebView2WebResourceRequestVtbl, get_Method, 5);
VX_WV2_SLOT(ICoreWebView2WebResourceRequestVtbl, get_Headers, 9);

// Made by the environment (CreateWebResourceResponse); the host only hands
// it back.
struct ICoreWebView2WebResourceResponseVtbl {
    // No slot is typed; the check on put_ReasonPhrase at 9 only fixes the length.
    VX_WV2_UNKNOWN(ICoreWebView2WebResourceResponse);
    Slot get_Content;
    Slot put_Content;
    Slot get_Headers;
    Slot get_StatusCode;
    Slot put_StatusCode;
    Slot get_ReasonPhrase;
    Slot put_ReasonPhrase;
};
VX_WV2_SLOT(ICoreWebView2WebResourceResponseVtbl, put_ReasonPhrase, 9);

struct ICoreWebView2ProcessFailedEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2ProcessFailedEventArgs);
    // Its only extra slot, 3, writes the 32-bit ProcessFailedKind through an out pointer.
    HRESULT(STDMETHODCALLTYPE* get_ProcessFailedKind)(ICoreWebView2ProcessFailedEventArgs*, ProcessFailedKind*);
};
VX_WV2_SLOT(ICoreWebView2ProcessFailedEventArgsVtbl, get_ProcessFailedKind, 3);

struct ICoreWebView2AcceleratorKeyPressedEventArgsVtbl {
    VX_WV2_UNKNOWN(ICoreWebView2AcceleratorKeyPressedEventArgs);
    // The key event kind is read as a plain int and the key as a UINT virtual-key code;
    // put_Handled at 8, after three bare slots, takes a BOOL.
    HRESULT(STDMETHODCALLTYPE* get_KeyEventKind)(ICoreWebView2AcceleratorKeyPressedEventArgs*, int*);
    HRESULT(STDMETHODCALLTYPE* get_VirtualKey)(ICoreWebView2AcceleratorKeyPressedEventArgs*, UINT*);
    Slot get_KeyEventLParam;
    Slot get_PhysicalKeyStatus;
    Slot get_Handled;
    HRESULT(STDMETHODCALLTYPE* put_Handled)(ICoreWebView2AcceleratorKeyPressedEventArgs*, BOOL);
};
VX_WV2_SLOT(ICoreWebView2AcceleratorKeyPressedEventArgsVtbl, get_KeyEventKind, 3);
VX_WV2_SLOT(ICoreWebView2AcceleratorKeyPressedEventArgsVtbl, get_VirtualKey, 4);
VX_WV2_SLOT(ICoreWebView2AcceleratorKeyPressedEventArgsVtbl, put_Handled, 8);

// ---- interface ids

// {B96D755E-0319-4E92-A296-23436F46A1FC}
inline constexpr GUID kIidEnvironment = {0xb96d755e, 0x0319, 0x4e92, {0xa2, 0x96, 0x23, 0x43, 0x6f, 0x46, 0xa1, 0xfc}};
// {2FDE08A8-1E9A-4766-8C05-95A9CEB9D1C5}
inline constexpr GUID kIidEnvironmentOptions
    = {0x2fde08a8, 0x1e9a, 0x4766, {0x8c, 0x05, 0x95, 0xa9, 0xce, 0xb9, 0xd1, 0xc5}};
// {4D00C0D1-9434-4EB6-8078-8697A560334F}
inline constexpr GUID kIidController = {0x4d00c0d1, 0x9434, 0x4eb6, {0x80, 0x78, 0x86, 0x97, 0xa5, 0x60, 0x33, 0x4f}};
// {C979903E-D4CA-4228-92EB-47EE3FA96EAB}
inline constexpr GUID kIidController2 = {0xc979903e, 0xd4ca, 0x4228, {0x92, 0xeb, 0x47, 0xee, 0x3f, 0xa9, 0x6e, 0xab}};
// {76ECEACB-0462-4D94-AC83-423A6793775E}
inline constexpr GUID kIidWebView = {0x76eceacb, 0x0462, 0x4d94, {0xac, 0x83, 0x42, 0x3a, 0x67, 0x93, 0x77, 0x5e}};
// {E562E4F0-D7FA-43AC-8D71-C05150499F00}
inline constexpr GUID kIidSettings = {0xe562e4f0, 0xd7fa, 0x43ac, {0x8d, 0x71, 0xc0, 0x51, 0x50, 0x49, 0x9f, 0x00}};
// {4E8A3389-C9D8-4BD2-B6B5-124FEE6CC14D}
inline constexpr GUID kIidEnvironmentCompletedHandler
    = {0x4e8a3389, 0xc9d8, 0x4bd2, {0xb6, 0xb5, 0x12, 0x4f, 0xee, 0x6c, 0xc1, 0x4d}};
// {6C4819F3-C9B7-4260-8127-C9F5BDE7F68C}
inline constexpr GUID kIidControllerCompletedHandler
    = {0x6c4819f3, 0xc9b7, 0x4260, {0x81, 0x27, 0xc9, 0xf5, 0xbd, 0xe7, 0xf6, 0x8c}};
// {9ADBE429-F36D-432B-9DDC-F8881FBD76E3}
inline constexpr GUID kIidNavigationStartingHandler
    = {0x9adbe429, 0xf36d, 0x432b, {0x9d, 0xdc, 0xf8, 0x88, 0x1f, 0xbd, 0x76, 0xe3}};
// {364471E7-F2BE-4910-BDBA-D72077D51C4B}
inline constexpr GUID kIidContentLoadingHandler
    = {0x364471e7, 0xf2be, 0x4910, {0xbd, 0xba, 0xd7, 0x20, 0x77, 0xd5, 0x1c, 0x4b}};
// {D33A35BF-1C49-4F98-93AB-006E0533FE1C}
inline constexpr GUID kIidNavigationCompletedHandler
    = {0xd33a35bf, 0x1c49, 0x4f98, {0x93, 0xab, 0x00, 0x6e, 0x05, 0x33, 0xfe, 0x1c}};
// {D4C185FE-C81C-4989-97AF-2D3FA7AB5651}
inline constexpr GUID kIidNewWindowRequestedHandler
    = {0xd4c185fe, 0xc81c, 0x4989, {0x97, 0xaf, 0x2d, 0x3f, 0xa7, 0xab, 0x56, 0x51}};
// {57213F19-00E6-49FA-8E07-898EA01ECBD2}
inline constexpr GUID kIidWebMessageReceivedHandler
    = {0x57213f19, 0x00e6, 0x49fa, {0x8e, 0x07, 0x89, 0x8e, 0xa0, 0x1e, 0xcb, 0xd2}};
// {AB00B74C-15F1-4646-80E8-E76341D25D71}
inline constexpr GUID kIidWebResourceRequestedHandler
    = {0xab00b74c, 0x15f1, 0x4646, {0x80, 0xe8, 0xe7, 0x63, 0x41, 0xd2, 0x5d, 0x71}};
// {79E0AEA4-990B-42D9-AA1D-0FCC2E5BC7F1}
inline constexpr GUID kIidProcessFailedHandler
    = {0x79e0aea4, 0x990b, 0x42d9, {0xaa, 0x1d, 0x0f, 0xcc, 0x2e, 0x5b, 0xc7, 0xf1}};
// {05EA24BD-6452-4926-9014-4B82B498135D}
inline constexpr GUID kIidFocusChangedHandler
    = {0x05ea24bd, 0x6452, 0x4926, {0x90, 0x14, 0x4b, 0x82, 0xb4, 0x98, 0x13, 0x5d}};
// {B29C7E28-FA79-41A8-8E44-65811C76DCB2}
inline constexpr GUID kIidAcceleratorKeyPressedHandler
    = {0xb29c7e28, 0xfa79, 0x41a8, {0x8e, 0x44, 0x65, 0x81, 0x1c, 0x76, 0xdc, 0xb2}};
// {49511172-CC67-4BCA-9923-137112F4C4CC}
inline constexpr GUID kIidExecuteScriptCompletedHandler
    = {0x49511172, 0xcc67, 0x4bca, {0x99, 0x23, 0x13, 0x71, 0x12, 0xf4, 0xc4, 0xcc}};
// {B99369F3-9B11-47B5-BC6F-8E7895FCEA17}
inline constexpr GUID kIidAddScriptCompletedHandler
    = {0xb99369f3, 0x9b11, 0x47b5, {0xbc, 0x6f, 0x8e, 0x78, 0x95, 0xfc, 0xea, 0x17}};
// The event arguments, requests and responses are only ever received, never
// asked for by id.

} // namespace vx::wv2

// NOLINTEND(readability-identifier-naming)
