#include "backends/window/window_signals.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/ending_signals.hpp"

namespace kax {

namespace {

sigset_t window_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);  // the break key
    for (const int sig : ending_signals()) sigaddset(&set, sig);
    return set;
}

}  // namespace

WindowSignals::WindowSignals() {
    const sigset_t set = window_signals();
    pthread_sigmask(SIG_BLOCK, &set, &mask_found_);
    signal_fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    quit_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Nothing could read them (no descriptors left): they keep their default actions
    // rather than being lost.
    if (signal_fd_ < 0 || quit_fd_ < 0) pthread_sigmask(SIG_SETMASK, &mask_found_, nullptr);
}

WindowSignals::~WindowSignals() {
    stop();
    if (signal_fd_ >= 0) close(signal_fd_);
    if (quit_fd_ >= 0) close(quit_fd_);
    // A signal still pending now comes with its default action, as it would have without
    // the window: the game has ended, and nothing reads them any more.
    pthread_sigmask(SIG_SETMASK, &mask_found_, nullptr);
}

void WindowSignals::start(std::function<void()> on_break, std::function<void(int)> on_end) {
    if (thread_.joinable() || signal_fd_ < 0 || quit_fd_ < 0) return;
    on_break_ = std::move(on_break);
    on_end_ = std::move(on_end);
    thread_ = std::thread([this] { run(); });
}

void WindowSignals::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    while (write(quit_fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(quit_fd_, &count, sizeof count);  // ready for a start
}

void WindowSignals::run() {
    pollfd fds[2] = {{quit_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
    for (;;) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[0].revents != 0) return;
        signalfd_siginfo info{};
        while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const int sig = static_cast<int>(info.ssi_signo);
            if (sig == SIGINT) {
                on_break_();
            } else {
                on_end_(sig);
            }
        }
    }
}

}  // namespace kax
