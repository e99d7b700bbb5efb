#pragma once
// block_until for the real back ends: the story's thread sleeps on an event counter that
// every event source bumps (notify), with a deadline while system ticks are wanted.
// No mutex: notify() is lock-free and may be called from the audio callback.
#include <atomic>
#include <cstdint>
#include <functional>

#include "platform/platform.hpp"

namespace kax {

class EventWaiter final : public Waiter {
  public:
    // The core's events, for timer_wanted() and timer_tick(); nullptr before install.
    void set_events(CoreEvents* events) { events_.store(events); }
    // Something may have changed: wake the story's thread. Any thread.
    void notify();

    void block_until(const std::function<bool()>& done) override;
    void sleep_ticks(uint32_t ticks) override;

  private:
    std::atomic<uint32_t> counter_{0};
    std::atomic<CoreEvents*> events_{nullptr};
};

// System ticks since the process started, from the monotonic clock (1,193,180 / 65,536 Hz).
uint64_t system_ticks_now();

}  // namespace kax
