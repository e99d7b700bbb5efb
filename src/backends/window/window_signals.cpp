#include "backends/window/break_signal.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace kax {

namespace {

sigset_t break_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    return set;
}

}  // namespace

BreakSignal::BreakSignal() {
    const sigset_t set = break_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    quit_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
}

BreakSignal::~BreakSignal() {
    stop();
    if (signal_fd_ >= 0) close(signal_fd_);
    if (quit_fd_ >= 0) close(quit_fd_);
}

void BreakSignal::start(std::function<void()> on_break) {
    if (thread_.joinable() || signal_fd_ < 0 || quit_fd_ < 0) return;
    on_break_ = std::move(on_break);
    thread_ = std::thread([this] { run(); });
}

void BreakSignal::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (write(quit_fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(quit_fd_, &count, sizeof count);  // ready for a start
}

void BreakSignal::run() {
    pollfd fds[2] = {{quit_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        signalfd_siginfo info{};
        while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            on_break_();
        }
    }
}

}  // namespace kax
