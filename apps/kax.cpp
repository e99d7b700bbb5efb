// kax: the game in the terminal it is started from.
#include "frame/command_line.hpp"
#include "frame/frame.hpp"
#include "platform/terminal/terminal_platform.hpp"

int main(int argc, char** argv) {
    if (const auto status = kax::handle_command_line(kax::Program::terminal, argc, argv)) {
        return *status;
    }
    kax::TerminalPlatform platform;
    if (const auto status = platform.refusal()) return *status;
    return platform.exit_status(kax::run_program(platform.platform()));
}
