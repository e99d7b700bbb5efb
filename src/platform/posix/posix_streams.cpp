/*
 * Carries standard input and output over plain file descriptors and turns errno values into
 * DeviceStatus. Input is read a block at a time into input_ and handed out byte by byte;
 * write_output() writes at once, so its status is that of this very call. What counts as the
 * console depends on rule_.
 */
#include "platform/posix/posix_streams.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/device_status.hpp"

namespace kax {

int write_all(int fd, std::span<const uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // Without this a write that takes nothing would loop for ever, as done would not move.
        if (n == 0) return EIO;
        done += static_cast<std::size_t>(n);
    }
    return 0;
}

namespace {

bool file_or_pipe(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

bool counts_as_console(ConsoleRule rule, int fd) {
    switch (rule) {
        case ConsoleRule::terminal:
            return ::isatty(fd) == 1;
        case ConsoleRule::none:
            return false;
        case ConsoleRule::window:
            // A descriptor that fstat() cannot examine counts as the console too.
            return !file_or_pipe(fd);
    }
    return false;
}

}  // namespace

// By default SIGPIPE ends the process when a pipe's reader is gone; ignored, the write fails with
// EPIPE instead.
PosixStreams::PosixStreams() {
    ::signal(SIGPIPE, SIG_IGN);
}

bool PosixStreams::input_is_console() {
    return counts_as_console(rule_, STDIN_FILENO);
}

bool PosixStreams::output_is_console() {
    return counts_as_console(rule_, STDOUT_FILENO);
}

std::optional<uint8_t> PosixStreams::read_input() {
    while (input_pos_ == input_len_) {
        // The end is remembered, since a terminal could deliver more bytes after it.
        if (input_ended_) return std::nullopt;
        const ssize_t n = ::read(STDIN_FILENO, input_.data(), input_.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A read error ends the input like its end would.
            input_ended_ = true;
            return std::nullopt;
        }
        input_pos_ = 0;
        input_len_ = static_cast<std::size_t>(n);
    }
    return input_[input_pos_++];
}

DeviceStatus PosixStreams::write_output(std::span<const uint8_t> bytes) {
    const int error = write_all(STDOUT_FILENO, bytes);
    return error == 0 ? DeviceStatus::ok : stream_status_for_errno(error);
}

}  // namespace kax
