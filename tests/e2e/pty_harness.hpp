#pragma once
// Runs the built program in a pseudo-terminal and reads its screen back through libvterm.
#include <sys/types.h>
#include <termios.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "e2e/vterm_screen.hpp"

namespace kax::test {

inline constexpr auto screen_deadline = std::chrono::seconds(5);

// How the program is started on the pty.
enum class Session {
    foreground,  // in a process group of its own, given the terminal, as a shell would
    background,  // in a process group of its own, the leader keeping the terminal (`kax &`)
    no_controlling_terminal,  // a session of its own with the pty as its stdio (`setsid kax`)
};

struct PtyOptions {
    const char* term = "xterm-256color";
    // Play a terminal with the kitty keyboard protocol: answer its flags query and keep the
    // stack of pushed flags (libvterm knows nothing of it).
    bool kitty_keyboard = false;
    int kitty_flags_kept = ~0;             // of the flags pushed, those such a terminal supports
    std::vector<std::string> arguments{};  // given to the program after its name
    Session session = Session::foreground;
    bool answers_queries = true;                // false: a terminal that answers no query at all
    const char* input_file = nullptr;           // standard input from this file, not the terminal
    std::vector<std::string> environment = {};  // NAME=value, set for the program
    bool no_room_for_threads = false;           // detached_run.hpp's limits for the program
};

class PtyRun {
  public:
    // Starts the program on a fresh 80x25 pty, as a shell with job control would: a session
    // leader on the pty starts it in a process group of its own, in the foreground. The
    // leader ends as the program does (the same exit status or signal); while the program
    // is stopped the leader holds the terminal and clears the screen.
    explicit PtyRun(const char* program, PtyOptions options = {});
    ~PtyRun();
    PtyRun(const PtyRun&) = delete;
    PtyRun& operator=(const PtyRun&) = delete;

    void send(std::string_view keys);
    void signal(int sig);  // to the program itself
    // Waits, without a pause, for the first moment the program has a handler for the
    // signal; false if the deadline passes first.
    bool wait_catching(int sig, std::chrono::milliseconds deadline = screen_deadline) const;
    // wait_untimed_wait below for the program, reading its output meanwhile.
    bool wait_untimed_wait(std::chrono::milliseconds deadline = screen_deadline);
    // The terminal goes away: the pty is closed on this side.
    void hang_up();

    // Job control: true once the program has stopped and the leader holds the terminal.
    bool wait_stopped(std::chrono::milliseconds deadline = screen_deadline);
    // The leader gives the terminal back and continues the program.
    void resume();

    // The kitty keyboard flags pushed and not yet popped, oldest first; pushes seen.
    const std::vector<int>& keyboard_stack() const { return kitty_stack_; }
    int keyboard_pushes() const { return kitty_pushes_; }
    // Sent as the terminal would when it sees the pop: a release still on its way.
    void send_at_pop(std::string keys) { at_pop_ = std::move(keys); }
    // Bytes typed into the terminal that nobody has read (left for the shell).
    int input_left() const;

    // Reads output until the condition holds on the screen or the deadline passes.
    bool wait_for(const std::function<bool(const VtermScreen&)>& condition,
                  std::chrono::milliseconds deadline = screen_deadline);
    bool wait_for_row(int row, std::string_view text_utf8,
                      std::chrono::milliseconds deadline = screen_deadline);
    // The raw wait status once the program has ended (nullopt: still running at the deadline).
    std::optional<int> wait_exit(std::chrono::milliseconds deadline = screen_deadline);

    const VtermScreen& screen() const { return screen_; }
    bool screen_autowraps() { return screen_.autowraps(); }  // writes on the screen: ask last
    std::string dump() const;  // the screen as text, for failure messages
    const termios& termios_at_start() const { return before_; }
    termios termios_now() const;
    std::size_t bytes_received() const { return output_.size(); }
    // Every byte received, in order.
    const std::string& output() const { return output_; }
    // How many of the bytes received had this value.
    std::size_t received_of(uint8_t byte) const { return received_bytes_[byte]; }

  private:
    void pump(int timeout_ms);
    void take_output(std::string_view bytes);
    void keyboard_sequence(std::string_view body);

    int master_ = -1;
    int slave_ = -1;  // kept open so the pty outlives the program for the termios check
    pid_t pid_ = -1;  // the session leader
    pid_t program_pid_ = -1;
    int report_fd_ = -1;   // from the leader: the program's pid, then 's' at each stop
    int control_fd_ = -1;  // to the leader: 'c' to continue
    bool kitty_ = false;
    int kitty_flags_kept_ = ~0;
    bool answers_queries_ = true;
    std::vector<int> kitty_stack_;
    int kitty_pushes_ = 0;
    std::string at_pop_;
    std::string held_output_;  // the unfinished sequence at the end of a read
    std::optional<int> status_;
    termios before_{};
    VtermScreen screen_;
    std::string output_;
    std::array<std::size_t, 256> received_bytes_{};
};

// Waits until the program waits for a key with no time limit: its main thread asleep in the
// core's one wait (a futex wait without a timeout) and not woken for a while, as a tune
// still playing would wake it. A key sent earlier would be queued before the wait begins and
// not end it. `meanwhile` runs between the looks.
// The thread looked at is the main thread, or the one given.
bool wait_untimed_wait(pid_t program, std::chrono::milliseconds deadline,
                       const std::function<void()>& meanwhile, pid_t thread = 0);
// The first thread of the program with that name (0: none).
pid_t thread_named(pid_t program, std::string_view name);
// As wait_untimed_wait, for the window program's story on its thread of its own (past the
// title's jingle, say).
bool wait_story_thread_untimed_wait(pid_t program, std::chrono::milliseconds deadline);

bool same_termios(const termios& a, const termios& b);

// The text of a code page 437 row as the terminal shows it, padded to 80 columns.
std::string shown(std::string_view cp437_row);

}  // namespace kax::test
