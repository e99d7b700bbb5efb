#include "backends/terminal/terminal_device.hpp"

#include <fcntl.h>
#include <limits.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "backends/terminal/kitty_keys.hpp"
#include "backends/terminal/terminal_signals.hpp"
#include "platform/posix/write_all.hpp"

namespace kax {

namespace {

// With the keyboard flags, the reports of the focus (mode 1004): a modifier pressed on the way
// to a desktop's shortcut (Alt+Tab away) is dropped when the focus goes.
constexpr std::string_view keyboard_protocol_off = "\x1b[?1004l\x1b[<u";

std::string keyboard_protocol_on() {
    return "\x1b[>" + std::to_string(kitty_flags_wanted) + "u\x1b[?1004h";
}

// The terminal unless it belongs to another process group: from the background every
// tcsetattr() would stop us with SIGTTOU, so a background run counts as no terminal. A
// terminal that is not our controlling one (tcgetpgrp fails with ENOTTY) cannot stop us.
int keep_if_ours(int fd) {
    if (fd < 0) return -1;
    const pid_t foreground = ::tcgetpgrp(fd);
    if (foreground == ::getpgrp() || (foreground < 0 && errno == ENOTTY)) return fd;
    ::close(fd);
    return -1;
}

// The system had no room for a descriptor: that is no answer to whether there is a terminal.
bool out_of_room(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// The terminal on a standard stream, open for reading and writing; -1 without one, with
// `error` set when the system had no room for it.
int open_stream_terminal(int stream, int& error) {
    if (::isatty(stream) != 1) return -1;
    int fd = -1;
    if ((::fcntl(stream, F_GETFL) & O_ACCMODE) == O_RDWR) {
        fd = ::fcntl(stream, F_DUPFD_CLOEXEC, 0);
    } else {
        char name[PATH_MAX];
        if (const int failed = ::ttyname_r(stream, name, sizeof name); failed != 0) {
            if (out_of_room(failed)) error = failed;
            return -1;
        }
        fd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    }
    if (fd < 0 && out_of_room(errno)) error = errno;
    return fd;
}

// The controlling terminal; without one (setsid, some shells' `kax &`), the terminal on
// standard input or output. -1 without any, with `error` set when the system had no room
// for one.
int open_terminal(int& error) {
    const int controlling = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (controlling >= 0) return keep_if_ours(controlling);
    if (out_of_room(errno)) {
        error = errno;
        return -1;
    }
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO}) {
        const int fd = keep_if_ours(open_stream_terminal(stream, error));
        if (fd >= 0 || error != 0) return fd;
    }
    return -1;
}

termios raw_from(const termios& found) {
    termios raw = found;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
    raw.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | ISTRIP);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

void set_attributes(int fd, int when, const termios& t) {
    while (::tcsetattr(fd, when, &t) != 0 && errno == EINTR) {
    }
}

}  // namespace

TerminalDevice::~TerminalDevice() {
    if (fd_ >= 0) ::close(fd_);
}

int TerminalDevice::open() {
    int error = 0;
    fd_ = open_terminal(error);
    return error;
}

const std::optional<termios>& TerminalDevice::found() {
    termios t{};
    if (fd_ >= 0 && !found_ && ::tcgetattr(fd_, &t) == 0) found_ = t;
    return found_;
}

TerminalSize TerminalDevice::size() const {
    winsize ws{};
    if (::ioctl(fd_, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) {
        return TerminalSize{};
    }
    return TerminalSize{ws.ws_row, ws.ws_col};
}

void TerminalDevice::write(std::string_view bytes) {
    if (fd_ < 0 || gone_ || bytes.empty()) return;
    if (write_all(fd_, bytes) == EIO) gone_ = true;
}

TerminalReplies TerminalDevice::ask(const QueryBatch& batch, std::string restore) {
    if (!found()) return TerminalReplies{};
    raw_ = raw_from(*found_);
    restore_ = std::move(restore);
    // Armed before the first change, so a signal while the replies are awaited restores.
    arm_restore();
    set_attributes(fd_, TCSANOW, raw_);
    TerminalReplies replies = query_terminal(fd_, batch, early_input_);
    set_attributes(fd_, TCSANOW, *found_);
    return replies;
}

void TerminalDevice::take_over(std::string restore, bool kitty) {
    if (!found() || raw_on_) return;
    raw_ = raw_from(*found_);
    restore_ = std::move(restore);
    // Armed before raw mode is on, so no way out can leave it on.
    arm_restore();
    raw_on_ = true;
    set_attributes(fd_, TCSANOW, raw_);
    if (kitty) push_keyboard_flags();
}

void TerminalDevice::push_keyboard_again() {
    if (kitty_pushed_) write(keyboard_protocol_on());
}

void TerminalDevice::hand_back() {
    if (fd_ < 0) return;
    if (raw_on_) {
        pop_keyboard_flags();
        set_attributes(fd_, TCSAFLUSH, *found_);
        raw_on_ = false;
    }
    disarm_terminal_restore();
}

void TerminalDevice::arm_restore() {
    std::string restore = restore_;
    if (kitty_pushed_) restore += keyboard_protocol_off;
    arm_terminal_restore(fd_, *found_, raw_, restore);
}

// Pushes the flags and reads them back: a terminal that claims the protocol but keeps fewer
// flags than it needs gets them popped again and is read as legacy input.
void TerminalDevice::push_keyboard_flags() {
    kitty_pushed_ = true;
    arm_restore();
    const TerminalReplies replies =
        query_terminal(fd_, keyboard_flags_after(keyboard_protocol_on()), early_input_);
    const int flags = replies.keyboard_flags.value_or(0);
    if ((flags & kitty_flags_needed) != kitty_flags_needed) {
        write(keyboard_protocol_off);
        kitty_pushed_ = false;
        arm_restore();
    }
}

// Pops the flags, then reads until the attributes reply, so the release of the last key
// (sent before the terminal saw the pop) is not left for the shell.
void TerminalDevice::pop_keyboard_flags() {
    if (!kitty_pushed_) return;
    if (!gone_) {
        std::string discarded;
        query_terminal(fd_, attributes_after(keyboard_protocol_off), discarded);
    }
    kitty_pushed_ = false;
    arm_restore();
}

}  // namespace kax
