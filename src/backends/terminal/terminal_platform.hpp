#pragma once
// The terminal back end of kax: display and keyboard on /dev/tty, whatever standard input
// and output are (without a controlling terminal, on the terminal of those streams). Its keys
// go to the route it is given.
#include <termios.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "backends/terminal/key_decoder.hpp"
#include "backends/terminal/plain_lines.hpp"
#include "backends/terminal/screen_painter.hpp"
#include "backends/terminal/terminal_charset.hpp"
#include "backends/terminal/terminal_replies.hpp"
#include "backends/terminal/terminal_signals.hpp"
#include "platform/key_route.hpp"
#include "platform/platform.hpp"

namespace kax {

class TerminalPlatform final : public Display, public Bell, public Keyboard, public Process {
  public:
    // plain_lines: the console as plain lines, which a terminal that cannot draw the grid
    // (TERM=dumb) gets anyway.
    TerminalPlatform(KeyRoute& route, bool plain_lines);
    ~TerminalPlatform() override;
    TerminalPlatform(const TerminalPlatform&) = delete;
    TerminalPlatform& operator=(const TerminalPlatform&) = delete;

    // A system with no room for the descriptors the terminal needs is refused: one line went
    // to standard error, nothing was taken over, and the program ends with this status.
    std::optional<int> refusal() const { return refusal_; }

    // There is a terminal to show the console on; without one both streams count as
    // redirected.
    bool has_terminal() const { return tty_ >= 0; }
    // What this terminal can do, as far as the environment tells (the answers come later).
    const TerminalTraits& traits() const { return painter_.terminal; }

  private:
    // Display
    StartCursor start_cursor() override;
    void present(const ScreenPicture& picture) override;
    void show_lines(std::string_view cp437) override;
    void show_answer(std::string_view text, std::size_t position) override;
    // Bell
    void beep() override;
    void beep_times(uint64_t count) override;
    // Keyboard
    bool attached() const override { return tty_ >= 0; }
    // Process
    // Raw mode (ISIG off: the tty's break check) and the kitty keyboard flags.
    void take_over() override;
    // The terminal as it was found: drawing ended, the flags popped, the settings back.
    void hand_back() override;
    void start_event_sources(CoreEvents& events) override;
    void stop_event_sources() override;
    MemoryAnswer request_memory(std::size_t) override { return MemoryAnswer::granted; }

    // The input thread's own state.
    struct InputState {
        KeyDecoder decoder;
        int64_t escape_since_us = 0;  // when the pending escape sequence began
        std::vector<KeyOutput> keys;
    };

    void read_found_settings();
    void input_loop();
    void deliver_keys(std::vector<KeyOutput>& keys);
    int escape_left_ms(const InputState& in) const;
    void escape_timed_out(InputState& in);
    bool take_wakes(InputState& in);
    bool read_keys(InputState& in);
    void redraw_whole(bool taken_again);
    void blink_step();
    int poll_timeout_ms(int escape_left_ms) const;
    TerminalReplies query_terminal(std::string_view queries, const ReplyPlan& plan,
                                   std::string& input);
    void arm_restore();
    void push_keyboard_flags();
    void pop_keyboard_flags();
    void write_tty(std::string_view bytes);  // display_mutex_ held
    TerminalSize terminal_size() const;

    int tty_ = -1;  // /dev/tty, or the terminal of a standard stream; -1: no terminal at all
    std::optional<int> refusal_;
    std::atomic<bool> tty_gone_{false};  // hung up: write nothing more
    std::optional<termios> found_;       // the settings found at start
    termios raw_{};
    bool raw_on_ = false;
    std::string early_input_;           // keys typed before the input thread ran
    bool kitty_pushed_ = false;         // our flags are on the terminal's stack
    const InputCharset input_charset_;  // the locale's, asked once

    std::mutex display_mutex_;  // present() and the redraws of the input thread
    ScreenPainter painter_;     // with what the terminal can do
    // Set at start: the console goes to the terminal as plain lines, and no picture is drawn.
    std::optional<PlainLines> plain_;
    std::optional<ScreenPicture> last_picture_;
    bool drew_ = false;                       // anything was drawn: the hand-back sequence is owed
    bool bell_rung_ = false;                  // a BEL went out since the last present
    std::atomic<bool> blink_running_{false};  // the input thread redraws blinking cells

    std::thread input_;

    KeyRoute& route_;
    TerminalSignals signals_;
};

}  // namespace kax
