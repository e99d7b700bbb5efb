#pragma once
// An ending signal (platform/ending_signals.hpp) ends the window program as its close button
// does, through the common ending, with the signal's status. A story that does not come to a
// wait within a bound (one that reads a pipe that sends nothing) is not waited for: the sound
// stops, and the window goes with the process.
#include <atomic>
#include <chrono>
#include <optional>

#include "platform/platform.hpp"

namespace kax {

class SignalEnding {
  public:
    using Clock = std::chrono::steady_clock;

    // tone: stopped when the process ends at once.
    explicit SignalEnding(ToneDevice& tone) : tone_(tone) {}

    // The signals' thread: a signal came; the SDL loop is then woken for it.
    void hear(int sig) { heard_ = sig; }
    // The SDL loop's: true for the first signal heard, whose ending begins now; the close is
    // then to be requested.
    bool begin(Clock::time_point now);
    // When the story is overdue; none before the ending began.
    std::optional<Clock::time_point> deadline() const { return end_now_at_; }
    // Ends the process at once once the story is overdue.
    void end_now_when_overdue(Clock::time_point now);
    // The story's status, or 128 + n after an ending signal n.
    int exit_status(int story_status) const;

  private:
    int signal_status() const { return exit_status_base_for_signals + ended_by_; }

    ToneDevice& tone_;
    std::atomic<int> heard_{0};
    int ended_by_ = 0;
    std::optional<Clock::time_point> end_now_at_;
};

}  // namespace kax
