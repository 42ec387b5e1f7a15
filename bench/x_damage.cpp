// Counts what a program draws on the X display, from outside it: the damage
// that the X server reports for the given windows over a span, grouped into
// frames (reports closer together than kFrameGapMs belong to one frame) and
// the pixels each frame changed (the union of its rectangles).
//   x_damage SECONDS WINDOW...
// prints one JSON line: {"seconds":S,"windows":[{"id":W,"frames":N,"pixels":P},...]}
// where P is the total over the span. A window that goes away is reported
// with what it drew until then.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <X11/extensions/Xfixes.h>
#include <poll.h>

namespace {

constexpr Time kFrameGapMs = 4;

struct Counts {
    Damage damage = 0;
    long frames = 0;
    double pixels = 0;
    std::vector<XRectangle> pending; // the rectangles of the frame being gathered
    Time last = 0;
};

// A window that is gone: its count stops there.
int on_error(Display*, XErrorEvent*)
{
    return 0;
}

// The area of the union of the rectangles.
double area_of(Display* display, std::vector<XRectangle>& rects)
{
    if (rects.empty())
        return 0;
    XserverRegion region = XFixesCreateRegion(display, rects.data(), static_cast<int>(rects.size()));
    int count = 0;
    XRectangle* parts = XFixesFetchRegion(display, region, &count);
    double area = 0;
    for (int i = 0; i < count; ++i)
        area += static_cast<double>(parts[i].width) * parts[i].height;
    if (parts)
        XFree(parts);
    XFixesDestroyRegion(display, region);
    return area;
}

void close_frame(Display* display, Counts& counts)
{
    if (counts.pending.empty())
        return;
    counts.frames += 1;
    counts.pixels += area_of(display, counts.pending);
    counts.pending.clear();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: x_damage SECONDS WINDOW...\n");
        return 2;
    }
    const double seconds = std::strtod(argv[1], nullptr);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "x_damage: cannot open the display\n");
        return 1;
    }
    int damage_event = 0;
    int damage_error = 0;
    int fixes_event = 0;
    int fixes_error = 0;
    if (!XDamageQueryExtension(display, &damage_event, &damage_error)
        || !XFixesQueryExtension(display, &fixes_event, &fixes_error)) {
        std::fprintf(stderr, "x_damage: the display has no DAMAGE or XFIXES extension\n");
        return 1;
    }
    XSetErrorHandler(on_error);

    std::map<Drawable, Counts> windows;
    std::vector<Drawable> order;
    for (int i = 2; i < argc; ++i) {
        const auto id = static_cast<Drawable>(std::strtoul(argv[i], nullptr, 0));
        order.push_back(id);
        windows[id].damage = XDamageCreate(display, id, XDamageReportRawRectangles);
    }
    XSync(display, False);

    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    pollfd watch{ConnectionNumber(display), POLLIN, 0};
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != damage_event + XDamageNotify)
                continue;
            const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
            auto found = windows.find(notify.drawable);
            if (found == windows.end())
                continue;
            Counts& counts = found->second;
            if (!counts.pending.empty() && notify.timestamp - counts.last > kFrameGapMs)
                close_frame(display, counts);
            counts.pending.push_back(notify.area);
            counts.last = notify.timestamp;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        poll(&watch, 1, static_cast<int>(std::min<long>(left.count(), 50)));
    }

    std::string out = "{\"seconds\":" + std::to_string(seconds) + ",\"windows\":[";
    for (std::size_t i = 0; i < order.size(); ++i) {
        Counts& counts = windows[order[i]];
        close_frame(display, counts);
        char line[160];
        std::snprintf(line, sizeof line, "%s{\"id\":%lu,\"frames\":%ld,\"pixels\":%.0f}", i ? "," : "",
                      static_cast<unsigned long>(order[i]), counts.frames, counts.pixels);
        out += line;
    }
    out += "]}";
    std::puts(out.c_str());
    XCloseDisplay(display);
    return 0;
}
