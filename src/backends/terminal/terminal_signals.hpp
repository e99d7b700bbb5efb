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

// The handlers, installed for as long as this lives, and the self-pipe through which they
// (and the program's own threads) wake the input thread.
class TerminalSignals {
  public:
    TerminalSignals();
    ~TerminalSignals();  // the previous handlers back
    TerminalSignals(const TerminalSignals&) = delete;
    TerminalSignals& operator=(const TerminalSignals&) = delete;

    // 0, or the errno of the self-pipe that could not be made (too many open files): then
    // nothing is installed, and the program cannot start.
    int error() const { return error_; }

    int wake_read() const { return wake_read_; }
    // One of the wake-up bytes, from any thread.
    void wake(char what) const;

  private:
    int error_ = 0;
    int wake_read_ = -1;
    int wake_write_ = -1;  // non-blocking
};

// From now on a fatal signal restores the terminal: writes `restore` to tty_fd and puts
// `found` back; SIGCONT sets `raw` again. `restore` is copied.
void arm_terminal_restore(int tty_fd, const termios& found, const termios& raw,
                          std::string_view restore);
// The terminal has been restored in order: the handlers leave it alone.
void disarm_terminal_restore();

// The terminal went away without a SIGHUP (its input ended): the ending of a SIGHUP.
[[noreturn]] void end_as_hung_up();

}  // namespace kax
