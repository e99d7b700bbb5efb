/*
 * Feeds key, timer and music events to the modules that share this record, and presents the screen
 * before a wait blocks.
 */
#include "frame/runtime.hpp"

namespace kax {

void Runtime::key_event(const KeyEvent& event, const std::optional<Keystroke>& stroke) {
    // on_key_event runs first for every event, so its rules apply even when no keystroke is
    // queued.
    if (on_key_event(keyboard, event) == KeyPass::passed_on && stroke && !event.release) {
        keyboard.queue.push(*stroke);
    }
}

bool Runtime::timer_wanted() const {
    return keyboard.timed.load();
}

void Runtime::timer_tick() {
    on_timer_tick(keyboard);
}

void Runtime::music_tick() {
    tune_player_step(*this);
}

void block_until(Runtime& rt, const std::function<bool()>& done) {
    if (done()) return;
    present_screen(rt);
    rt.platform.waiter.block_until(done);
}

}  // namespace kax
