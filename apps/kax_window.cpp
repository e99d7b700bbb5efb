// kax-window: the game in a window of its own that looks like a PC colour text screen.
#include <cstdio>
#include <new>

#include "backends/window/font_file.hpp"
#include "frame/command_line.hpp"
#include "frame/frame.hpp"
#include "hosts/host.hpp"
#include "hosts/window_host.hpp"

int main(int argc, char** argv) {
    kax::PlayOptions play;
    if (const auto status = kax::handle_command_line(kax::Program::window, argc, argv, play)) {
        return *status;
    }
    if (const auto status = kax::prepare_process()) return *status;
    try {
        // Read before anything is opened: without its font the window cannot show a thing.
        const kax::FontReading font = kax::read_psf_file(std::string(kax::console_font_path));
        if (!font.font) {
            std::fprintf(stderr, "kax-window: %s\n", font.error.c_str());
            return kax::exit_error;
        }
        return kax::play_in_window(*font.font, kax::run_program);
    } catch (const std::bad_alloc&) {
        // Before the story runs (its own reports cover the rest): the memory for the font,
        // the window or its pixels could not be had.
        std::fputs("kax-window: Out of memory\n", stderr);
        return kax::exit_error;
    }
}
