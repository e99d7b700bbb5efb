/*
 * Carries calls from the event sources' threads into the keyboard, tune player and close flag,
 * which the story's thread reads later.
 */
#include "events/hooks.hpp"

#include "console/keyboard.hpp"
#include "core/runtime.hpp"
#include "sound/tune_player.hpp"

namespace kax {

void Hooks::key_event(const KeyEvent& event, const std::optional<Keystroke>& stroke) {
    KeyboardState& keyboard = rt_.keyboard;
    // The keyboard's rules see releases too, but only a press queues; a full queue drops it.
    if (on_key_event(keyboard, event) == KeyPass::passed_on && stroke && !event.release) {
        keyboard.queue.push(*stroke);
    }
}

bool Hooks::timer_wanted() const {
    return rt_.keyboard.timed.load();
}

void Hooks::timer_tick() {
    on_timer_tick(rt_.keyboard);
}

void Hooks::music_tick() {
    tune_player_step(rt_);
}

void Hooks::close_request() {
    rt_.frame.close_requested = true;
}

}  // namespace kax
