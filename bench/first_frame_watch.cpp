/*
 * Times a window's first settled frame as a separate X client. The constructor subscribes to map
 * events on the root window, Arm() empties the event queue just before the launch, and Wait()
 * picks the first mapped window with the title and hashes its pixels after each damage event.
 * Between calls only the connection and its queue carry over, so one watch can serve several
 * launches in turn.
 */
#include "bench/first_frame_watch.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>

#include <cstdint>
#include <cstring>
#include <poll.h>

namespace {

using Clock = std::chrono::steady_clock;

// A window that goes away while it is read is no error of the watch's.
int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool Titled(Display* display, Window window, const std::string& title)
{
    char* name = nullptr;
    bool same = false;
    if (XFetchName(display, window, &name) && name) {
        same = title == name;
        XFree(name);
    }
    if (same)
        return true;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* value = nullptr;
    const Atom netName = XInternAtom(display, "_NET_WM_NAME", False);
    // Accepts a property of any type but compares only 8-bit data, reading at most 256 * 4 = 1024
    // bytes.
    if (XGetWindowProperty(display, window, netName, 0, 256, False, AnyPropertyType, &type, &format, &count, &after,
                           &value) == Success &&
        value) {
        same = format == 8 && title == std::string(reinterpret_cast<char*>(value), count);
        XFree(value);
    }
    return same;
}

// A fingerprint of what the window shows now (FNV-1a over its pixels).
std::uint64_t Picture(Display* display, Window window)
{
    XWindowAttributes attributes{};
    // 0 stands for no picture; reading a window that isn't viewable can be an X error.
    if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable)
        return 0;
    XImage* image =
        XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image)
        return 0;
    std::uint64_t hash = 1469598103934665603ULL;
    const auto* bytes = reinterpret_cast<const unsigned char*>(image->data);
    const std::size_t size = std::size_t(image->bytes_per_line) * std::size_t(image->height);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ULL;
    XDestroyImage(image);
    return hash;
}

} // namespace

FirstFrameWatch::FirstFrameWatch(const std::string& display)
{
    display_ = XOpenDisplay(display.c_str());
    if (!display_)
        return;
    // The handler holds for the whole process; Xlib's default one would end it on a protocol
    // error.
    XSetErrorHandler(&IgnoreErrors);
    int errors = 0;
    if (!XDamageQueryExtension(display_, &damageEvents_, &errors))
        damageEvents_ = -1;
    XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
    // Has the server process the event selection before a program is started.
    XSync(display_, False);
}

void FirstFrameWatch::Arm()
{
    if (display_)
        XSync(display_, True);
}

FirstFrameWatch::~FirstFrameWatch()
{
    if (display_)
        XCloseDisplay(display_);
}

std::optional<Clock::time_point> FirstFrameWatch::Wait(const std::string& title, std::chrono::milliseconds settle,
                                                       std::chrono::milliseconds limit,
                                                       const std::function<void()>& onPicture)
{
    if (!Ready())
        return std::nullopt;
    const auto deadline = Clock::now() + limit;
    Window target = None;
    Damage damage = None;
    std::uint64_t shown = 0;
    Clock::time_point changed{};
    const auto look = [&] {
        const std::uint64_t now = Picture(display_, target);
        // Damage that leaves the pixels unchanged doesn't restart the settle time.
        if (now != 0 && now != shown) {
            shown = now;
            changed = Clock::now();
            if (onPicture)
                onPicture();
        }
    };
    std::optional<Clock::time_point> result;
    while (!result) {
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        // The result is when the picture changed, not now: with a settle of 400 ms, a picture read
        // at 120 ms is accepted at about 520 but reported as 120.
        if (target != None && shown != 0 && now - changed >= settle) {
            result = changed;
            break;
        }
        if (!XPending(display_)) {
            // Sleeps about a quarter of settle at most, then checks the time again. The added
            // millisecond offsets the rounding down, so the timeout is never zero.
            const auto wait = std::min(deadline - now, std::chrono::duration_cast<Clock::duration>(settle / 4));
            pollfd ready{ConnectionNumber(display_), POLLIN, 0};
            ::poll(&ready, 1, int(std::chrono::duration_cast<std::chrono::milliseconds>(wait).count()) + 1);
            if (!XPending(display_))
                continue;
        }
        XEvent event;
        XNextEvent(display_, &event);
        if (event.type == MapNotify && target == None && Titled(display_, event.xmap.window, title)) {
            target = event.xmap.window;
            damage = XDamageCreate(display_, target, XDamageReportNonEmpty);
            // The window may have painted before the damage object existed.
            look();
        } else if (event.type == damageEvents_ + XDamageNotify && target != None) {
            // Cleared before the picture is read: NonEmpty reports again only once the damage has
            // been emptied, so drawing during the read raises a new event.
            XDamageSubtract(display_, damage, None, None);
            look();
        }
    }
    if (damage != None)
        XDamageDestroy(display_, damage);
    return result;
}
