#include "backends/terminal/terminal_platform.hpp"

#include <algorithm>
#include <cstdlib>

#include "platform/posix/report_line.hpp"

namespace kax {

namespace {

// What the environment tells of the terminal. A terminal of an 8-bit character set is sent
// plain ASCII. Inside GNU screen STY is set, and TMUX too where screen runs inside tmux: only
// TMUX alone says tmux is the nearest.
TerminalTraits traits_of_this_environment(InputCharset charset) {
    const bool inside_tmux = std::getenv("TMUX") != nullptr && std::getenv("STY") == nullptr;
    return traits_of_environment(std::getenv("TERM"), inside_tmux, charset != InputCharset::utf8);
}

}  // namespace

TerminalPlatform::TerminalPlatform(KeyRoute& route, bool plain_lines)
    : input_charset_(locale_input_charset()),
      display_(device_, signals_, traits_of_this_environment(input_charset_), plain_lines),
      input_(device_, display_, signals_, route) {
    int error = signals_.error();
    if (error == 0) error = device_.open();
    // Refused before anything of the terminal is taken over.
    if (error != 0) {
        report_failure("cannot start", error);
        refusal_ = exit_status_failure;
    }
}

// The terminal is closed after it has been given back, and before the handlers go.
TerminalPlatform::~TerminalPlatform() {
    stop_event_sources();
    hand_back();
}

StartCursor TerminalPlatform::start_cursor() {
    StartCursor start{};
    const std::optional<termios>& found = device_.found();
    if (!found) return start;
    // Plain lines ask the terminal nothing: every query is an escape sequence.
    if (display_.plain_lines()) {
        display_.set_client_echoes((found->c_lflag & ECHO) == 0);
        return start;
    }
    const TerminalReplies replies =
        device_.ask(start_queries(display_.traits()), display_.restore_string());
    display_.take_answers(replies);
    if (replies.cursor) {
        start.row = std::clamp(replies.cursor->first, 1, screen_rows);
        start.column = std::clamp(replies.cursor->second, 1, screen_columns);
    }
    return start;
}

void TerminalPlatform::take_over() {
    device_.take_over(display_.restore_string(), display_.traits().kitty_keyboard);
}

void TerminalPlatform::hand_back() {
    if (!device_.has_terminal()) return;
    display_.hand_back();
    device_.hand_back();
}

void TerminalPlatform::start_event_sources(CoreEvents& /*events: the keys go to the route*/) {
    KeyDecoder decoder;
    decoder.kitty = device_.keyboard_pushed();
    decoder.line_feed_is_enter = display_.plain_lines();
    decoder.charset = input_charset_;
    input_.start(decoder, device_.take_early_input());
}

}  // namespace kax
