#pragma once
// The signals of a terminal program. Handlers may touch only what is prepared in advance,
// so the terminal's restore (a byte string and the termios found at start) is armed here
// and carried out with write() and tcsetattr() alone.
#include <termios.h>

#include <string_view>

namespace kax {

// Wake-up bytes the handlers write into the input thread's self-pipe.
inline constexpr char wake_break = 'b';   // SIGINT from outside: the break request
inline constexpr char wake_redraw = 'w';  // SIGWINCH, or SIGCONT without a stop of ours
inline constexpr char wake_retake = 'c';  // SIGCONT after our stop: push the keys, redraw
inline constexpr char wake_quit = 'q';    // not a signal: the input thread is to stop
inline constexpr char wake_blink = 't';   // not a signal: blinking cells need the timer

// Installs the handlers; wake_fd is the self-pipe's write end (non-blocking).
void install_terminal_signals(int wake_fd);
// Puts the previous handlers back.
void remove_terminal_signals();

// From now on a fatal signal restores the terminal: writes `restore` to tty_fd and puts
// `found` back; SIGCONT sets `raw` again. `restore` is copied.
void arm_terminal_restore(int tty_fd, const termios& found, const termios& raw,
                          std::string_view restore);
// The terminal has been restored in order: the handlers leave it alone.
void disarm_terminal_restore();

// The terminal went away without a SIGHUP (its input ended): the ending of a SIGHUP.
[[noreturn]] void end_as_hung_up();

}  // namespace kax
