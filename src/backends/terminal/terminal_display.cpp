#include "backends/terminal/terminal_display.hpp"

#include <utility>

#include "backends/terminal/monotonic_time.hpp"

namespace kax {

namespace {

constexpr std::string_view bell_byte = "\a";

}  // namespace

TerminalDisplay::TerminalDisplay(TerminalDevice& device, const TerminalSignals& signals,
                                 const TerminalTraits& terminal, bool plain_lines)
    : device_(device), blink_(signals) {
    painter_.terminal = terminal;
    if (plain_lines || !terminal.can_draw) plain_.emplace().terminal = terminal;
}

void TerminalDisplay::take_answers(const TerminalReplies& replies) {
    kax::take_answers(painter_.terminal, replies);
}

void TerminalDisplay::set_client_echoes(bool echoes) {
    if (plain_) plain_->client_echoes = echoes;
}

// Plain lines change nothing on the terminal but its settings; the shell's prompt is to start
// on a line of its own, where the game may have left one unfinished.
std::string TerminalDisplay::restore_string() const {
    return plain_ ? std::string("\r\n") : hand_back_sequence(painter_.terminal);
}

void TerminalDisplay::present(const ScreenPicture& picture) {
    std::lock_guard lock(mutex_);
    bell_rung_ = false;
    if (plain_) return;  // its lines went out as they were printed
    last_picture_ = picture;
    if (!device_.has_terminal()) return;
    drew_ = true;
    device_.write(paint(painter_, picture, device_.size()));
    if (painter_.terminal.blink_by_timer && picture_blinks(picture)) blink_.start();
}

// Plain lines: written as they come; a line is never drawn again.
void TerminalDisplay::show_lines(std::string_view cp437) {
    if (!plain_) return;
    std::lock_guard lock(mutex_);
    device_.write(plain_printed(*plain_, cp437));
}

void TerminalDisplay::show_answer(std::string_view text, std::size_t position) {
    if (!plain_) return;
    std::lock_guard lock(mutex_);
    device_.write(plain_answer(*plain_, text, position));
}

// One bell between two presents: a burst of refused keys rings thousands of times.
void TerminalDisplay::beep() {
    std::lock_guard lock(mutex_);
    if (std::exchange(bell_rung_, true)) return;
    device_.write(bell_byte);
}

void TerminalDisplay::redraw_whole(bool taken_again) {
    std::lock_guard lock(mutex_);
    if (taken_again) device_.push_keyboard_again();
    forget_drawn(painter_);
    if (!device_.has_terminal() || !last_picture_ || plain_) return;
    device_.write(paint(painter_, *last_picture_, device_.size()));
}

// Stops the timer once nothing blinks.
void TerminalDisplay::blink_step() {
    if (!blink_.running()) return;
    std::lock_guard lock(mutex_);
    const bool blinks = last_picture_ && picture_blinks(*last_picture_);
    const bool hidden = blinks && blink_hidden_at(monotonic_us());
    if (hidden != painter_.blink_hidden) {
        painter_.blink_hidden = hidden;
        if (last_picture_) device_.write(paint(painter_, *last_picture_, device_.size()));
    }
    blink_.keep(blinks);
}

void TerminalDisplay::client_line_end() {
    if (!plain_) return;
    std::lock_guard lock(mutex_);
    plain_client_line_end(*plain_);
}

void TerminalDisplay::hand_back() {
    std::lock_guard lock(mutex_);
    if (drew_ && last_picture_) {
        drew_ = false;
        device_.write(hand_back_after(painter_, *last_picture_, device_.size()));
    }
    if (plain_) device_.write(plain_hand_back(*plain_));
}

}  // namespace kax
