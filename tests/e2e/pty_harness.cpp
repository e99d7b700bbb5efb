#include "e2e/pty_harness.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.hpp"

namespace kax::test {

PtyRun::PtyRun(const char* program) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    if (::openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) return;
    ::tcgetattr(slave_, &before_);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::close(master_);
        const int child_slave = ::dup(slave_);
        ::login_tty(child_slave);  // new session, the pty as controlling terminal and stdio
        ::setenv("TERM", "xterm-256color", 1);
        ::execl(program, program, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyRun::~PtyRun() {
    if (pid_ > 0 && !status_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
}

void PtyRun::send(std::string_view keys) {
    std::size_t done = 0;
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
    ::kill(pid_, sig);
}

void PtyRun::pump(int timeout_ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        received_ += static_cast<std::size_t>(n);
        screen_.feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    const std::string replies = screen_.replies();  // e.g. the cursor position report
    if (!replies.empty()) send(replies);
}

bool PtyRun::wait_for(const std::function<bool(const VtermScreen&)>& condition,
                      std::chrono::milliseconds deadline) {
    const auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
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
        pump(20);
    }
    pump(0);
    return status_;
}

std::string PtyRun::dump() const {
    std::string out = "screen:\n";
    for (int r = 1; r <= screen_.rows(); ++r) out += "|" + screen_.row_text(r) + "|\n";
    return out;
}

termios PtyRun::termios_now() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
}

bool same_termios(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

std::string shown(std::string_view cp437_row) {
    std::string row(cp437_row.substr(0, 80));
    row.append(80 - row.size(), ' ');
    return cp437_to_utf8(row);
}

}  // namespace kax::test
