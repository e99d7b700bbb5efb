/*
 * Joins the shared waiter, tone device, streams and printer to a back end's own parts, and passes
 * its keys and the clocks' ticks to the connected CoreEvents.
 */
#include "platform/posix/host.hpp"

namespace kax {

Host::Host() : tone_([this] { waiter_.notify(); }) {}

Platform Host::platform(Display& display, Bell& bell, Keyboard& keyboard, Process& process) {
    return Platform{display, bell, keyboard, waiter_, tone_, streams_, printer_, process};
}

void Host::connect(CoreEvents& events) {
    tone_.attach(&events);  // first: starting its thread may fail, and nothing is connected then
    events_ = &events;
    waiter_.set_events(&events);
}

void Host::disconnect() {
    tone_.attach(nullptr);
    waiter_.set_events(nullptr);
    events_ = nullptr;
}

int Host::exit_status(int program_status) const {
    return status_after_output(streams_, program_status);
}

void Host::deliver(const KeyEvent& event, const std::optional<Keystroke>& stroke) {
    // Loaded once into a local, so a disconnect between the test and the call cannot make it null.
    if (CoreEvents* events = events_.load()) events->key_event(event, stroke);
    waiter_.notify();
}

}  // namespace kax
