#pragma once
// SIGINT from the terminal that started the window: the break request, as in the terminal
// program. The signal is blocked in every thread and read from a signalfd by a thread of its
// own, so no handler runs and nothing is async-signal-restricted.
#include <functional>
#include <thread>

namespace kax {

class BreakSignal {
  public:
    // Blocks SIGINT in the calling thread and every thread it starts from now on: construct
    // before any other thread. A SIGINT that comes before start() waits for it.
    BreakSignal();
    ~BreakSignal();
    BreakSignal(const BreakSignal&) = delete;
    BreakSignal& operator=(const BreakSignal&) = delete;

    // From now on each SIGINT calls on_break on the signal's thread.
    void start(std::function<void()> on_break);
    // Stops and joins the signal's thread.
    void stop();

  private:
    void run();

    int signal_fd_ = -1;
    int quit_fd_ = -1;  // an eventfd that ends the thread
    std::function<void()> on_break_;
    std::thread thread_;
};

}  // namespace kax
