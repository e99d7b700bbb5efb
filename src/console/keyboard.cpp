#include "console/keyboard.hpp"

#include "console/streams.hpp"
#include "console/text_screen.hpp"
#include "core/endings.hpp"
#include "core/waits.hpp"
#include "platform/pc_clock.hpp"

namespace kax {

namespace {

constexpr int32_t longest_timed_wait = 131'071;  // seconds; longer counts as no limit
// 18; the fraction of a tick left over each second is made up every fifth second.
constexpr uint32_t whole_ticks_a_second = pc_input_clock_hz / input_clocks_per_system_tick;
constexpr int32_t seconds_a_fifth = 5;

bool is_lock(Key key) {
    return key == Key::num_lock || key == Key::scroll_lock;
}

bool passes_while_paused(Key key) {
    return key == Key::ctrl || key == Key::left_shift || key == Key::right_shift;
}

bool swallowed_while_paused(Key key) {
    return key == Key::ins || key == Key::caps_lock || key == Key::num_lock ||
           key == Key::scroll_lock || key == Key::alt;
}

}  // namespace

KeyPass on_key_event(KeyboardState& k, const KeyEvent& event) {
    const bool press = !event.release;
    if (press && k.waiting.load()) {
        k.waiting = false;
        k.timed = false;
    }
    if (press && event.ctrl && event.key == Key::prtsc) k.echo_request = true;

    const bool paused = k.paused.load();
    const auto key_index = static_cast<std::size_t>(event.key);
    const bool went_down_in_pause = k.down_in_pause[key_index];
    k.down_in_pause[key_index] = press && paused;
    // While paused, a release of Num Lock or Scroll Lock with Ctrl counts as its press.
    const bool lock_press = is_lock(event.key) && (press || (paused && event.ctrl));
    if (lock_press && event.ctrl && !event.alt) {
        if (event.key == Key::num_lock) {
            if (!paused) k.pause_request = true;
        } else if (paused) {
            k.pause_request = true;
        } else {
            k.break_request = true;
        }
        return KeyPass::swallowed;
    }
    if (press && is_lock(event.key) && event.ctrl && event.alt) return KeyPass::swallowed;
    if (!paused || passes_while_paused(event.key)) return KeyPass::passed_on;
    if (!swallowed_while_paused(event.key) && (press || went_down_in_pause)) {
        k.pause_request = true;
    }
    return KeyPass::swallowed;
}

void on_timer_tick(KeyboardState& k) {
    if (!k.timed.load()) return;
    // The test for zero comes first because the unsigned count would wrap if lowered past it.
    if (k.ticks_left.load() > 0 && --k.ticks_left == 0) {
        k.timed = false;
        k.waiting = false;
    }
}

// Rounds to the nearest tick: 8 seconds give 144, plus 1 for the full fifth, plus 1 for a rest of
// 3, so 146; 7 seconds give 126 + 1 = 127.
uint32_t ticks_for_seconds(int32_t seconds) {
    if (seconds < 1 || seconds > longest_timed_wait) return 0;
    const auto s = static_cast<uint32_t>(seconds);
    const uint32_t fifth = s / seconds_a_fifth;
    const uint32_t rest = s % seconds_a_fifth;
    return whole_ticks_a_second * s + fifth + (rest >= 3 ? 1 : 0);
}

void wait_for_key(Runtime& rt, int32_t seconds) {
    KeyboardState& k = rt.keyboard;
    const uint32_t ticks = ticks_for_seconds(seconds);
    // The count is stored before timed goes up, so a tick arriving in between cannot count down a
    // stale value.
    k.ticks_left = ticks;
    k.timed = ticks > 0;
    k.waiting = true;
    // With no keyboard at all a wait without a limit ends at once, as for a key
    // that makes no keystroke.
    if (!rt.platform.keyboard.attached() && ticks == 0) k.waiting = false;
    block_until(rt, [&k] { return !k.waiting.load(); });
    k.timed = false;
}

bool request_pending(const KeyboardState& k) {
    return k.echo_request.load() || k.pause_request.load() || k.break_request.load();
}

bool key_waiting(const KeyboardState& k) {
    return !k.queue.empty();
}

bool service_key_requests(Runtime& rt) {
    KeyboardState& k = rt.keyboard;
    bool noted_break = false;
    for (;;) {
        if (k.echo_request.exchange(false)) {
            rt.streams.printer_echo = !rt.streams.printer_echo;
        } else if (k.pause_request.exchange(false)) {
            k.paused = !k.paused.load();
        } else if (k.break_request.exchange(false)) {
            k.paused = false;
            noted_break = true;
        } else if (k.paused.load()) {
            // While paused, the loop goes round only for a new request: another pause request
            // resumes, and a break clears paused itself so that the loop can end.
            block_until(rt, [&k] { return request_pending(k); });
        } else {
            break;
        }
    }
    return noted_break;
}

std::optional<Keystroke> read_key(Runtime& rt) {
    if (rt.streams.input_redirected) return read_stream_key(rt);
    KeyboardState& k = rt.keyboard;
    for (;;) {
        if (std::optional<Keystroke> stroke = k.queue.pop()) return stroke;
        if (service_key_requests(rt)) {
            hide_cursor(rt);
            stop_on_break(rt);
        }
        // With no keyboard at all nothing could ever be typed: the input has ended.
        if (!rt.platform.keyboard.attached()) return std::nullopt;
        block_until(rt, [&k] { return !k.queue.empty() || request_pending(k); });
    }
}

}  // namespace kax
