// kax: the game in the terminal it is started from.
#include "frame/frame.hpp"
#include "platform/terminal/terminal_platform.hpp"

int main() {
    kax::TerminalPlatform platform;
    return kax::run_program(platform.platform());
}
