/*
 * Sends wakes through SDL's own queue, so that one wait serves both them and the window's events.
 */
#include "backends/window/sdl_loop.hpp"

#include <SDL.h>

#include <algorithm>

namespace kax {

namespace {

using Clock = std::chrono::steady_clock;

// Rounded up: 0.4 ms cut to 0 would make the wait return at once, over and over until the
// deadline. A deadline already past gives 0, not a negative, which SDL takes as no limit.
int milliseconds_until(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return static_cast<int>(std::max<int64_t>(0, left.count()));
}

}  // namespace

LoopWakes::LoopWakes() : event_type_(SDL_RegisterEvents(1)) {}

void LoopWakes::wake(Wake why) const {
    SDL_Event event{};
    event.type = event_type_;
    event.user.code = static_cast<int32_t>(why);
    // SDL copies the event into its queue, so a local one will do.
    SDL_PushEvent(&event);
}

std::optional<LoopWakes::Wake> LoopWakes::wake_of(const SDL_Event& event) const {
    if (event.type != event_type_) return std::nullopt;
    return static_cast<Wake>(event.user.code);
}

bool take_events(std::optional<Clock::time_point> deadline,
                 const std::function<bool(const SDL_Event&)>& handle) {
    SDL_Event event{};
    const int got = deadline ? SDL_WaitEventTimeout(&event, milliseconds_until(*deadline))
                             : SDL_WaitEvent(&event);
    bool running = true;
    if (got != 0) {
        do {
            // handle stands first in the &&, so events after a false are still handled, and the
            // false stays.
            running = handle(event) && running;
        } while (SDL_PollEvent(&event) != 0);
    }
    return running;
}

}  // namespace kax
