#pragma once
// Key waits, the keyboard requests (break, pause, printer echo) and the type-ahead queue.
#include <cstdint>
#include <optional>

#include "core/keyboard_state.hpp"
#include "platform/keys.hpp"

namespace kax {

struct Runtime;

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
// A break, pause or printer echo request waits for a service point.
bool request_pending(const KeyboardState& keyboard);
// Acts on pending requests; true when a break was noted.
bool service_key_requests(Runtime& rt);

// The oldest keystroke of the type-ahead queue; while the queue is empty this is a
// service point and waits. From a redirected standard input, its next byte as a
// keystroke. None when the input has ended (or there is no keyboard at all).
std::optional<Keystroke> read_key(Runtime& rt);

}  // namespace kax
