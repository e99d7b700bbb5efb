#include "backends/terminal/terminal_signals.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/ending_signals.hpp"
#include "platform/platform.hpp"

namespace kax {

namespace {

constexpr std::size_t restore_capacity = 256;
constexpr std::size_t alternate_stack_bytes = 64 * 1024;

// Signals that end a process with a core: a crash, or one sent to look like one.
constexpr std::array<int, 7> crash_signals = {SIGSEGV, SIGBUS,  SIGABRT, SIGFPE,
                                              SIGILL,  SIGTRAP, SIGSYS};
// SIGPIPE is not among them: the program ignores it from its start.
constexpr std::array<int, 4> event_signals = {SIGINT, SIGWINCH, SIGTSTP, SIGCONT};

// The one record the handlers see; signal handlers can reach nothing but static data.
struct SignalRecord {
    std::atomic<int> wake_fd{-1};
    std::atomic<bool> armed{false};
    std::atomic<bool> handed_back{false};  // stopped by SIGTSTP after restoring the terminal
    int tty_fd = -1;
    termios found{};
    termios raw{};
    std::array<char, restore_capacity> restore{};
    std::size_t restore_length = 0;
    std::array<struct sigaction, NSIG> previous{};
    std::array<bool, NSIG> installed{};
    alignas(16) std::array<char, alternate_stack_bytes> alternate_stack{};
};

SignalRecord signal_record;

void wake(char what) {
    const int fd = signal_record.wake_fd.load();
    if (fd < 0) return;
    const int saved_errno = errno;
    [[maybe_unused]] const ssize_t n = ::write(fd, &what, 1);
    errno = saved_errno;
}

bool in_foreground(int fd) {
    return ::tcgetpgrp(fd) == ::getpgrp();
}

// Async-signal-safe: write() and tcsetattr() only. Also after a hang-up: a terminal that is
// really gone only fails the write with EIO, one still open gets its modes back.
void restore_terminal_now() {
    SignalRecord& s = signal_record;
    if (!s.armed.load()) return;
    [[maybe_unused]] const ssize_t n = ::write(s.tty_fd, s.restore.data(), s.restore_length);
    while (::tcsetattr(s.tty_fd, TCSAFLUSH, &s.found) != 0 && errno == EINTR) {
    }
}

void on_event_signal(int sig) {
    switch (sig) {
        case SIGINT:
            wake(wake_break);
            break;
        case SIGWINCH:
            wake(wake_redraw);
            break;
        case SIGCONT: {
            SignalRecord& s = signal_record;
            if (s.armed.load() && in_foreground(s.tty_fd)) {
                const int saved_errno = errno;
                while (::tcsetattr(s.tty_fd, TCSANOW, &s.raw) != 0 && errno == EINTR) {
                }
                errno = saved_errno;
            }
            // The terminal shows whatever happened meanwhile; after our own stop the
            // keyboard flags were popped too.
            wake(s.handed_back.exchange(false) ? wake_retake : wake_redraw);
            break;
        }
        case SIGTSTP: {
            const int saved_errno = errno;
            if (signal_record.armed.load()) signal_record.handed_back = true;
            restore_terminal_now();
            // Stop with the default action; SIGCONT takes the terminal again.
            struct sigaction deflt {};
            deflt.sa_handler = SIG_DFL;
            sigemptyset(&deflt.sa_mask);
            struct sigaction ours {};
            ::sigaction(SIGTSTP, &deflt, &ours);
            ::raise(SIGTSTP);
            sigset_t tstp;
            sigemptyset(&tstp);
            sigaddset(&tstp, SIGTSTP);
            ::sigprocmask(SIG_UNBLOCK, &tstp, nullptr);
            ::sigaction(SIGTSTP, &ours, nullptr);
            errno = saved_errno;
            break;
        }
        default:
            break;
    }
}

[[noreturn]] void on_ending_signal(int sig) {
    restore_terminal_now();
    ::_exit(exit_status_base_for_signals + sig);
}

void on_crash_signal(int sig) {
    restore_terminal_now();
    // SA_RESETHAND made the action the default again: the re-raised signal ends the process
    // once this handler returns.
    ::raise(sig);
}

void install(int sig, void (*handler)(int), int flags) {
    SignalRecord& s = signal_record;
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    if (::sigaction(sig, &action, &s.previous[static_cast<std::size_t>(sig)]) == 0) {
        s.installed[static_cast<std::size_t>(sig)] = true;
    }
}

}  // namespace

TerminalSignals::TerminalSignals() {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        error_ = errno;  // without the pipe no handler could reach the input thread
        return;
    }
    wake_read_ = fds[0];
    wake_write_ = fds[1];
    SignalRecord& s = signal_record;
    s.wake_fd = wake_write_;
    stack_t stack{};
    stack.ss_sp = s.alternate_stack.data();
    stack.ss_size = s.alternate_stack.size();
    ::sigaltstack(&stack, nullptr);
    for (const int sig : event_signals) install(sig, on_event_signal, SA_RESTART);
    for (const int sig : ending_signals()) install(sig, on_ending_signal, SA_RESTART);
    for (const int sig : crash_signals)
        install(sig, on_crash_signal, SA_RESETHAND | SA_ONSTACK | SA_NODEFER);
}

TerminalSignals::~TerminalSignals() {
    SignalRecord& s = signal_record;
    for (int sig = 1; sig < NSIG; ++sig) {
        const auto i = static_cast<std::size_t>(sig);
        if (!s.installed[i]) continue;
        ::sigaction(sig, &s.previous[i], nullptr);
        s.installed[i] = false;
    }
    s.wake_fd = -1;
    if (wake_read_ >= 0) ::close(wake_read_);
    if (wake_write_ >= 0) ::close(wake_write_);
}

void TerminalSignals::wake(char what) const {
    while (::write(wake_write_, &what, 1) < 0 && errno == EINTR) {
    }
}

void arm_terminal_restore(int tty_fd, const termios& found, const termios& raw,
                          std::string_view restore) {
    SignalRecord& s = signal_record;
    s.armed = false;
    s.tty_fd = tty_fd;
    s.found = found;
    s.raw = raw;
    s.restore_length = std::min(restore.size(), s.restore.size());
    std::memcpy(s.restore.data(), restore.data(), s.restore_length);
    s.armed = true;
}

void disarm_terminal_restore() {
    signal_record.armed = false;
}

void end_as_hung_up() {
    on_ending_signal(SIGHUP);
}

}  // namespace kax
