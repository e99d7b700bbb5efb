#pragma once
// kax in a real terminal program, on an X server of the test's own: keys from xdotool, the
// window's pixels, what kax wrote to a redirected standard output, and the terminal as the
// shell around kax found it before and after the game (its answers to queries, its termios).
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "e2e/jingle_timing.hpp"
#include "e2e/xvfb_harness.hpp"

namespace kax::test {

inline constexpr auto terminal_deadline = std::chrono::seconds(15);

// Queries the shell around kax sends before and after the game; the answers end with the
// primary device attributes'.
inline constexpr char cursor_shape_query[] = "\x1bP$q q\x1b\\";
inline constexpr char autowrap_query[] = "\x1b[?7$p";
inline constexpr char cursor_position_query[] = "\x1b[6n";

struct TerminalLaunch {
    // The terminal and its options, up to the option after which it takes the program.
    std::vector<std::string> command;
    std::string queries;                     // sent before and after the game
    bool redirect_output = true;             // kax's standard output to the transcript
    std::vector<std::string> environment{};  // NAME=value, for the terminal
    // kax run under script(1), which records what it sent the terminal and when; the
    // transcript is then that record.
    bool record_output = false;
    // The last byte of the answers: the attributes reply's, where the terminal gives one.
    char answers_end = 'c';
    // The class its window is found by, for a terminal that does not name its process there.
    std::string window_class{};
};

class RealTerminal {
  public:
    RealTerminal(const Xvfb& x, const TerminalLaunch& launch);
    ~RealTerminal();
    RealTerminal(const RealTerminal&) = delete;
    RealTerminal& operator=(const RealTerminal&) = delete;

    const std::string& folder() const { return folder_; }
    // Waits for the terminal's window and gives it the keyboard.
    bool focus();
    // One key pressed and released (an X keysym, with modifiers as xdotool takes them).
    void key(const std::string& keys);
    void type(const std::string& text);
    Image screenshot() const;
    bool wait_for_image(const std::function<bool(const Image&)>& shows) const;
    // kax's standard output so far; waits until it holds the text.
    std::string transcript() const;
    // With record_output: what kax sent the terminal so far, and when each piece of it went
    // out, in seconds from kax's start.
    std::string recorded() const;
    std::vector<double> recorded_times() const;
    bool wait_for_transcript(const std::string& text) const;
    // Turns the pages with F1 (which the answer line takes for nothing) until page_shown,
    // which numbers the pages from the title's 0 (-1: none yet), tells the last page.
    bool turn_pages(const std::function<int()>& page_shown, int last);
    // The same with the output redirected, up to the first question's answer line.
    bool turn_pages_to_first_answer();
    // Waits until the window shows something else than the image.
    bool wait_for_change(const Image& from) const;
    // Once kax has ended: its exit status; the shell's answers and settings before and after.
    std::optional<int> exit_status() const;
    bool wait_for_done() const;
    bool done_within(std::chrono::milliseconds within) const;
    std::string answers_before() const;
    std::string answers_after() const;
    std::string settings_before() const;
    std::string settings_after() const;

  private:
    bool wait_for_file(const std::string& name) const;

    const Xvfb& x_;
    bool record_output_ = false;
    std::string window_class_;
    std::string folder_;
    pid_t pid_ = -1;
    unsigned long window_ = 0;
};

// Waits until the condition holds, looking again every few milliseconds.
bool wait_within(const std::function<bool()>& holds,
                 std::chrono::milliseconds within = terminal_deadline);

// How many of the image's pixels are of a colour that passes the test.
std::size_t pixels_where(const Image& image, const std::function<bool(uint32_t rgb)>& test);

}  // namespace kax::test
