/*
 * Wraps a closure as a WebView2 callback object. Handler<Interface, A, B> keeps the closure, an
 * interface id and an atomic count alongside an interface struct whose lpVtbl points at one static
 * table per specialization. QueryInterface, AddRef, Release and Invoke are static functions that
 * turn the interface pointer back into the object, and the final Release deletes it. CoString
 * holds a string that a runtime getter returns through an LPWSTR* and frees it with CoTaskMemFree.
 */
#pragma once
// A WebView2 handler of ours: a COM object answering one interface with a
// closure as its Invoke. The runtime holds its own references; the object
// goes when the last one is released.

#include <atomic>
#include <functional>
#include <type_traits>
#include <utility>

#include "webview/windows/webview2/webview2.h"

namespace vx::wv2 {

// Dereferencing lpVtbl gives const X##Vtbl&, and remove_cvref_t strips that to X##Vtbl, so Handler
// needs only the interface type to name its table.
template <class Interface>
using VtblOf = std::remove_cvref_t<decltype(*std::declval<Interface>().lpVtbl)>;

template <class Interface, class A, class B>
class Handler {
public:
    using Body = std::function<HRESULT(A, B)>;

    // A new handler with one reference, which the caller drops once it has
    // handed the handler over.
    static Interface* make(const GUID& iid, Body body)
    {
        // The count starts at 1 for the caller. For example, make gives 1, the runtime's AddRef
        // gives 2, drop gives 1, and the runtime's last Release reaches 0 and deletes.
        auto* handler = new Handler(iid, std::move(body));
        return &handler->face_;
    }
    // Goes through the vtable's Release, so dropping follows the same count the runtime uses.
    static void drop(Interface* face) { face->lpVtbl->Release(face); }

private:
    Handler(const GUID& iid, Body body) : iid_(iid), body_(std::move(body)) { }

    // If face_ stops being the first member, this cast returns the wrong address for every
    // callback.
    static Handler* self(Interface* face) { return reinterpret_cast<Handler*>(face); }

    static HRESULT STDMETHODCALLTYPE query(Interface* face, REFIID iid, void** out)
    {
        if (!out)
            return E_POINTER;
        // Only IUnknown and the id given to make are answered; any other id gets E_NOINTERFACE
        // with *out cleared.
        if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, self(face)->iid_)) {
            *out = face;
            // A successful QueryInterface hands out an owned reference, so the count rises here
            // and the caller's later Release balances it.
            add_ref(face);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    static ULONG STDMETHODCALLTYPE add_ref(Interface* face) { return ++self(face)->refs_; }
    static ULONG STDMETHODCALLTYPE release(Interface* face)
    {
        // The new count is kept in a local before the delete, so returning it never reads the
        // freed object.
        ULONG left = --self(face)->refs_;
        if (left == 0)
            delete self(face);
        return left;
    }
    static HRESULT STDMETHODCALLTYPE invoke(Interface* face, A a, B b)
    {
        // An empty closure answers S_OK rather than calling an empty std::function, which would
        // throw std::bad_function_call.
        return self(face)->body_ ? self(face)->body_(a, b) : S_OK;
    }

    // The order must match VX_WV2_UNKNOWN followed by Invoke: 0 QueryInterface, 1 AddRef, 2
    // Release, 3 Invoke. If the signatures differ from the interface's declaration, this
    // initializer does not compile.
    static constexpr VtblOf<Interface> kVtbl{&query, &add_ref, &release, &invoke};

    Interface face_{&kVtbl}; // first: the runtime's pointer is the object's
    std::atomic<ULONG> refs_{1};
    GUID iid_;
    Body body_;
};

using EnvironmentCompleted
    = Handler<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT, ICoreWebView2Environment*>;
using ControllerCompleted
    = Handler<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT, ICoreWebView2Controller*>;
using NavigationStarting
    = Handler<ICoreWebView2NavigationStartingEventHandler, ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using ContentLoading
    = Handler<ICoreWebView2ContentLoadingEventHandler, ICoreWebView2*, ICoreWebView2ContentLoadingEventArgs*>;
using NavigationCompleted
    = Handler<ICoreWebView2NavigationCompletedEventHandler, ICoreWebView2*, ICoreWebView2NavigationCompletedEventArgs*>;
using NewWindowRequested
    = Handler<ICoreWebView2NewWindowRequestedEventHandler, ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using WebMessageReceived
    = Handler<ICoreWebView2WebMessageReceivedEventHandler, ICoreWebView2*, ICoreWebView2WebMessageReceivedEventArgs*>;
using WebResourceRequested = Handler<ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                     ICoreWebView2WebResourceRequestedEventArgs*>;
using ProcessFailed
    = Handler<ICoreWebView2ProcessFailedEventHandler, ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using FocusChanged = Handler<ICoreWebView2FocusChangedEventHandler, ICoreWebView2Controller*, IUnknown*>;
using AcceleratorKeyPressed = Handler<ICoreWebView2AcceleratorKeyPressedEventHandler, ICoreWebView2Controller*,
                                      ICoreWebView2AcceleratorKeyPressedEventArgs*>;
using ScriptCompleted = Handler<ICoreWebView2ExecuteScriptCompletedHandler, HRESULT, LPCWSTR>;
using AddedScriptCompleted
    = Handler<ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler, HRESULT, LPCWSTR>;

// A string the runtime allocated for us, freed when it goes.
class CoString {
public:
    CoString() = default;
    // CoTaskMemFree accepts null, so a CoString that was never filled frees nothing.
    ~CoString() { CoTaskMemFree(text_); }
    CoString(const CoString&) = delete;
    CoString& operator=(const CoString&) = delete;
    // Pass this to a runtime getter taking LPWSTR*; the getter writes its allocation here and the
    // destructor frees it.
    LPWSTR* put() { return &text_; }
    // The view borrows text_, so it is invalid once this CoString is destroyed.
    std::wstring_view view() const { return text_ ? std::wstring_view(text_) : std::wstring_view(); }

private:
    LPWSTR text_ = nullptr;
};

} // namespace vx::wv2
