#pragma once
// Runs the built program in a pseudo-terminal and reads its screen back through libvterm.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "e2e/vterm_screen.hpp"

namespace kax::test {

inline constexpr auto screen_deadline = std::chrono::seconds(5);

class PtyRun {
  public:
    // Starts the program on a fresh 80x25 pty with TERM=xterm-256color.
    explicit PtyRun(const char* program);
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    void send(std::string_view keys);
    void signal(int sig);

    // Reads output until the condition holds on the screen or the deadline passes.
    bool wait_for(const std::function<bool(const VtermScreen&)>& condition,
                  std::chrono::milliseconds deadline = screen_deadline);
    bool wait_for_row(int row, std::string_view text_utf8,
                      std::chrono::milliseconds deadline = screen_deadline);
    // The raw wait status once the program has ended (nullopt: still running at the deadline).
    std::optional<int> wait_exit(std::chrono::milliseconds deadline = screen_deadline);

    const VtermScreen& screen() const { return screen_; }
    std::string dump() const;  // the screen as text, for failure messages
    const termios& termios_at_start() const { return before_; }
    termios termios_now() const;
    std::size_t bytes_received() const { return received_; }

  private:
    void pump(int timeout_ms);

    int master_ = -1;
    int slave_ = -1;  // kept open so the pty outlives the program for the termios check
    pid_t pid_ = -1;
    std::optional<int> status_;
    termios before_{};
    VtermScreen screen_;
    std::size_t received_ = 0;
};

bool same_termios(const termios& a, const termios& b);

// The text of a code page 437 row as the terminal shows it, padded to 80 columns.
std::string shown(std::string_view cp437_row);

}  // namespace kax::test
