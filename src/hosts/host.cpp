#include "hosts/host.hpp"

#include <system_error>

namespace kax {

Host::Host() : tone_([this] { waiter_.notify(); }) {}

Platform Host::platform(Display& display, Bell& bell, Keyboard& keyboard, Process& process) {
    backend_ = &process;
    return Platform{display, bell, keyboard, waiter_, tone_, streams_, printer_, *this};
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

void Host::install_hooks(CoreEvents& events) {
    if (hooked_) return;
    connect(events);
    try {
        backend_->install_hooks(events);
    } catch (const std::system_error&) {
        disconnect();  // not started: the core reports it
        throw;
    }
    hooked_ = true;
}

void Host::remove_hooks() {
    if (!hooked_) return;
    backend_->remove_hooks();
    disconnect();
    hooked_ = false;
}

int Host::exit_status(int program_status) const {
    return status_after_output(streams_, program_status);
}

void Host::deliver(const KeyEvent& event, const std::optional<Keystroke>& stroke) {
    if (CoreEvents* events = events_.load()) events->key_event(event, stroke);
    waiter_.notify();
}

}  // namespace kax
