#include "hosts/window_host.hpp"

#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "backends/window/font_file.hpp"
#include "backends/window/sdl_video.hpp"
#include "backends/window/window_platform.hpp"
#include "backends/window/window_signals.hpp"
#include "hosts/host.hpp"
#include "platform/posix/report_line.hpp"

namespace kax {

namespace {

// A display that accepts the connection and never answers (a frozen X server, a stuck
// forwarded display) cannot hold the start for longer.
constexpr auto window_start_limit = std::chrono::seconds(10);

int play_with_font(const VgaFont& font, const std::function<int(Platform&)>& story) {
    WindowSignals signals;  // before any other thread starts
    try {
        signals.guard_start_up(window_start_limit, [] {
            report_line("cannot open a window: the display does not answer (" +
                        std::to_string(window_start_limit.count()) + " seconds)");
            std::_Exit(exit_status_failure);
        });
    } catch (const std::system_error&) {
        report_line("Out of memory");  // as for every thread the machine refuses
        return exit_status_failure;
    }
    std::string error;
    const std::unique_ptr<SdlVideo> video = SdlVideo::open(error);
    signals.end_start_up();
    if (!video) {
        report_line(error);
        return exit_status_failure;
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

}  // namespace

int play_in_window(const std::function<int(Platform&)>& story) {
    try {
        const FontReading font = read_psf_file(std::string(console_font_path));
        if (!font.font) {
            report_line(font.error);
            return exit_status_failure;
        }
        return play_with_font(*font.font, story);
    } catch (const std::bad_alloc&) {
        // Before the story runs (its own reports cover the rest): the memory for the font,
        // the window or its pixels could not be had.
        report_line("Out of memory");
        return exit_status_failure;
    }
}

}  // namespace kax
