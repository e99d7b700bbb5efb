#pragma once
// Key waits, the keyboard requests (break, pause, printer echo) and the type-ahead queue.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>

#include "core/ring.hpp"
#include "platform/keys.hpp"

namespace kax {

struct Runtime;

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
    TypeAheadQueue queue;
};

enum class KeyPass : uint8_t { passed_on, swallowed };

// Called for every key event, on the event side; never waits.
KeyPass on_key_event(KeyboardState& keyboard, const KeyEvent& event);
// Called on every system timer tick.
void on_timer_tick(KeyboardState& keyboard);

// The system ticks a wait of this many seconds lasts; 0 for no time limit.
uint32_t ticks_for_seconds(int32_t seconds);

// Returns when a key is pressed or, with 1-131,071 seconds, when the time runs out.
void wait_for_key(Runtime& rt, int32_t seconds);
bool key_waiting(const KeyboardState& keyboard);
// Acts on pending requests; true when a break was noted.
bool service_key_requests(Runtime& rt);

}  // namespace kax
