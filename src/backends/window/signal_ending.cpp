#include "backends/window/signal_ending.hpp"

#include <cstdlib>

namespace kax {

namespace {

// After an ending signal the story ends at its next wait; one that waits on something else
// (a pipe that sends nothing) is not waited for longer than this.
constexpr auto signal_ending_bound = std::chrono::seconds(2);

}  // namespace

bool SignalEnding::begin(Clock::time_point now) {
    const int sig = heard_.load();
    if (ended_by_ != 0 || sig == 0) return false;
    ended_by_ = sig;
    end_now_at_ = now + signal_ending_bound;
    return true;
}

void SignalEnding::end_now_when_overdue(Clock::time_point now) {
    if (!end_now_at_ || now < *end_now_at_) return;
    tone_.music_clock_stop();
    tone_.tone_stop();
    std::_Exit(signal_status());
}

int SignalEnding::exit_status(int story_status) const {
    return ended_by_ != 0 ? signal_status() : story_status;
}

}  // namespace kax
