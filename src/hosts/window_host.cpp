#include "hosts/window_host.hpp"

#include <cstdio>
#include <memory>
#include <string>

#include "backends/window/sdl_video.hpp"
#include "backends/window/window_platform.hpp"
#include "backends/window/window_signals.hpp"
#include "hosts/host.hpp"

namespace kax {

namespace {

constexpr int exit_status_no_window = 1;

}  // namespace

int play_in_window(const VgaFont& font, const std::function<int(Platform&)>& story) {
    WindowSignals signals;  // before any other thread starts
    std::string error;
    const std::unique_ptr<SdlVideo> video = SdlVideo::open(error);
    if (!video) {
        std::fprintf(stderr, "kax-window: %s\n", error.c_str());
        return exit_status_no_window;
    }
    Host host;
    // The game's streams stay in its window unless they are a file or a pipe.
    host.streams().set_console_rule(ConsoleRule::window);
    WindowPlatform window(font, *video, signals, host, host.tone());
    // The window is the tone device too, in front of the host's: a tune silences a bell.
    const Platform hosted = host.platform(window, window, window, window);
    Platform platform{hosted.display, hosted.bell,    hosted.keyboard, hosted.waiter,
                      window,         hosted.streams, hosted.printer,  hosted.process};
    const int status = window.run(platform, story);
    host.stop_event_sources();
    return status;
}

}  // namespace kax
