#pragma once
// The signals a window program hears: SIGINT from the terminal that started it, the break
// request as in the terminal program, and the ending signals (platform/ending_signals.hpp),
// which end it through the common ending. While it lives they are blocked in every thread
// and read from a signalfd by a thread of their own, so no handler runs and nothing is
// async-signal-restricted.
//
// While the window starts, nothing is taken over yet and the window system may not answer
// (a frozen X server, a stuck forwarded display): the same thread then ends the process at
// once for any of these signals, and at a time limit.
#include <signal.h>

#include <chrono>
#include <functional>
#include <optional>
#include <thread>

namespace kax {

class WindowSignals {
  public:
    // Blocks the signals in the calling thread and every thread it starts from now on:
    // construct before any other thread. A signal that comes before start() waits for it.
    // The destructor gives the calling thread its signal mask back.
    WindowSignals();
    ~WindowSignals();
    WindowSignals(const WindowSignals&) = delete;
    WindowSignals& operator=(const WindowSignals&) = delete;

    // Until end_start_up(), SIGINT and each ending signal n end the process at once with
    // status 128 + n, and `on_overdue` runs on the signals' thread once `limit` has passed (it
    // reports, and ends the process). False when the signals cannot be read (no descriptors
    // were left): they keep their default actions. A thread that cannot be started throws
    // std::system_error.
    bool guard_start_up(std::chrono::milliseconds limit, std::function<void()> on_overdue);
    // The window has started: the guard goes, and a signal that comes from now on waits for
    // start().
    void end_start_up() { stop(); }

    // From now on each SIGINT calls on_break, and an ending signal calls on_end with its
    // number, on the signals' thread. A thread that cannot be started throws
    // std::system_error, and nothing is started.
    void start(std::function<void()> on_break, std::function<void(int)> on_end);
    // Stops and joins the signals' thread.
    void stop();

  private:
    // With the end of the start-up: the start-up's guard.
    void run(std::optional<std::chrono::steady_clock::time_point> start_up_ends);

    sigset_t mask_found_{};  // the calling thread's mask before the signals were blocked
    int signal_fd_ = -1;
    int quit_fd_ = -1;  // an eventfd that ends the thread
    std::function<void()> on_break_;
    std::function<void(int)> on_end_;
    std::function<void()> on_overdue_;
    std::thread thread_;
};

}  // namespace kax
