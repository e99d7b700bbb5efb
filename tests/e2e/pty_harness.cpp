/*
 * Runs a program on the slave side of a pseudo-terminal and plays the terminal on the master side.
 * With job control the constructor forks a leader, which forks the program, reports its pid
 * through a pipe and then passes on its stops and its end; without a controlling terminal the
 * forked child itself becomes the program. Output comes in through pump, which records the bytes
 * and hands them to take_output for the emulated screen and the replies. wait_for, wait_stopped
 * and wait_exit alternate a check with pump, so the program is not left blocked on a full
 * terminal. The free functions judge from /proc whether a thread sleeps without a time limit.
 */
#include "e2e/pty_harness.hpp"

#include <fcntl.h>
#include <linux/futex.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <utility>

#include "backends/window/story_thread.hpp"
#include "e2e/detached_run.hpp"
#include "e2e/process_limits.hpp"
#include "process_threads.hpp"
#include "text/cp437.hpp"

namespace kax::test {

namespace {

constexpr char report_stopped = 's';
constexpr char control_continue = 'c';
constexpr std::string_view shell_clears_screen = "\x1b[H\x1b[2J[stopped]\r\n";

void no_core_files() {
    rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

// The program's own settings, then the program itself.
[[noreturn]] void exec_program(char* const argv[], const PtyOptions& options) {
    ::setenv("TERM", options.term, 1);
    for (const std::string& setting : options.environment) {
        const std::size_t equals = setting.find('=');
        ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
    }
    // Standard input is replaced only here, after the caller has used it to claim the terminal for
    // the program's group.
    if (options.input_file != nullptr) {
        const int in = ::open(options.input_file, O_RDONLY);
        ::dup2(in, STDIN_FILENO);
        ::close(in);
    }
    // Limits outlast exec. They are set in the process about to become the program, so the leader
    // keeps its own.
    no_core_files();
    if (options.no_room_for_threads) leave_no_room_for_threads();
    ::execv(argv[0], argv);
    ::_exit(127);
}

// The session leader: waits for the program like a job-control shell and ends as it ends.
// A program started in the background never gets the terminal.
[[noreturn]] void lead_session(pid_t program, bool foreground, int report, int control) {
    ::setpgid(program, program);
    // The child makes the same two calls for itself: whichever process runs first, the group
    // exists and has the terminal before the program starts.
    if (foreground) ::tcsetpgrp(STDIN_FILENO, program);
    [[maybe_unused]] ssize_t n = ::write(report, &program, sizeof program);
    for (;;) {
        int status = 0;
        // WUNTRACED makes waitpid return for a stop as well as for an end.
        if (::waitpid(program, &status, WUNTRACED) < 0) {
            if (errno == EINTR) continue;
            ::_exit(127);
        }
        if (WIFSTOPPED(status)) {
            ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
            n = ::write(STDOUT_FILENO, shell_clears_screen.data(), shell_clears_screen.size());
            // Reported last, so that a test which has read the report knows the leader holds the
            // terminal and has written its screen.
            n = ::write(report, &report_stopped, 1);
            char c = 0;
            // Blocks until resume() writes its byte. The terminal is handed back before SIGCONT,
            // since a program continued in the background could be stopped again on its first use
            // of it.
            n = ::read(control, &c, 1);
            ::tcsetpgrp(STDIN_FILENO, program);
            ::kill(-program, SIGCONT);
        } else if (WIFEXITED(status)) {
            ::_exit(WEXITSTATUS(status));
        } else if (WIFSIGNALED(status)) {
            // Ends by the same signal, so the test's wait status shows it: the default action is
            // restored and the signal unblocked, or it could be ignored or stay pending. For
            // SIGTERM (15) the fallback exit status would be 143.
            const int sig = WTERMSIG(status);
            ::signal(sig, SIG_DFL);
            sigset_t all;
            sigfillset(&all);
            ::sigprocmask(SIG_UNBLOCK, &all, nullptr);
            ::kill(::getpid(), sig);
            ::_exit(128 + sig);
        }
    }
}

}  // namespace

PtyRun::PtyRun(const char* program, PtyOptions options)
    : kitty_(options.kitty_keyboard),
      kitty_flags_kept_(options.kitty_flags_kept),
      answers_queries_(options.answers_queries) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    // An early return here or below leaves pid_ at -1, which the destructor takes as nothing to
    // kill.
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &before_);
    int report[2];
    int control[2];
    // Close-on-exec keeps these descriptors out of the program; the leader, which never calls
    // exec, goes on using its ends.
    if (::pipe2(report, O_CLOEXEC) != 0 || ::pipe2(control, O_CLOEXEC) != 0) return;
    std::vector<char*> argv{const_cast<char*>(program)};  // made before fork: no malloc after
    for (std::string& a : options.arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(master_);
        if (options.session == Session::no_controlling_terminal) {
            ::setsid();  // the slave was opened before: it does not become the terminal
            for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(slave_, fd);
            ::close(slave_);
            // There is no leader in this case: the pid reported is the one the test has in pid_,
            // and the wait status is the program's own.
            const pid_t self = ::getpid();
            [[maybe_unused]] const ssize_t n = ::write(report[1], &self, sizeof self);
            exec_program(argv.data(), options);
        }
        const bool foreground = options.session == Session::foreground;
        const int child_slave = ::dup(slave_);
        ::login_tty(child_slave);    // new session, the pty as controlling terminal and stdio
        ::signal(SIGTTOU, SIG_IGN);  // the leader moves the foreground about
        const pid_t child = ::fork();
        if (child == 0) {
            ::setpgid(0, 0);
            // SIGTTOU is still ignored here, as inherited from the leader, so claiming the
            // terminal from a background group does not stop the child. The default comes back
            // afterwards because an ignored signal stays ignored across exec.
            if (foreground) ::tcsetpgrp(STDIN_FILENO, ::getpid());
            ::signal(SIGTTOU, SIG_DFL);
            exec_program(argv.data(), options);
        }
        lead_session(child, foreground, report[1], control[0]);
    }
    ::close(report[1]);
    ::close(control[0]);
    report_fd_ = report[0];
    control_fd_ = control[1];
    // Blocks until the pid has arrived, so the other members can use it at once. The write end was
    // closed above, so a child that ends without reporting gives end of file instead of a hang.
    // Only then are the descriptors made non-blocking, which pump and wait_stopped rely on to
    // return when nothing is left to read.
    while (::read(report_fd_, &program_pid_, sizeof program_pid_) < 0 && errno == EINTR) {
    }
    ::fcntl(report_fd_, F_SETFL, ::fcntl(report_fd_, F_GETFL) | O_NONBLOCK);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
    // Both are killed: the leader's death alone would not end the program, and a leader waiting
    // for resume() would not notice the program's. Only the leader is a child of this process to
    // be reaped.
    if (pid_ > 0 && !status_) {
        if (program_pid_ > 0) ::kill(program_pid_, SIGKILL);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (report_fd_ >= 0) ::close(report_fd_);
    if (control_fd_ >= 0) ::close(control_fd_);
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtyRun::send(std::string_view keys) {
    std::size_t done = 0;
    // A write may take only part of the keys, and a full input queue gives EAGAIN, which is tried
    // again at once. Any other error, such as a closed master after hang_up, drops the rest.
    while (done < keys.size()) {
        const ssize_t n = ::write(master_, keys.data() + done, keys.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno != EINTR && errno != EAGAIN) {
            return;
        }
    }
}

void PtyRun::signal(int sig) {
    ::kill(program_pid_ > 0 ? program_pid_ : pid_, sig);
}

bool PtyRun::wait_catching(int sig, std::chrono::milliseconds deadline) const {
    const std::string status_path = "/proc/" + std::to_string(program_pid_) + "/status";
    // Signal n is bit n - 1 of the hexadecimal SigCgt mask: SIGTERM, 15, is 1 << 14 = 0x4000.
    const uint64_t bit = uint64_t{1} << (sig - 1);
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < until) {
        // Opened anew each round, to get the mask as it is now.
        std::ifstream status(status_path);
        std::string line;
        while (std::getline(status, line)) {
            if (line.starts_with("SigCgt:") && (std::stoull(line.substr(7), nullptr, 16) & bit))
                return true;
        }
    }
    return false;
}

namespace {

// Longer than any gap between the wake-ups a playing tune's clock gives the waiting thread.
constexpr auto wait_unchanged_for = std::chrono::milliseconds(100);

// A thread's system call as /proc shows it while it sleeps in one, when it is a futex
// wait without a timeout: the futex word and the value it waits on, with the thread's
// voluntary switches.
std::optional<std::string> untimed_futex_wait(pid_t pid, pid_t thread) {
    const std::string task = "/proc/" + std::to_string(pid) + "/task/" + std::to_string(thread);
    std::ifstream syscall_file(task + "/syscall");
    long number = -1;
    std::string address, op, value, timeout;
    // A thread that is running shows the word "running" instead of a number, so the extraction
    // fails and it counts as not waiting.
    if (!(syscall_file >> number >> address >> op >> value >> timeout)) return std::nullopt;
    // The mask removes the private flag: an operation of 0x80 becomes 0, which is FUTEX_WAIT. The
    // fourth argument is the timeout, null for a wait without limit.
    if (number != SYS_futex || (std::stoul(op, nullptr, 16) & FUTEX_CMD_MASK) != FUTEX_WAIT ||
        timeout != "0x0") {
        return std::nullopt;
    }
    std::ifstream status(task + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // The switch count tells a thread that woke and went back to sleep on the same word and
        // value from one that slept throughout.
        if (line.starts_with("voluntary_ctxt_switches:")) return address + " " + value + line;
    }
    return std::nullopt;
}

}  // namespace

bool wait_untimed_wait(pid_t program, std::chrono::milliseconds deadline,
                       const std::function<void()>& meanwhile, pid_t thread) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    std::optional<std::string> seen;
    auto seen_since = std::chrono::steady_clock::now();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const std::optional<std::string> look =
            untimed_futex_wait(program, thread != 0 ? thread : program);
        // Any change restarts the clock. If looks are equal from 0 ms on, the one at 100 ms
        // succeeds; a wake-up seen at 60 ms puts that off to 160 ms at the earliest.
        if (!look || look != seen) {
            seen = look;
            seen_since = now;
        } else if (now - seen_since >= wait_unchanged_for) {
            return true;
        }
        if (now >= until) return false;
        meanwhile();
    }
}

pid_t thread_named(pid_t program, std::string_view name) {
    // The threads it starts are given its name too: the first is the one named.
    return first_thread(std::to_string(program), [name](std::string_view n) { return n == name; });
}

bool wait_story_thread_untimed_wait(pid_t program, std::chrono::milliseconds deadline) {
    const auto look_again = [] { std::this_thread::sleep_for(std::chrono::milliseconds(10)); };
    const auto until = std::chrono::steady_clock::now() + deadline;
    pid_t story = 0;
    while ((story = thread_named(program, story_thread_name)) == 0) {
        if (std::chrono::steady_clock::now() >= until) return false;
        look_again();
    }
    // The deadline starts afresh here, so finding the thread and waiting for it to sleep may
    // together take twice as long.
    return wait_untimed_wait(program, deadline, look_again, story);
}

bool PtyRun::wait_untimed_wait(std::chrono::milliseconds deadline) {
    // Qualified because the member hides the free function of the same name. pump both paces the
    // looks and keeps the output flowing.
    return kax::test::wait_untimed_wait(program_pid_, deadline, [this] { pump(10); });
}

void PtyRun::hang_up() {
    // The -1 keeps the destructor from closing a number that may be in use again. poll ignores a
    // negative descriptor, so pump still waits out its timeout and wait_exit keeps its pace.
    for (int* fd : {&master_, &slave_}) {
        if (*fd >= 0) ::close(*fd);
        *fd = -1;
    }
}

bool PtyRun::wait_stopped(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        char c = 0;
        if (::read(report_fd_, &c, 1) == 1 && c == report_stopped) {
            pump(0);  // what the program and the leader wrote before the report
            return true;
        }
        if (std::chrono::steady_clock::now() >= until) return false;
        pump(20);
    }
}

// Call this after wait_stopped: a byte written while the program runs stays in the pipe and would
// end the leader's wait at the next stop at once.
void PtyRun::resume() {
    [[maybe_unused]] const ssize_t n = ::write(control_fd_, &control_continue, 1);
}

int PtyRun::input_left() const {
    int count = 0;
    ::ioctl(slave_, FIONREAD, &count);
    return count;
}

// The keyboard sequences of the kitty protocol: CSI ? u, CSI > flags u, CSI < count u.
void PtyRun::keyboard_sequence(std::string_view body) {
    const int number = body.size() > 2 ? std::atoi(std::string(body.substr(1)).c_str()) : 0;
    if (body[0] == '?') {
        send("\x1b[?" + std::to_string(kitty_stack_.empty() ? 0 : kitty_stack_.back()) + "u");
    } else if (body[0] == '>') {
        kitty_stack_.push_back(number & kitty_flags_kept_);
        ++kitty_pushes_;
    } else if (body[0] == '<') {
        for (int i = 0; i < std::max(1, number) && !kitty_stack_.empty(); ++i)
            kitty_stack_.pop_back();
        // The keys are moved out before sending, so they go once, at the first pop sequence after
        // send_at_pop.
        if (!at_pop_.empty()) send(std::exchange(at_pop_, std::string()));
    }
}

// Feeds the emulator; as a kitty terminal, answers and keeps the keyboard sequences in the
// order they come, the emulator's own replies (cursor position, attributes) in between.
void PtyRun::take_output(std::string_view bytes) {
    std::string data = std::exchange(held_output_, std::string()) + std::string(bytes);
    std::size_t fed = 0;
    // Feeds the part from `fed` up to `end` and sends the replies before anything later is
    // handled, which keeps the answers in the order of the queries.
    auto feed_to = [&](std::size_t end) {
        screen_.feed(std::string_view(data).substr(fed, end - fed));
        fed = end;
        const std::string replies = screen_.replies();
        if (!replies.empty() && answers_queries_) send(replies);
    };
    if (kitty_) {
        std::size_t at = 0;
        while ((at = data.find("\x1b[", at)) != std::string::npos) {
            // Skips the parameter and intermediate bytes to reach the final byte. For ESC [ ? u
            // with `at` 0, `end` stops at 3 and the body is "?".
            std::size_t end = at + 2;
            while (end < data.size() && data[end] >= 0x20 && data[end] <= 0x3F) ++end;
            // The read ended inside a sequence: what precedes it is fed, the rest waits for the
            // next read. "ab" ESC "[>1" feeds "ab" and holds four bytes.
            if (end == data.size()) {
                feed_to(at);
                held_output_ = data.substr(at);
                return;
            }
            const std::string_view body = std::string_view(data).substr(at + 2, end - at - 2);
            if (data[end] == 'u' && !body.empty() &&
                (body[0] == '?' || body[0] == '>' || body[0] == '<')) {
                feed_to(at);
                keyboard_sequence(body);
                // Steps over the sequence, so the emulator never gets it.
                fed = end + 1;
            }
            at = end + 1;
        }
        // A lone escape at the end may be the first half of a sequence whose bracket comes with
        // the next read.
        if (!data.empty() && data.back() == '\x1b') {
            feed_to(data.size() - 1);
            held_output_.assign(1, '\x1b');
            return;
        }
    }
    feed_to(data.size());
}

void PtyRun::pump(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    // The timeout applies to the first bytes only; after that the loop reads until nothing is
    // left.
    if (::poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        output_.append(buffer, static_cast<std::size_t>(n));
        // The cast keeps bytes from 0x80 up from becoming negative indexes.
        for (ssize_t i = 0; i < n; ++i) ++received_bytes_[static_cast<uint8_t>(buffer[i])];
        take_output(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

bool PtyRun::wait_for(const std::function<bool(const VtermScreen&)>& condition,
                      std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        // Checked before the time, so the screen is looked at even with a deadline of zero and
        // once more after the last pump.
        if (condition(screen_)) return true;
        if (std::chrono::steady_clock::now() >= until) return false;
        pump(20);
    }
}

bool PtyRun::wait_for_row(int row, std::string_view text_utf8, std::chrono::milliseconds deadline) {
    std::string padded(text_utf8);
    const std::u32string chars = [&] {
        std::u32string out;
        // Count code points to pad to 80 columns.
        for (std::size_t i = 0; i < padded.size(); ++i)
            if ((static_cast<uint8_t>(padded[i]) & 0xC0) != 0x80) out += U'x';
        return out;
    }();
    // Columns, not bytes, are counted: "║" has three bytes in UTF-8 but counts as one and gets 79
    // spaces.
    if (chars.size() < 80) padded.append(80 - chars.size(), ' ');
    return wait_for([&](const VtermScreen& s) { return s.row_text(row) == padded; }, deadline);
}

std::optional<int> PtyRun::wait_exit(std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    while (!status_) {
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            break;
        }
        if (std::chrono::steady_clock::now() >= until) break;
        // A program blocked on writing to a full terminal could not end, so its output is read
        // during the wait.
        pump(20);
    }
    // Takes in what was written just before the end, so the screen and output() include it.
    pump(0);
    return status_;
}

std::string PtyRun::dump() const {
    std::string out = "screen:\n";
    for (int r = 1; r <= screen_.rows(); ++r) {
        out += '|';
        out += screen_.row_text(r);
        out += "|\n";
    }
    return out;
}

termios PtyRun::termios_now() const {
    // Zeroed first: if the slave is closed, as after hang_up, the result is all zeros.
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

bool same_termios(const termios& a, const termios& b) {
    // Compared field by field; the line discipline and the separate speed fields are left out.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string shown(std::string_view cp437_row) {
    // Cut and padded before the conversion, while one byte is still one column: 12 bytes get 68
    // spaces. The cut also keeps 80 - row.size() from wrapping round.
    std::string row(cp437_row.substr(0, 80));
    row.append(80 - row.size(), ' ');
    return cp437_to_utf8(row);
}

}  // namespace kax::test
