#include "backends/window/window_signals.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "platform/ending_signals.hpp"
#include "platform/platform.hpp"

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

bool WindowSignals::guard_start_up(std::chrono::milliseconds limit,
                                   std::function<void()> on_overdue) {
    if (thread_.joinable() || signal_fd_ < 0 || quit_fd_ < 0) return false;
    on_overdue_ = std::move(on_overdue);
    const auto ends = std::chrono::steady_clock::now() + limit;
    thread_ = std::thread([this, ends] { run(ends); });
    return true;
}

void WindowSignals::start(std::function<void()> on_break, std::function<void(int)> on_end) {
    if (thread_.joinable() || signal_fd_ < 0 || quit_fd_ < 0) return;
    on_break_ = std::move(on_break);
    on_end_ = std::move(on_end);
    thread_ = std::thread([this] { run(std::nullopt); });
}

void WindowSignals::stop() {
    if (!thread_.joinable()) return;
    const uint64_t one = 1;
    // An interrupted write is repeated: without the wake-up, poll() would wait on and the join
    // would never return.
    while (write(quit_fd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = read(quit_fd_, &count, sizeof count);  // ready for a start
}

void WindowSignals::run(std::optional<std::chrono::steady_clock::time_point> start_up_ends) {
    pollfd fds[2] = {{quit_fd_, POLLIN, 0}, {signal_fd_, POLLIN, 0}};
    for (;;) {
        int timeout = -1;
        if (start_up_ends) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                *start_up_ends - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<int64_t>(0, left.count()));
        }
        const int ready = poll(fds, 2, timeout);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (ready == 0) {
            on_overdue_();
            return;
        }
        if (fds[0].revents != 0) return;
        signalfd_siginfo info{};
        while (read(signal_fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
            const int sig = static_cast<int>(info.ssi_signo);
            // Nothing is taken over yet: there is nothing to give back.
            if (start_up_ends) std::_Exit(exit_status_base_for_signals + sig);
            if (sig == SIGINT) {
                on_break_();
            } else {
                on_end_(sig);
            }
        }
    }
}

}  // namespace kax
