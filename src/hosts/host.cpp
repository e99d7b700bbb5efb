#include "hosts/host.hpp"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <system_error>

#include "platform/posix/report_line.hpp"

namespace kax {

namespace {

bool is_open(int fd) {
    return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

// The lowest free descriptor is the closed stream itself: lower ones are open by now.
bool occupy_with_null(int fd) {
    const int null = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (null == fd) return true;
    if (null >= 0) {
        ::close(null);
        errno = EBADF;
    }
    return false;
}

}  // namespace

std::optional<int> prepare_process() {
    for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (is_open(fd) || occupy_with_null(fd)) continue;
        report_failure("cannot start: /dev/null", errno);
        return exit_status_failure;
    }
    // A reader gone and a file size limit reached are refused writes, reported as such.
    ::signal(SIGPIPE, SIG_IGN);
    ::signal(SIGXFSZ, SIG_IGN);
    return std::nullopt;
}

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

// Started while the events are connected: connect() comes first, and a failed start
// disconnects again.
void Host::start_event_sources(CoreEvents& events) {
    if (events_.load() != nullptr) return;
    connect(events);
    try {
        backend_->start_event_sources(events);
    } catch (const std::system_error&) {
        disconnect();  // not started: the core reports it
        throw;
    }
}

void Host::stop_event_sources() {
    if (events_.load() == nullptr) return;
    backend_->stop_event_sources();
    disconnect();
}

int Host::exit_status(int program_status) const {
    return status_after_output(streams_, program_status);
}

void Host::deliver(const KeyEvent& event, const std::optional<Keystroke>& stroke) {
    if (CoreEvents* events = events_.load()) events->key_event(event, stroke);
    waiter_.notify();
}

}  // namespace kax
