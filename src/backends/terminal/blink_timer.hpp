#pragma once
// The blink of a terminal that does not show SGR 5: while anything blinks, the input thread
// wakes at each turn of the PC's blink and the display redraws the blinking cells; otherwise
// it sleeps without a timer. Started from the story's thread, run on the input thread.
#include <atomic>

#include "backends/terminal/terminal_signals.hpp"

namespace kax {

class BlinkTimer {
  public:
    explicit BlinkTimer(const TerminalSignals& signals) : signals_(signals) {}

    // Something blinks: the input thread, asleep without the timer, is woken for it.
    void start() {
        if (!running_.exchange(true)) signals_.wake(wake_blink);
    }
    // A turn was drawn; the timer stops once nothing blinks.
    void keep(bool blinks) { running_ = blinks; }
    bool running() const { return running_.load(); }
    // How long the input thread may sleep: `timeout_ms` (-1: no limit), or less, to the
    // blink's next turn.
    int timeout_ms(int timeout_ms) const;

  private:
    const TerminalSignals& signals_;
    std::atomic<bool> running_{false};
};

}  // namespace kax
