#pragma once
// How the window's SDL loop hears what happens: SDL's own events, and the wakes the other
// threads send it as an SDL event of a type registered for them. The loop sleeps in SDL until
// an event comes or its deadline passes, then takes the queue whole. Nothing polls: without a
// deadline, nothing wakes it but an event.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

union SDL_Event;

namespace kax {

class LoopWakes {
  public:
    // Why the loop is woken: a picture presented, the break key, an ending signal, the end of
    // the story, or a deadline changed.
    enum class Wake : int32_t { present, break_key, ending_signal, story_ended, look_again };

    LoopWakes();  // the event type registered
    // From any thread.
    void wake(Wake why) const;
    // The wake an event brings; none for SDL's own events.
    std::optional<Wake> wake_of(const SDL_Event& event) const;

  private:
    uint32_t event_type_;
};

// Sleeps until an event comes or the deadline passes (none: until an event comes), then hands
// `handle` every event queued: a key down and its text come together. False once `handle`
// has said the loop is to end, after the rest of the queue.
bool take_events(std::optional<std::chrono::steady_clock::time_point> deadline,
                 const std::function<bool(const SDL_Event&)>& handle);

}  // namespace kax
