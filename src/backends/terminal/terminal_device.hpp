#pragma once
// The terminal the game is played on, from its opening to its handing back: /dev/tty (or the
// terminal of a standard stream), the settings found on it, raw mode, the kitty keyboard
// flags pushed and popped, and the restore string the signal handlers keep armed to match.
// Owns the descriptor.
#include <termios.h>

#include <atomic>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "backends/terminal/screen_painter.hpp"
#include "backends/terminal/terminal_queries.hpp"

namespace kax {

class TerminalDevice {
  public:
    TerminalDevice() = default;
    ~TerminalDevice();  // the terminal closed
    TerminalDevice(const TerminalDevice&) = delete;
    TerminalDevice& operator=(const TerminalDevice&) = delete;

    // Opens the controlling terminal, or without one the terminal of a standard stream, if it
    // is ours. 0, or the errno when the system had no room for a descriptor.
    int open();
    bool has_terminal() const { return fd_ >= 0; }
    int fd() const { return fd_; }

    // The settings the terminal had, read once: raw mode is made from them, and they come
    // back. None without a terminal.
    const std::optional<termios>& found();
    TerminalSize size() const;
    // Nothing more goes out once the terminal has hung up. The display's mutex is held where
    // the input thread writes too.
    void write(std::string_view bytes);

    // Asks the batch in raw mode, then puts the settings found back; `restore` is the string
    // a fatal signal meanwhile writes.
    TerminalReplies ask(const QueryBatch& batch, std::string restore);
    // Raw mode (ISIG off: the tty's break check), and with `kitty` the keyboard flags;
    // `restore` is what a fatal signal writes from now on, the flags' pop added while they
    // are on.
    void take_over(std::string restore, bool kitty);
    // Back from a stop (the handler set raw mode again): the flags pushed again. Under the
    // display's mutex, from the input thread.
    void push_keyboard_again();
    // The flags popped and the settings found back; the handlers leave the terminal alone.
    void hand_back();

    bool keyboard_pushed() const { return kitty_pushed_; }
    // The keys typed while the terminal answered, for the input thread to decode first.
    std::string take_early_input() { return std::exchange(early_input_, {}); }

  private:
    void arm_restore();
    void push_keyboard_flags();
    void pop_keyboard_flags();

    int fd_ = -1;                    // -1: no terminal at all
    std::atomic<bool> gone_{false};  // hung up: write nothing more
    std::optional<termios> found_;
    termios raw_{};
    bool raw_on_ = false;
    bool kitty_pushed_ = false;  // our flags are on the terminal's stack
    std::string restore_;        // the hand-back a fatal signal writes, the flags' pop apart
    std::string early_input_;
};

}  // namespace kax
