#pragma once
// The keyboard's record: the flags and tick count the event side shares with the story's
// thread, and the type-ahead queue. Its operations are console/keyboard's.
#include <atomic>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/ring.hpp"
#include "platform/keys.hpp"

namespace kax {

// First in, first out; filled by the event side, emptied by the story's thread.
class TypeAheadQueue {
  public:
    static constexpr std::size_t capacity = 512;  // a pasted 255-byte answer fits whole

    // False when the queue is full and the keystroke is dropped.
    bool push(const Keystroke& stroke) {
        std::lock_guard lock(mutex_);
        return ring_.push(stroke);
    }
    std::optional<Keystroke> pop() {
        std::lock_guard lock(mutex_);
        return ring_.pop();
    }
    void clear() {
        std::lock_guard lock(mutex_);
        ring_.clear();
    }
    bool empty() const { return size() == 0; }
    std::size_t size() const {
        std::lock_guard lock(mutex_);
        return ring_.size();
    }

  private:
    mutable std::mutex mutex_;
    Ring<Keystroke, capacity> ring_;
};

struct KeyboardState {
    std::atomic<bool> waiting{false};  // wait_for_key runs
    std::atomic<bool> timed{false};    // that wait has a time limit
    std::atomic<uint32_t> ticks_left{0};
    std::atomic<bool> echo_request{false};
    std::atomic<bool> pause_request{false};
    std::atomic<bool> break_request{false};
    std::atomic<bool> paused{false};
    // Event side only: the keys that went down while paused and are still down. A key that
    // was already down as the pause began (the one that turned the page) ends it by a press,
    // not by its release.
    std::bitset<key_count> down_in_pause;
    TypeAheadQueue queue;
};

}  // namespace kax
