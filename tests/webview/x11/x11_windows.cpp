// What the end-to-end test of the program needs from the X server that no
// stock tool gives without a window manager: whether a top-level window
// with a given title is on screen, and a close request the way a window
// manager sends it (WM_DELETE_WINDOW), so the program's own close handling
// runs.
//   x11_windows visible TITLE   exit 0 when such a window is viewable, 1 when not
//   x11_windows close TITLE     asks every window with that title to close
//                               (exit 1 when there is none)

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

std::string window_title(Display* display, Window window)
{
    Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
    Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::string title;
    if (XGetWindowProperty(display, window, net_wm_name, 0, 1024, False, utf8, &type, &format, &count, &after, &data)
            == Success
        && data) {
        if (type == utf8 && format == 8)
            title.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    if (!title.empty())
        return title;
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        title = name;
        XFree(name);
    }
    return title;
}

// Top-level windows carry the title; without a window manager they are
// the root's children, with one they sit one or two levels below.
void collect(Display* display, Window window, const std::string& title, int depth, std::vector<Window>& found)
{
    if (window_title(display, window) == title)
        found.push_back(window);
    if (depth == 3)
        return;
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        collect(display, children[i], title, depth + 1, found);
    if (children)
        XFree(children);
}

bool viewable(Display* display, Window window)
{
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

void request_close(Display* display, Window window)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "visible") != 0 && std::strcmp(argv[1], "close") != 0)) {
        std::fprintf(stderr, "usage: %s visible|close TITLE\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x11_windows: no display\n");
        return 2;
    }
    std::vector<Window> found;
    collect(display, DefaultRootWindow(display), argv[2], 0, found);

    int code = 1;
    if (std::strcmp(argv[1], "visible") == 0) {
        for (Window window : found) {
            if (viewable(display, window))
                code = 0;
        }
    } else {
        for (Window window : found)
            request_close(display, window);
        if (!found.empty())
            code = 0;
    }
    XCloseDisplay(display);
    return code;
}
