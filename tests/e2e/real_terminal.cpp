/*
 * Runs a terminal program on the test's X server with a bash script inside it, sends it keys
 * through xdotool and reads the results back. The script and the test share nothing but a folder:
 * the script leaves its answers, settings, transcript and status there as files, and the waits
 * here poll for them or for the window's pixels. The constructor starts the terminal and returns
 * at once; focus() must then succeed before keys or screenshots, as it finds the window they
 * depend on. The file "done" is written last, so what is read after the game waits for it first.
 */
#include "e2e/real_terminal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <sstream>
#include <thread>

#include "e2e/detached_run.hpp"

namespace kax::test {

namespace {

constexpr auto poll_interval = std::chrono::milliseconds(50);
constexpr auto key_gap = std::chrono::milliseconds(40);
// How long a pressed F1 may go without a new page before turn_pages presses again: within its 30
// seconds, about ten presses.
constexpr auto page_retry = std::chrono::seconds(3);

// Run by the terminal: the settings and the answers to the queries before the game, kax,
// its status, the same after it; then a prompt of its own, and the terminal stays open.
// The answers are read in raw mode up to the attributes reply's final 'c', or for at most
// ten seconds.
constexpr char shell_script[] = R"(d=$1; k=$2; q=$3; r=$4; e=$5
probe() {
  s=$(stty -g); stty raw -echo; printf '%s' "$q"
  IFS= read -r -d "$e" -t 10 a; printf '%s' "$a" > "$d/$1.part"; stty "$s"; mv "$d/$1.part" "$d/$1"
}
stty -g > "$d/settings.before"; probe answers.before
if [ "$r" = yes ]; then "$k" > "$d/transcript"
elif [ "$r" = record ]; then script -qef -O "$d/typescript" -T "$d/timing" -c "$k"
else "$k"; fi; echo $? > "$d/status"
stty -g > "$d/settings.after"; probe answers.after
printf 'PROMPT$ '; : > "$d/done"; exec sleep 600
)";

// Runs a program to its end and returns what it wrote to standard output, passed through a
// temporary file. Its exit status is not looked at: a program that cannot be started leaves the
// file empty, which is how focus() notices. There is no time limit here, so a command that may
// hang brings its own `timeout`.
std::string capture(const std::vector<std::string>& arguments, const std::string& display) {
    const std::string out = temp_path("capture");
    // execvp takes pointers to writable, null-terminated strings, so argv points into this copy,
    // which must outlive it unchanged.
    std::vector<std::string> args = arguments;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setenv("DISPLAY", display.c_str(), 1);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, STDOUT_FILENO);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, STDERR_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::waitpid(pid, nullptr, 0);
    std::string text = read_file(out);
    ::unlink(out.c_str());
    return text;
}

}  // namespace

bool wait_within(const std::function<bool()>& holds, std::chrono::milliseconds within) {
    return wait_until(holds, within, poll_interval);
}

std::size_t pixels_where(const Image& image, const std::function<bool(uint32_t rgb)>& test) {
    return static_cast<std::size_t>(std::count_if(image.pixels.begin(), image.pixels.end(), test));
}

RealTerminal::RealTerminal(const Xvfb& x, const TerminalLaunch& launch)
    : x_(x), record_output_(launch.record_output), window_class_(launch.window_class) {
    folder_ = temp_path("terminal");
    std::filesystem::create_directories(folder_);
    std::filesystem::permissions(folder_, std::filesystem::perms::owner_all);
    std::vector<std::string> args = launch.command;
    // After -c and the script, "sh" is $0 and the rest are $1 to $5 in the script's order.
    // record_output is tested first, so it wins although redirect_output is true by default. The
    // attributes query goes last, so its reply closes the answers.
    args.insert(args.end(),
                {"bash", "-c", shell_script, "sh", folder_, KAX_BINARY, launch.queries + "\x1b[c",
                 launch.record_output     ? "record"
                 : launch.redirect_output ? "yes"
                                          : "no",
                 std::string(1, launch.answers_end)});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    // The test goes on here, also after a failed fork, with pid_ at -1. The child leads a process
    // group of its own, and exec keeps its pid, so pid_ is both the terminal's process and the
    // group to kill.
    if (pid_ != 0) return;
    ::setpgid(0, 0);
    ::setenv("DISPLAY", x.display().c_str(), 1);
    // Split at the first '=', so a value may hold more of them: A=b=c sets A to b=c.
    for (const std::string& setting : launch.environment) {
        const std::size_t equals = setting.find('=');
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    const int null = ::open("/dev/null", O_RDWR);
    const int errors = ::open((folder_ + "/errors").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(errors, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

RealTerminal::~RealTerminal() {
    // With pid_ at -1 the negated number would be 1, another process altogether.
    if (pid_ > 0) {
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    // After a failure the folder stays: the terminal's errors, the answers, the transcript.
    std::error_code ignored;
    // The error code keeps a failed removal from throwing out of the destructor.
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(folder_, ignored);
}

bool RealTerminal::focus() {
    const std::string found =
        capture({"timeout", std::to_string(terminal_deadline.count()), "xdotool", "search",
                 "--sync", "--onlyvisible", window_class_.empty() ? "--pid" : "--class",
                 window_class_.empty() ? std::to_string(pid_) : window_class_},
                x_.display());
    if (found.empty()) return false;
    // The search prints one window a line; the first is taken.
    window_ = std::stoul(found.substr(0, found.find('\n')));
    // Focus is asked for again until the server names this window as the focused one.
    return wait_within([&] {
        capture({"xdotool", "windowfocus", "--sync", std::to_string(window_)}, x_.display());
        const std::string focused = capture({"xdotool", "getwindowfocus"}, x_.display());
        return !focused.empty() && std::stoul(focused) == window_;
    });
}

void RealTerminal::key(const std::string& keys) {
    x_.run_client({"xdotool", "key", keys});
    std::this_thread::sleep_for(key_gap);
}

void RealTerminal::type(const std::string& text) {
    x_.run_client({"xdotool", "type", "--delay", "40", text});
    std::this_thread::sleep_for(key_gap);
}

Image RealTerminal::screenshot() const {
    return window_image(x_.connection(), window_);
}

bool RealTerminal::wait_for_image(const std::function<bool(const Image&)>& shows) const {
    return wait_within([&] {
        const Image image = screenshot();
        // An image without pixels counts as not yet shown, so the condition is not asked about it.
        return !image.pixels.empty() && shows(image);
    });
}

std::string RealTerminal::transcript() const {
    if (record_output_) return recorded();
    return read_file(folder_ + "/transcript");
}

std::string RealTerminal::recorded() const {
    const std::string typescript = read_file(folder_ + "/typescript");
    const std::size_t header_end = typescript.find('\n');  // "Script started on ..."
    // Until the header line is complete there is no output to give.
    return header_end == std::string::npos ? "" : typescript.substr(header_end + 1);
}

// script(1)'s timing file: a delay and a count of bytes a line, each delay from the line
// before.
std::vector<double> RealTerminal::recorded_times() const {
    std::istringstream timing(read_file(folder_ + "/timing"));
    std::vector<double> times;
    double at = 0;
    for (double delay = 0; timing >> delay;) {
        // Delays add up: 0.5 and then 0.25 give the times 0.5 and 0.75. The byte count is skipped
        // with the rest of the line.
        at += delay;
        times.push_back(at);
        timing.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    }
    return times;
}

bool RealTerminal::wait_for_transcript(const std::string& text) const {
    // Searches the whole output so far, so text that came earlier ends the wait at once.
    return wait_within([&] { return transcript().find(text) != std::string::npos; });
}

bool RealTerminal::turn_pages(const std::function<int()>& page_shown, int last) {
    if (!wait_within([&] { return page_shown() >= 0; })) return false;
    std::this_thread::sleep_for(jingle_foreground);
    const auto deadline = std::chrono::steady_clock::now() + 2 * terminal_deadline;
    // The highest page seen is kept, so shown never falls. Already on the last page, no key is
    // pressed.
    for (int shown = page_shown(); shown < last; shown = std::max(shown, page_shown())) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        key("F1");
        // A press before a wait begins (a slow jingle) ends none: then it is pressed again.
        wait_within([&] { return page_shown() > shown; }, page_retry);
    }
    return true;
}

bool RealTerminal::turn_pages_to_first_answer() {
    // Words of the title, the briefing, the weapons, the problems and the first question.
    static constexpr std::string_view pages[] = {"Tryck", "MARINERAD", "VILKET", "PROBLEMET",
                                                 "HITTA"};
    return turn_pages(
        [&] {
            const std::string text = transcript();
            // The transcript keeps the earlier pages' words, so the last match wins: with Tryck
            // and VILKET found, the page is 2.
            int shown = -1;
            for (int i = 0; i < 5; ++i) {
                if (text.find(pages[i]) != std::string::npos) shown = i;
            }
            return shown;
        },
        4);
}

bool RealTerminal::wait_for_change(const Image& from) const {
    // One differing pixel is enough, a blinking cursor's included.
    return wait_for_image([&](const Image& now) { return now.pixels != from.pixels; });
}

bool RealTerminal::wait_for_file(const std::string& name) const {
    return wait_within([&] { return std::filesystem::exists(folder_ + "/" + name); });
}

bool RealTerminal::wait_for_done() const {
    return wait_for_file("done");
}

bool RealTerminal::done_within(std::chrono::milliseconds within) const {
    // Takes its own limit, so a caller can use it as the pause between two key presses.
    return wait_within([&] { return std::filesystem::exists(folder_ + "/done"); }, within);
}

std::optional<int> RealTerminal::exit_status() const {
    // No status if the game has not ended by the deadline. A kax killed by a signal gives the
    // shell's 128 plus its number, 139 for SIGSEGV.
    if (!wait_for_done()) return std::nullopt;
    return std::stoi(read_file(folder_ + "/status"));
}

std::string RealTerminal::answers_before() const {
    // The script renames the answers into place when complete, so the file's existence is enough.
    return wait_for_file("answers.before") ? read_file(folder_ + "/answers.before") : "";
}

std::string RealTerminal::answers_after() const {
    return wait_for_done() ? read_file(folder_ + "/answers.after") : "";
}

std::string RealTerminal::settings_before() const {
    return wait_for_file("settings.before") ? read_file(folder_ + "/settings.before") : "";
}

std::string RealTerminal::settings_after() const {
    return wait_for_done() ? read_file(folder_ + "/settings.after") : "";
}

}  // namespace kax::test
