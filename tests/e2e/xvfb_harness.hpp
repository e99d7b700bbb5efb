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

typedef struct _XDisplay Display;

namespace kax::test {

inline constexpr auto window_deadline = std::chrono::seconds(10);

// Pixels as 0xRRGGBB, row after row.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// A window's pixels now.
Image window_image(::Display* display, unsigned long window);

// Waits until the condition holds, looking again every few milliseconds; false at the end
// of the time.
bool wait_until(const std::function<bool()>& holds, std::chrono::milliseconds within);

class Xvfb {
  public:
    // A 1280x1024 screen, the Swedish keyboard layout, no auto-repeat; no window manager, so
    // a window takes the focus it is given.
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return x_ != nullptr; }
    const std::string& display() const { return display_; }
    // Runs an X client program (xdotool, setxkbmap, ...) on this display; its exit status.
    int run_client(const std::vector<std::string>& arguments) const;
    ::Display* connection() const { return x_; }

  private:
    pid_t pid_ = -1;
    std::string display_;  // ":N"
    ::Display* x_ = nullptr;
};

struct WindowStart {
    std::vector<std::string> environment{};  // NAME=value, added for the program
    std::string input_file{};                // standard input from this file; empty: /dev/null
    std::string output_file{};               // standard output to this file; empty: /dev/null
};

class WindowRun {
  public:
    WindowRun(const Xvfb& x, const WindowStart& how = {});
    ~WindowRun();
    WindowRun(const WindowRun&) = delete;
    WindowRun& operator=(const WindowRun&) = delete;

    pid_t pid() const { return pid_; }
    // Waits for the program's visible window and gives it the keyboard; false when none
    // comes or it does not take the focus.
    bool find_and_focus();
    unsigned long window() const { return window_; }
    // xdotool with these arguments (after the command's name), with --sync waits of its own.
    bool xdotool(const std::vector<std::string>& arguments) const;
    // The window's pixels now.
    Image screenshot() const;
    // Waits until the window's pixels satisfy the test.
    bool wait_for_image(const std::function<bool(const Image&)>& shows,
                        std::chrono::milliseconds within = window_deadline) const;
    // The close button: WM_DELETE_WINDOW in a WM_PROTOCOLS message, as a window manager
    // sends it.
    void press_close_button() const;
    // The exit status once the program has ended within the time; none otherwise.
    std::optional<int> wait_exit(std::chrono::milliseconds within = window_deadline);
    // What the program wrote to standard error.
    std::string errors() const;

  private:
    const Xvfb& x_;
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
    unsigned long window_ = 0;
    std::string errors_path_;
};

}  // namespace kax::test
