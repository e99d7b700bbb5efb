#pragma once
// The display on the terminal: the grid drawn by the painter (diffed, one write a page), or
// the console as plain lines for a terminal that cannot draw it; the bell; the redraws the
// input thread does between pages (a resize, a stop, the blink's turns); the last page left
// standing at the end. The story's thread and the input thread share it under its mutex.
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "backends/terminal/blink_timer.hpp"
#include "backends/terminal/plain_lines.hpp"
#include "backends/terminal/screen_painter.hpp"
#include "backends/terminal/terminal_device.hpp"
#include "backends/terminal/terminal_replies.hpp"
#include "backends/terminal/terminal_signals.hpp"
#include "platform/display.hpp"

namespace kax {

class TerminalDisplay {
  public:
    // plain_lines: the console as plain lines, which a terminal that cannot draw the grid
    // (TERM=dumb) gets anyway.
    TerminalDisplay(TerminalDevice& device, const TerminalSignals& signals,
                    const TerminalTraits& terminal, bool plain_lines);

    // What the terminal can do: the environment's word, then its answers at start.
    const TerminalTraits& traits() const { return painter_.terminal; }
    void take_answers(const TerminalReplies& replies);
    bool plain_lines() const { return plain_.has_value(); }
    // Plain lines: the terminal was found with its echo off, showing what is typed itself.
    void set_client_echoes(bool echoes);
    // What a fatal signal leaves on the terminal, as the hand-back would.
    std::string restore_string() const;

    // The story's thread.
    void present(const ScreenPicture& picture);
    void show_lines(std::string_view cp437);
    void show_answer(std::string_view text, std::size_t position);
    void beep();

    // The input thread.
    // The terminal's content is unknown: drawn whole; taken_again: after a stop.
    void redraw_whole(bool taken_again);
    // Turns the blink when its time has come.
    void blink_step();
    const BlinkTimer& blink_timer() const { return blink_; }
    // Plain lines: the client sent a line end.
    void client_line_end();

    // The last page stays, the rest in the terminal's own colours, the cursor below it.
    void hand_back();

  private:
    TerminalDevice& device_;
    std::mutex mutex_;       // present() and the redraws of the input thread
    ScreenPainter painter_;  // with what the terminal can do
    // Set at start: the console goes to the terminal as plain lines, and no picture is drawn.
    std::optional<PlainLines> plain_;
    std::optional<ScreenPicture> last_picture_;
    bool drew_ = false;       // anything was drawn: the hand-back sequence is owed
    bool bell_rung_ = false;  // a BEL went out since the last present
    BlinkTimer blink_;        // where the terminal does not show SGR 5
};

}  // namespace kax
