#include "hosts/terminal_host.hpp"

#include <unistd.h>

#include "backends/terminal/transcript_text.hpp"

namespace kax {

TerminalHost::TerminalHost(bool plain_lines)
    : terminal_(host_, plain_lines),
      platform_(host_.platform(terminal_, terminal_, terminal_, terminal_)) {
    // With no terminal to show the console on, both streams count as redirected.
    host_.streams().set_console_rule(terminal_.has_terminal() ? ConsoleRule::terminal
                                                              : ConsoleRule::none);
    // A terminal that is not ours (kax &) still shows the transcript in its own characters.
    if (!terminal_.has_terminal() && ::isatty(STDOUT_FILENO) == 1) {
        host_.streams().set_output_recode([this](std::span<const uint8_t> bytes) {
            return transcript_for_terminal(bytes, terminal_.traits());
        });
    }
}

// The event sources stop while the terminal is still there; the terminal then gives itself
// back as it goes.
TerminalHost::~TerminalHost() {
    host_.stop_event_sources();
}

}  // namespace kax
