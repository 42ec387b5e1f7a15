#pragma once
// The stand-in WebView2 runtime the Windows web-view tests load in place of
// the real one: a client library built from the program's own interface
// declarations, exporting the environment-creation entry the loader calls.
// It draws nothing and runs no script; it records what the host asks of it
// and lets a test play the page's part. Everything runs on the thread that
// created the environment, as with the real runtime.

#include <windows.h>

#include <string>
#include <vector>

namespace vx::standin {

struct Settings {
    bool web_messages = true;
    bool status_bar = true;
    bool dev_tools = true;
    bool host_objects = true;
    bool zoom_control = true;
};

struct View {
    HWND parent = nullptr;
    bool visible = false;
    RECT bounds{};
    bool transparent = false; // default background with alpha 0
    bool closed = false;
    int focus_moves = 0;
    std::wstring source;                   // the document now shown
    std::vector<std::wstring> navigations; // asked by the host with Navigate
    std::vector<std::wstring> filters;     // web-resource filters
    std::vector<std::wstring> added_scripts;
    std::vector<std::wstring> scripts; // executed in the document
    Settings settings;
};

// Cumulative over the process: views keep their index.
struct State {
    std::vector<View> views;
    std::wstring user_data_folder; // as the host gave it
    int environments = 0;
    int kind = -1; // runtime kind the host passed: 0 installed, 1 explicit folder
    bool had_options = false;
    std::wstring target_version; // read from the host's options
};

// An entry of the loaded stand-in, by name.
template <class T>
T symbol(HMODULE module, const char* name)
{
    return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Response {
    bool intercepted = false; // a filter of the host matched and it answered
    int status = 0;
    std::wstring headers;
    std::string body;
};

} // namespace vx::standin

// The test's side, looked up by name in the loaded stand-in.
extern "C" {
// Everything recorded so far; valid until the next call into the stand-in.
using VxStandinState = const vx::standin::State*(__cdecl*)();
// The next environment creation fails with `result` (S_OK: succeeds again).
using VxStandinFailEnvironment = void(__cdecl*)(HRESULT result);
// The page of view `index` posts `text` from the document at `source`.
using VxStandinPostMessage = void(__cdecl*)(int index, const wchar_t* source, const wchar_t* text);
// The page of view `index` asks for `uri` (a script, an image ...).
using VxStandinRequest = void(__cdecl*)(int index, const wchar_t* uri, vx::standin::Response* out);
// The page of view `index` navigates itself to `uri` (a link, a script);
// true when the host let it.
using VxStandinNavigateFromPage = bool(__cdecl*)(int index, const wchar_t* uri, bool user);
// The two halves of such a navigation, with the old page still there in
// between: asked (true when the host let it), then committed and
// completed.
using VxStandinStartNavigation = bool(__cdecl*)(int index, const wchar_t* uri);
using VxStandinFinishNavigation = void(__cdecl*)(int index, const wchar_t* uri);
// The page of view `index` opens `uri` in a new window; true when the host
// handled it (no window of the runtime's own).
using VxStandinOpenWindow = bool(__cdecl*)(int index, const wchar_t* uri, bool user);
// The renderer of view `index` exits.
using VxStandinFailRenderer = void(__cdecl*)(int index);
}
