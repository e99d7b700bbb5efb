#pragma once
// The signals a window program hears: SIGINT from the terminal that started it, the break
// request as in the terminal program, and the ending signals (platform/ending_signals.hpp),
// which end it through the common ending. While it lives they are blocked in every thread
// and read from a signalfd by a thread of their own, so no handler runs and nothing is
// async-signal-restricted.
#include <signal.h>

#include <functional>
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

    // From now on each SIGINT calls on_break, and an ending signal calls on_end with its
    // number, on the signals' thread. A thread that cannot be started throws
    // std::system_error, and nothing is started.
    void start(std::function<void()> on_break, std::function<void(int)> on_end);
    // Stops and joins the signals' thread.
    void stop();

  private:
    void run();

    sigset_t mask_found_{};  // the calling thread's mask before the signals were blocked
    int signal_fd_ = -1;
    int quit_fd_ = -1;  // an eventfd that ends the thread
    std::function<void()> on_break_;
    std::function<void(int)> on_end_;
    std::thread thread_;
};

}  // namespace kax
