#pragma once
// A Wayland compositor of the test's own (sway or weston on their headless back ends, in a
// runtime folder of its own), and programs started on it with no X display: the window's
// pixels from grim, keys from a virtual keyboard with a real XKB layout, and the close
// request as the compositor sends it. Sway refuses to run as root: as root it runs in a user
// namespace of its own, as uid 1000 there, and the test's clients reach it from outside.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "e2e/program_run.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {

enum class CompositorKind { sway, weston };

struct CompositorSetup {
    CompositorKind kind = CompositorKind::sway;
    int width = 1280;
    int height = 1024;
    int scale = 1;  // the output's scale (sway)
};

class Compositor {
  public:
    explicit Compositor(const CompositorSetup& setup = {});
    ~Compositor();
    Compositor(const Compositor&) = delete;
    Compositor& operator=(const Compositor&) = delete;

    bool running() const { return !display_.empty(); }
    // What a client needs to find the compositor.
    std::vector<std::string> environment() const;

    // Sway only. Keys by evdev code on a keyboard with the Swedish layout, there from the
    // compositor's start: "57" taps Space, "+42 26 -42" is Shift+Å.
    bool keys(const std::string& line);
    // The pixels inside the frame of the window of that app id, as the compositor shows
    // them; none while no such window shows.
    std::optional<Image> window_image(const std::string& app_id) const;
    // The close request of the focused window, as the compositor's own close binding sends it.
    bool close_focused();

  private:
    std::string dir_;
    std::string display_;   // the socket's name in dir_
    std::string sway_ipc_;  // the path of sway's IPC socket
    std::optional<ProgramRun> compositor_;
    std::optional<ProgramRun> keys_;  // the virtual keyboard, fed through keys_in_
    int keys_in_ = -1;
    int keys_out_ = -1;
};

}  // namespace kax::test
