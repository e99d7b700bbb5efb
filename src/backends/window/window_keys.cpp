#include "backends/window/window_keys.hpp"

#include <SDL.h>

#include <utility>

#include "backends/window/x11_desktop.hpp"

namespace kax {

namespace {

bool full_screen_key(const SDL_Event& event) {
    const SDL_Scancode key = event.key.keysym.scancode;
    return (key == SDL_SCANCODE_RETURN || key == SDL_SCANCODE_KP_ENTER) &&
           (event.key.keysym.mod & KMOD_LALT) != 0;
}

}  // namespace

WindowKeys::WindowKeys(SdlVideo& video, Delivery deliver)
    : video_(video), deliver_(std::move(deliver)) {}

void WindowKeys::take(const SDL_Event& event) {
    switch (event.type) {
        case SDL_SYSWMEVENT:
            if (event.syswm.msg != nullptr && keyboard_grabbed_away(*event.syswm.msg)) focus_gone();
            return;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) focus_gone();
            break;
        case SDL_KEYDOWN:
            // Alt+Enter is the window's own: its press and repeats go nowhere, and so its
            // release, of a key the pairing never saw go down; the Alt on its way to it
            // neither.
            if (full_screen_key(event)) {
                settle_release();
                flush_into_hold();
                hold_shortcut_taken(shortcut_hold_);
                if (event.key.repeat == 0) video_.toggle_full_screen();
                return;
            }
            break;
        case SDL_KEYUP:
            // As the focus goes SDL lets go of every key it saw held, before it says the
            // focus went, and so it does for a key let go while a desktop's shortcut held
            // the keyboard (Alt+Tab), a moment before the focus moves: the release of a
            // held modifier counts once the events that came with it are read.
            if (shortcut_hold_.waiting) {
                settle_release();
                release_to_settle_ = sdl_key_input(event);
                return;
            }
            break;
        default:
            break;
    }
    if (const std::optional<SdlKeyInput> input = sdl_key_input(event)) {
        settle_release();
        pair(*input);
    }
}

void WindowKeys::end_of_batch() {
    settle_release();
    flush_into_hold();
    deliver_keys();
}

void WindowKeys::deliver_break() {
    deliver_keys();  // the keys before it first
    outputs_.push_back(break_request_key());
    deliver_keys();
}

void WindowKeys::settle_release() {
    if (!release_to_settle_) return;
    if (!video_.has_keyboard_focus()) focus_gone();
    pair(*release_to_settle_);
    release_to_settle_.reset();
}

void WindowKeys::pair(const SdlKeyInput& input) {
    pair_event(pairing_, input, actions_);
    hold_actions();
}

// A key down that waits for its text has none: through the hold with the rest.
void WindowKeys::flush_into_hold() {
    pair_flush(pairing_, actions_);
    hold_actions();
}

void WindowKeys::focus_gone() {
    flush_into_hold();
    hold_focus_lost(shortcut_hold_);
}

void WindowKeys::hold_actions() {
    for (const PcKeyAction& a : actions_) hold_key_action(shortcut_hold_, a, ready_);
    actions_.clear();
}

void WindowKeys::deliver_keys() {
    for (const PcKeyAction& a : ready_) pc_key_outputs(a, outputs_);
    ready_.clear();
    if (outputs_.empty()) return;
    deliver_(outputs_);
    outputs_.clear();
}

}  // namespace kax
