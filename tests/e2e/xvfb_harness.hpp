#pragma once
// An X server of the test's own (Xvfb on a display number it picks itself), kax-window
// started on it, and the player's side: keys from xdotool, the close button as a window
// manager sends it, and screenshots read back through Xlib.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/program_run.hpp"

typedef struct _XDisplay Display;

namespace kax::test {

inline constexpr auto window_deadline = std::chrono::seconds(10);

// Pixels as 0xRRGGBB, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    // Read through the window's colour map (an 8-bit screen): each pixel is a colour cell's.
    bool through_colour_map = false;
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A window's pixels now.
Image window_image(::Display* display, unsigned long window);

// How often the window's tests look again at what they wait for.
inline constexpr auto window_poll = std::chrono::milliseconds(20);

// Waits until the condition holds, looking again every `look_every`; false at the end of
// the time.
bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds within,
                std::chrono::milliseconds look_every = window_poll);

struct XvfbSetup {
    int width = 1280;
    int height = 1024;
    // Openbox, started on the display as a desktop has it (its title bars and frames, Alt+Tab,
    // iconify); without it a window takes the focus it is given.
    bool window_manager = false;
    // The left Shift repeats while held, as on keyboards whose modifier keys repeat; no other
    // key does. X repeats no key that sets a modifier, whatever xset says (setting it cancels
    // the key's repeat): here the key keeps its Shift_L but sets nothing in X. A client that
    // counts Shift from the key's own events (SDL) sees it held, and each repeat.
    bool shift_repeats = false;
    // The screen's depth: 24; 8 is PseudoColor, 30 TrueColor of 10 bits a channel.
    int depth = 24;
    // The class of the screen's default visual (X.h's TrueColor, DirectColor, ...); none:
    // Xvfb's own for the depth.
    std::optional<int> visual_class{};
};

class Xvfb {
  public:
    // A screen of the size, the Swedish keyboard layout, no auto-repeat (but for the Shift
    // that repeats, where asked).
    explicit Xvfb(const XvfbSetup& setup = {});
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return x_ != nullptr; }
    const std::string& display() const { return display_; }
    // Runs an X client program (xdotool, setxkbmap, ...) on this display; its exit status.
    int run_client(const std::vector<std::string>& arguments) const;
    ::Display* connection() const { return x_; }
    // A panel along the bottom edge, its strut taking that many rows from the work area, as
    // a desktop's task bar does; true once the window manager has made the work area smaller.
    bool add_panel(int height);
    // Another client's window, to move the focus to.
    unsigned long add_other_window();
    // The window that has the keyboard focus.
    unsigned long focused_window() const;

  private:
    pid_t pid_ = -1;
    pid_t window_manager_ = -1;
    std::string display_;  // ":N"
    ::Display* x_ = nullptr;
};

// How kax-window is started; DISPLAY is the Xvfb's unless the environment names another.
using WindowStart = ProgramStart;

// Where a window stands on the screen: its client area, and the frame around it (the
// window manager's _NET_FRAME_EXTENTS; none without one).
struct WindowPlace {
    int x = 0, y = 0, width = 0, height = 0;
    int frame_left = 0, frame_right = 0, frame_top = 0, frame_bottom = 0;
};

class WindowRun {
  public:
    WindowRun(const Xvfb& x, const WindowStart& how = {});
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    pid_t pid() const { return program_.pid(); }
    // Waits for the program's visible window and gives it the keyboard; false when none
    // comes or it does not take the focus.
    bool find_and_focus();
    unsigned long window() const { return window_; }
    // xdotool with these arguments (after the command's name), with --sync waits of its own.
    bool xdotool(const std::vector<std::string>& arguments) const;
    // The window's pixels now.
    Image screenshot() const;
    WindowPlace place() const;
    // A text property of the window as it is stored: its type's name and its bytes.
    std::pair<std::string, std::string> text_property(const char* name) const;
    // The number of 32-bit items of a property of the window.
    std::size_t property_items(const char* name) const;
    // Whether the mouse pointer shows (XFixes' cursor image has a pixel that is not clear).
    bool pointer_shows() const;
    // The program's context switches so far, of all its threads: its wake-ups.
    long context_switches() const;
    // Waits until the program has not woken for `quiet` (the sound device closed, nothing
    // blinking).
    bool wait_asleep(std::chrono::milliseconds quiet) const;
    // Waits until the window's pixels satisfy the test.
    bool wait_for_image(const std::function<bool(const Image&)>& shows,
                        std::chrono::milliseconds within = window_deadline) const;
    // The close button: WM_DELETE_WINDOW in a WM_PROTOCOLS message, as a window manager
    // sends it.
    void press_close_button() const;
    // The exit status once the program has ended within the time (-n for an end by signal n,
    // which a program's own ending never gives); none otherwise.
    std::optional<int> wait_exit(std::chrono::milliseconds within = window_deadline);
    // What the program wrote to standard error.
    std::string errors() const;

  private:
    const Xvfb& x_;
    ProgramRun program_;
    unsigned long window_ = 0;
};

}  // namespace kax::test
