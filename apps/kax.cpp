// kax: the game in the terminal it is started from.
#include "frame/frame.hpp"
#include "hosts/command_line.hpp"
#include "hosts/host.hpp"
#include "hosts/terminal_host.hpp"
#include "platform/posix/report_line.hpp"

// Each start-up step may hand back an exit status, which ends the process before the game runs.
int main(int argc, char** argv) {
    kax::name_reports("kax");
    kax::PlayOptions play;
    if (const auto status = kax::handle_command_line(kax::Program::terminal, argc, argv, play)) {
        return *status;
    }
    if (const auto status = kax::prepare_process()) return *status;
    kax::TerminalHost host(play.plain_lines);
    // The host already exists here, so a refusal still runs its destructor, but run_program is
    // never reached.
    if (const auto status = host.refusal()) return *status;
    return host.exit_status(kax::run_program(host.platform()));
}
