/*
 * Shortens the input thread's sleep so that it ends at the next blink turn.
 */
#include "backends/terminal/blink_timer.hpp"

#include <algorithm>

#include "backends/terminal/monotonic_time.hpp"
#include "backends/terminal/screen_painter.hpp"

namespace kax {

int BlinkTimer::timeout_ms(int timeout_ms) const {
    if (!running()) return timeout_ms;
    // Rounded up so as not to wake early: 1,001 microseconds give 2 milliseconds.
    const auto to_turn =
        static_cast<int>((microseconds_to_blink_turn(monotonic_us()) + 999) / 1000);
    return timeout_ms < 0 ? to_turn : std::min(timeout_ms, to_turn);
}

}  // namespace kax
