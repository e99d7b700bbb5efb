#include "hosts/terminal_host.hpp"

namespace kax {

TerminalHost::TerminalHost(bool plain_lines)
    : terminal_(host_, plain_lines),
      platform_(host_.platform(terminal_, terminal_, terminal_, terminal_)) {
    // With no terminal to show the console on, both streams count as redirected.
    host_.streams().set_console_rule(terminal_.has_terminal() ? ConsoleRule::terminal
                                                              : ConsoleRule::none);
}

// The event sources stop while the terminal is still there; the terminal then gives itself
// back as it goes.
TerminalHost::~TerminalHost() {
    host_.stop_event_sources();
}

}  // namespace kax
