#pragma once
// A window of the host's toolkit as the plugins that act on a window see
// it: a GtkWindow* on Linux, an HWND on Windows. Each platform's plugins
// turn it back into their own type.

namespace vx {

struct NativeWindow {
    void* handle = nullptr;
};

} // namespace vx
