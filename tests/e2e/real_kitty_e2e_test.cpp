// kax in Debian's kitty, run under Xvfb with a Swedish layout and driven by xdotool one key
// event at a time; the screen read back with kitty's remote control. The keys arrive as a
// real kitty sends them: Shift alone, the national capitals without text, repeats, Pause.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/jingle_timing.hpp"
#include "e2e/pty_harness.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

using namespace std::chrono_literals;
using Screen = std::vector<std::string>;  // the rows as kitty gives them, trailing spaces cut

// This kitty loses releases when a key goes down and up at once: one event at a time.
constexpr auto key_gap = 80ms;
constexpr auto screen_deadline = 10s;

// A program started in the background, with the environment added to ours, standard output
// to output_fd (-1: nowhere) and standard error nowhere; ended with SIGTERM and reaped along
// with the object if it has not ended by itself.
class Started {
  public:
    Started(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            int output_fd = -1) {
        std::vector<std::string> args = argv;  // made before fork: no allocation after
        std::vector<char*> pointers;
        for (std::string& a : args) pointers.push_back(a.data());
        pointers.push_back(nullptr);
        pid_ = ::fork();
        if (pid_ != 0) return;
        ::setpgid(0, 0);
        const int nowhere = ::open("/dev/null", O_WRONLY);
        ::dup2(output_fd >= 0 ? output_fd : nowhere, STDOUT_FILENO);
        ::dup2(nowhere, STDERR_FILENO);
        for (const std::string& setting : environment) ::putenv(const_cast<char*>(setting.c_str()));
        ::execvp(pointers[0], pointers.data());
        ::_exit(127);
    }
    ~Started() {
        if (pid_ <= 0 || ended_) return;
        ::kill(-pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Started(const Started&) = delete;
    Started& operator=(const Started&) = delete;

    bool ended_within(std::chrono::milliseconds deadline) {
        const auto until = std::chrono::steady_clock::now() + deadline;
        while (!ended_ && std::chrono::steady_clock::now() < until) {
            ended_ = ::waitpid(pid_, nullptr, WNOHANG) == pid_;
            if (!ended_) std::this_thread::sleep_for(20ms);
        }
        return ended_;
    }
    pid_t pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
    bool ended_ = false;
};

// Runs a program to its end: what it wrote to standard output.
std::string output_of(const std::vector<std::string>& argv,
                      const std::vector<std::string>& environment) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return {};
    Started program(argv, environment, fds[1]);
    ::close(fds[1]);
    std::string out;
    char chunk[4096];
    ssize_t n = 0;
    while ((n = ::read(fds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<std::size_t>(n));
    ::close(fds[0]);
    program.ended_within(screen_deadline);
    return out;
}

// An X server of its own, with a display number it chose.
std::string start_xvfb(std::optional<Started>& server) {
    int fds[2];
    if (::pipe(fds) != 0) return {};
    server.emplace(std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen",
                                            "0", "1280x1024x24", "-nolisten", "tcp"},
                   std::vector<std::string>{});  // the pipe is inherited as it is
    ::close(fds[1]);
    std::string number;
    char c = 0;
    while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;  // written once it is ready
    ::close(fds[0]);
    return number.empty() ? std::string() : ":" + number;
}

// The parent of a process and its command's name, from /proc; 0 and nothing once it is gone.
std::pair<pid_t, std::string> parent_and_name(pid_t pid) {
    const std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t open = stat.find('(');
    const std::size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos) return {0, {}};
    std::istringstream rest(stat.substr(close + 1));
    char state = 0;
    pid_t parent = 0;
    rest >> state >> parent;
    return {parent, stat.substr(open + 1, close - open - 1)};
}

// Room for the 80x25 grid; nothing of the user's; X11 even where Wayland is about.
constexpr const char* kitty_options[] = {
    "allow_remote_control=yes", "initial_window_width=82c", "initial_window_height=26c",
    "remember_window_size=no",  "enable_audio_bell=no",     "linux_display_server=x11",
};
// The shell around kax writes its exit status to the file named after it.
constexpr const char* status_script = "\"$0\"; echo $? > \"$1\"";

// kax in kitty on that display.
class KittyRun {
  public:
    KittyRun() {
        display_ = start_xvfb(xvfb_);
        if (display_.empty()) return;
        // kitty's own files in a folder of the test's: a build may have no home to write to.
        char folder[] = "/tmp/kax-kitty-XXXXXX";
        if (::mkdtemp(folder) == nullptr) {
            display_.clear();
            return;
        }
        folder_ = folder;
        environment_ = {"DISPLAY=" + display_, "LIBGL_ALWAYS_SOFTWARE=1",
                        "KITTY_CONFIG_DIRECTORY=" + folder_, "XDG_CACHE_HOME=" + folder_,
                        "XDG_RUNTIME_DIR=" + folder_};
        output_of({"setxkbmap", "-display", display_, "se"}, {});
        socket_ = folder_ + "/socket";
        status_file_ = folder_ + "/status";
        std::vector<std::string> argv = {"kitty", "--config", "NONE", "--listen-on",
                                         "unix:" + socket_};
        for (const char* option : kitty_options) {
            argv.push_back("-o");
            argv.push_back(option);
        }
        argv.insert(argv.end(), {"--", "/bin/sh", "-c", status_script, KAX_BINARY, status_file_});
        kitty_.emplace(argv, environment_);
    }
    ~KittyRun() {
        kitty_.reset();
        xvfb_.reset();
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    bool started() const { return !display_.empty() && kitty_.has_value(); }

    Screen screen() const {
        std::istringstream text(
            output_of({"kitty", "@", "--to", "unix:" + socket_, "get-text"}, environment_));
        Screen rows;
        for (std::string row; std::getline(text, row);) {
            row.erase(row.find_last_not_of(' ') + 1);
            rows.push_back(row);
        }
        return rows;
    }
    // The screen once the condition holds on it, or as it was at the deadline.
    bool wait_for(const std::function<bool(const Screen&)>& condition,
                  std::chrono::milliseconds within = screen_deadline) {
        const auto until = std::chrono::steady_clock::now() + within;
        for (;;) {
            last_ = screen();
            if (condition(last_)) return true;
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(100ms);
        }
    }
    bool wait_for_row(std::size_t row, const std::string& text) {
        return wait_for([&](const Screen& s) { return s.size() >= row && s[row - 1] == text; });
    }
    std::string dump() const {
        std::string out = "screen:\n";
        for (const std::string& row : last_) out += "|" + row + "\n";
        return out;
    }

    // Once the story waits for a key (wait_untimed_wait): a key pressed earlier, Shift above
    // all, would not end the wait.
    bool wait_for_key_wait() const {
        const pid_t game = game_pid();
        return game > 0 &&
               wait_untimed_wait(
                   game, std::chrono::duration_cast<std::chrono::milliseconds>(screen_deadline),
                   [] { std::this_thread::sleep_for(10ms); });
    }

    // Gives kitty's window the keyboard: there is no window manager to do it.
    bool focus() {
        const std::string found =
            output_of({"xdotool", "search", "--sync", "--class", "kitty"}, environment_);
        const std::string window = found.substr(0, found.find('\n'));
        if (window.empty()) return false;
        output_of({"xdotool", "windowfocus", "--sync", window}, environment_);
        return true;
    }
    // Gives the keyboard to the root window, as a desktop's Alt+Tab gives it to another.
    void focus_away() {
        const std::string found =
            output_of({"xdotool", "search", "--maxdepth", "0", "--name", ""}, environment_);
        const std::string root = found.substr(0, found.find('\n'));
        output_of({"xdotool", "windowfocus", "--sync", root}, environment_);
    }
    void down(const std::string& keysym) { key_event("keydown", keysym); }
    void up(const std::string& keysym) { key_event("keyup", keysym); }
    void press(const std::string& keysym) {
        down(keysym);
        up(keysym);
    }
    void with(const std::string& modifier, const std::vector<std::string>& keysyms) {
        down(modifier);
        for (const std::string& k : keysyms) press(k);
        up(modifier);
    }

    std::optional<int> exit_status() {
        if (!kitty_->ended_within(screen_deadline)) return std::nullopt;
        const std::string status = read_file(status_file_);
        if (status.empty()) return std::nullopt;
        return std::atoi(status.c_str());
    }

  private:
    // kax, the child of the shell that kitty started.
    pid_t game_pid() const {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            const auto [shell, command] = parent_and_name(std::stoi(name));
            if (command == "kax" && parent_and_name(shell).first == kitty_->pid())
                return std::stoi(name);
        }
        return 0;
    }

    void key_event(const char* what, const std::string& keysym) {
        output_of({"xdotool", what, keysym}, environment_);
        std::this_thread::sleep_for(key_gap);
    }

    std::optional<Started> xvfb_;
    std::optional<Started> kitty_;
    std::string display_;
    std::string folder_;
    std::vector<std::string> environment_;
    std::string socket_;
    std::string status_file_;
    Screen last_;
};

bool shows(const Screen& s, std::size_t row, std::string_view starting) {
    return s.size() >= row && s[row - 1].starts_with(starting);
}

TEST(RealKittyEndToEnd, SwedishCapitalsRepeatsPauseAndBreakAsKittySendsThem) {
    KittyRun run;
    ASSERT_TRUE(run.started()) << "needs Xvfb, kitty, xdotool and setxkbmap";
    ASSERT_TRUE(run.wait_for([](const Screen& s) { return shows(s, 5, "║"); })) << run.dump();
    ASSERT_TRUE(run.focus());
    std::this_thread::sleep_for(jingle_foreground);

    // Shift alone ends each of the four page waits and types nothing.
    const std::pair<std::size_t, const std::string*> pages[] = {{4, &rows::briefing},
                                                                {12, &rows::weapon_question},
                                                                {6, &rows::problem_question},
                                                                {9, &rows::q1_question}};
    for (const auto& [row, text] : pages) {
        ASSERT_TRUE(run.wait_for_key_wait()) << run.dump();
        run.press("Shift_L");
        ASSERT_TRUE(run.wait_for_row(row, cp437_to_utf8(*text))) << run.dump();
    }
    ASSERT_TRUE(run.wait_for_row(10, "?")) << run.dump();

    // The national capitals: with Shift, and with Caps Lock on (o as well, for comparison).
    run.with("Shift_L", {"odiaeresis", "adiaeresis", "aring"});
    run.press("Caps_Lock");
    for (const char* k : {"odiaeresis", "adiaeresis", "aring", "o"}) run.press(k);
    run.press("Caps_Lock");
    EXPECT_TRUE(run.wait_for_row(10, "? ÖÄÅÖÄÅO")) << run.dump();

    // A held key repeats: held until its repeats show, past the server's repeat delay.
    const std::string capitals = "? ÖÄÅÖÄÅO";
    const auto repeated = [&](const Screen& s) {
        if (!shows(s, 10, capitals)) return false;
        const std::string repeats = s[9].substr(capitals.size());
        return repeats.size() >= 4 && repeats.find_first_not_of('x') == std::string::npos;
    };
    run.down("x");
    const bool repeats_shown = run.wait_for(repeated);
    run.up("x");
    EXPECT_TRUE(repeats_shown && run.wait_for(repeated)) << run.dump();
    const std::string typed = run.screen()[9];

    // Pause holds the answer line until the next key, which types nothing.
    run.press("Pause");
    run.press("b");
    run.press("c");
    EXPECT_TRUE(run.wait_for_row(10, typed + "c")) << run.dump();

    // Ctrl+Pause is the break.
    run.with("Control_L", {"Pause"});
    EXPECT_TRUE(run.wait_for_row(10, typed + "c*Break*")) << run.dump();
    EXPECT_TRUE(run.wait_for_row(11, "Hit any key to return to system")) << run.dump();
    ASSERT_TRUE(run.wait_for_key_wait()) << run.dump();
    run.press("space");
    EXPECT_EQ(run.exit_status(), 0);
}

// Alt+Tab away and back: the Alt pressed on the way turns no page, as kitty reports the
// focus going before the Alt's release, which it never sees.
TEST(RealKittyEndToEnd, AltTabAwayAndBackTurnsNoPage) {
    KittyRun run;
    ASSERT_TRUE(run.started()) << "needs Xvfb, kitty, xdotool and setxkbmap";
    ASSERT_TRUE(run.wait_for([](const Screen& s) { return shows(s, 5, "║"); })) << run.dump();
    ASSERT_TRUE(run.focus());
    std::this_thread::sleep_for(jingle_foreground);
    ASSERT_TRUE(run.wait_for_key_wait()) << run.dump();
    run.down("Alt_L");
    run.focus_away();
    run.up("Alt_L");
    ASSERT_TRUE(run.focus());
    // One Shift alone now turns the title to the briefing, no further.
    run.press("Shift_L");
    ASSERT_TRUE(run.wait_for_row(4, cp437_to_utf8(rows::briefing))) << run.dump();
    EXPECT_FALSE(run.wait_for(
        [](const Screen& s) { return shows(s, 12, cp437_to_utf8(rows::weapon_question)); },
        std::chrono::milliseconds(500)))
        << run.dump();
}

}  // namespace
}  // namespace kax::test
