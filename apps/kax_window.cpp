// kax-window: the game in a window of its own that looks like a PC colour text screen.
#include "frame/frame.hpp"
#include "hosts/command_line.hpp"
#include "hosts/host.hpp"
#include "hosts/window_host.hpp"
#include "platform/posix/report_line.hpp"

int main(int argc, char** argv) {
    kax::name_reports("kax-window");
    kax::PlayOptions play;
    if (const auto status = kax::handle_command_line(kax::Program::window, argc, argv, play)) {
        return *status;
    }
    if (const auto status = kax::prepare_process()) return *status;
    return kax::play_in_window(kax::run_program);
}
