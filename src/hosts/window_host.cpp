#include "hosts/window_host.hpp"

#include <memory>
#include <new>
#include <string>

#include "backends/window/font_file.hpp"
#include "backends/window/sdl_video.hpp"
#include "backends/window/window_platform.hpp"
#include "backends/window/window_signals.hpp"
#include "hosts/host.hpp"
#include "platform/posix/report_line.hpp"

namespace kax {

namespace {

int play_with_font(const VgaFont& font, const std::function<int(Platform&)>& story) {
    WindowSignals signals;  // before any other thread starts
    std::string error;
    const std::unique_ptr<SdlVideo> video = SdlVideo::open(error);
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
