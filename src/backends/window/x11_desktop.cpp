/*
 * Asks the X server, through Xlib, what SDL does not tell, and sets the window's name there. The
 * functions given an SDL window first turn it into a display and a window id with x_window_of, and
 * give an empty answer or do nothing where there is none. What a window manager says is read from
 * properties through one helper, long_property, whose empty list stands for every kind of failure.
 * x_display_refusal needs no window, since it opens and closes a connection of its own, and the
 * error handler installed at the end holds for the whole process.
 */
#include "backends/window/x11_desktop.hpp"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <X11/Xutil.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "backends/window/x11_window.hpp"

namespace kax {

namespace {

// A window manager answers the request at once; a desktop that does not must not hold the
// start up for long.
constexpr auto frame_answer_bound = std::chrono::milliseconds(250);
// With the bound above this makes at most about 125 reads (250 / 2) before the wait is given up.
constexpr auto frame_answer_poll = std::chrono::milliseconds(2);
constexpr int frame_extents_fields = 4;  // left, right, top, bottom

// A property of 32-bit items (longs, as Xlib hands them), at most `most` of them.
std::vector<long> long_property(::Display* d, ::Window w, const char* name, Atom type, long most) {
    // XGetWindowProperty counts its length in 32-bit units, so `most` is a number of items, and a
    // longer property is cut there. A property that is missing or of another type gives an empty
    // list.
    Atom actual = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::vector<long> out;
    if (XGetWindowProperty(d, w, XInternAtom(d, name, False), 0, most, False, type, &actual,
                           &format, &count, &after, &data) == Success &&
        data != nullptr && format == 32) {
        // Xlib hands format 32 over as an array of long even where a long has 64 bits, so reading
        // it as int32_t would take the padding for items.
        const auto* items = reinterpret_cast<const long*>(data);
        out.assign(items, items + count);
    }
    // Xlib's buffer is freed even when its format was not the one wanted; the items are copied by
    // then.
    if (data != nullptr) XFree(data);
    return out;
}

bool supports(::Display* d, const char* hint) {
    constexpr long most_hints = 4096;
    const Atom wanted = XInternAtom(d, hint, False);
    for (const long a :
         long_property(d, DefaultRootWindow(d), "_NET_SUPPORTED", XA_ATOM, most_hints)) {
        if (static_cast<Atom>(a) == wanted) return true;
    }
    return false;
}

bool manager_runs(::Display* d) {
    return !long_property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1)
                .empty();
}

// Xlib takes a plain function: the handler it replaced is kept where that function finds it.
XErrorHandler handler_before_ours = nullptr;

// Returning 0 lets the program go on, where Xlib's default handler would end it. Both the error
// and the request must match; anything else goes to the handler that was there before.
int pass_over_gone_window_wakeups(::Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return handler_before_ours != nullptr ? handler_before_ours(display, error) : 0;
}

}  // namespace

bool window_manager_runs(SDL_Window* window) {
    const std::optional<XWindow> x = x_window_of(window);
    return x && manager_runs(x->display);
}

std::optional<FrameExtents> frame_extents_before_showing(SDL_Window* window) {
    const std::optional<XWindow> x = x_window_of(window);
    if (!x || !manager_runs(x->display) || !supports(x->display, "_NET_REQUEST_FRAME_EXTENTS")) {
        return std::nullopt;
    }
    ::Display* d = x->display;
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = x->window;
    request.xclient.message_type = XInternAtom(d, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    // A client message to the root window with these two masks is how EWMH requests reach the
    // window manager. The answer comes as a property on our own window.
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &request);
    XFlush(d);
    // Read back as a property, so that SDL's events stay in its queue.
    const auto deadline = std::chrono::steady_clock::now() + frame_answer_bound;
    do {
        const std::vector<long> e =
            long_property(d, x->window, "_NET_FRAME_EXTENTS", XA_CARDINAL, frame_extents_fields);
        // Fewer than four fields means no answer yet, and the wait goes on.
        if (e.size() == frame_extents_fields) {
            return FrameExtents{static_cast<int>(e[0]), static_cast<int>(e[1]),
                                static_cast<int>(e[2]), static_cast<int>(e[3])};
        }
        std::this_thread::sleep_for(frame_answer_poll);
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

bool focus_elsewhere(SDL_Window* window) {
    const std::optional<XWindow> x = x_window_of(window);
    if (!x) return false;
    ::Window focus = None;
    int revert = 0;
    XGetInputFocus(x->display, &focus, &revert);
    // None and PointerRoot name no particular window, so they do not count as the focus being
    // elsewhere.
    return focus != None && focus != PointerRoot && focus != x->window;
}

std::optional<PixelSize> x_window_size(SDL_Window* window) {
    const std::optional<XWindow> x = x_window_of(window);
    if (!x) return std::nullopt;
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(x->display, x->window, &attributes) == 0) return std::nullopt;
    return PixelSize{attributes.width, attributes.height};
}

bool keyboard_grabbed_away(const SDL_SysWMmsg& message) {
    if (message.subsystem != SDL_SYSWM_X11) return false;
    const XEvent& e = message.msg.x11.event;
    // The mode tells a grab from an ordinary change of focus, which comes as FocusOut with
    // NotifyNormal.
    return e.type == FocusOut && e.xfocus.mode == NotifyGrab;
}

void set_window_name(SDL_Window* window, const std::string& utf8) {
    const std::optional<XWindow> x = x_window_of(window);
    if (!x) return;
    char* list[] = {const_cast<char*>(utf8.c_str())};
    XTextProperty name{};
    // Only negative results are failures. A positive one counts characters that could not be
    // converted, and the name is still set with substitutes for them.
    if (Xutf8TextListToTextProperty(x->display, list, 1, XStdICCTextStyle, &name) < Success) {
        return;
    }
    XSetWMName(x->display, x->window, &name);
    XFree(name.value);
    XFlush(x->display);
}

std::optional<std::string> x_display_refusal() {
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || *name == '\0') return std::nullopt;
    // Cleared so that a value found after XOpenDisplay fails comes from that attempt. If it is
    // still 0, no system call failed and the server itself turned the connection down.
    errno = 0;
    ::Display* d = XOpenDisplay(name);
    if (d != nullptr) {
        XCloseDisplay(d);
        return std::nullopt;
    }
    if (errno == 0) return std::string("the X display ") + name + " refuses the connection";
    return std::string("cannot connect to the X display ") + name + ": " + std::strerror(errno);
}

void pass_over_wakeups_to_gone_windows() {
    // A second call must not install the handler again: it would be kept as its own predecessor
    // and call itself without end.
    if (handler_before_ours != nullptr) return;
    handler_before_ours = XSetErrorHandler(pass_over_gone_window_wakeups);
}

}  // namespace kax
