/*
 * Reads standard input through one buffer and gathers standard output in another, which goes out
 * when it would overflow, on a flush, or before the input buffer is refilled. Since a read cannot
 * return a write's failure, fill_input leaves it in unreported_, and the next gather or
 * flush_output takes it from there. Separately, output_error_ keeps the first errno, from which
 * status_after_output settles the exit status.
 */
#include "backends/posix/posix_streams.hpp"

#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "backends/posix/device_status.hpp"
#include "platform/posix/report_line.hpp"
#include "platform/posix/write_all.hpp"

namespace kax {

namespace {

bool file_or_pipe(int fd) {
    struct stat st {};
    // A descriptor that fstat refuses, such as a closed one, is neither file nor pipe, so the
    // window rule counts it as the console.
    return ::fstat(fd, &st) == 0 && (S_ISREG(st.st_mode) || S_ISFIFO(st.st_mode));
}

bool counts_as_console(ConsoleRule rule, int fd) {
    switch (rule) {
        case ConsoleRule::terminal:
            return ::isatty(fd) == 1;
        case ConsoleRule::none:
            return false;
        case ConsoleRule::window:
            return !file_or_pipe(fd);
    }
    return false;
}

}  // namespace

PosixStreams::PosixStreams() {
    output_.reserve(output_buffer_bytes);
}

bool PosixStreams::input_is_console() {
    return counts_as_console(rule_, STDIN_FILENO);
}

bool PosixStreams::output_is_console() {
    return counts_as_console(rule_, STDOUT_FILENO);
}

bool PosixStreams::fill_input() {
    while (input_pos_ == input_len_) {
        if (input_ended_) return false;
        // Whoever writes our input may wait for what we wrote.
        if (const DeviceStatus status = flush_output(); status != DeviceStatus::ok) {
            // Nothing older is overwritten: flush_output has just emptied unreported_ and returns
            // an earlier failure in preference to its own.
            unreported_ = status;
        }
        const ssize_t n = ::read(STDIN_FILENO, input_.data(), input_.size());
        if (n < 0 && errno == EINTR) continue;
        // A writer that made the stream non-blocking has not written the next answer yet.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            wait_until_ready(STDIN_FILENO, POLLIN);
            continue;
        }
        // The end is remembered, so later calls return false without another read, even on a
        // terminal that could still give more.
        if (n <= 0) {
            // A read error ends the input like its end would.
            input_ended_ = true;
            return false;
        }
        input_pos_ = 0;
        input_len_ = static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<uint8_t> PosixStreams::read_input() {
    if (!fill_input()) return std::nullopt;
    return input_[input_pos_++];
}

// Looked through where it lies in the buffer, a read at a time.
InputRun PosixStreams::read_input_past(const ByteSet& passed) {
    InputRun run;
    while (fill_input()) {
        // With spaces passed and "  A" in the buffer, passed grows by 2, next is 'A' and the
        // position ends after it. A run that reaches the buffer's end goes on in the next read.
        const std::size_t from = input_pos_;
        while (input_pos_ < input_len_ && passed[input_[input_pos_]]) ++input_pos_;
        run.passed += input_pos_ - from;
        if (input_pos_ < input_len_) {
            run.next = input_[input_pos_++];
            return run;
        }
    }
    return run;
}

DeviceStatus PosixStreams::write_output(std::span<const uint8_t> bytes) {
    if (!recode_) return gather(bytes);
    const std::string recoded = recode_(bytes);
    // The view is into a local string, which is enough because gather copies or writes the bytes
    // before it returns.
    return gather({reinterpret_cast<const uint8_t*>(recoded.data()), recoded.size()});
}

DeviceStatus PosixStreams::gather(std::span<const uint8_t> bytes) {
    // The first failure wins, be it left from an earlier flush or met here; the new bytes are
    // still taken.
    DeviceStatus status = std::exchange(unreported_, DeviceStatus::ok);
    const auto keep = [&status](DeviceStatus later) {
        if (status == DeviceStatus::ok) status = later;
    };
    // Held bytes go first to keep the order: 65,000 held and 1,000 new exceed 65,536. A piece of
    // 65,536 or more, written directly below, therefore finds the buffer empty.
    if (output_.size() + bytes.size() > output_buffer_bytes) keep(flush_output());
    if (bytes.size() >= output_buffer_bytes) {
        keep(write_now(bytes));
    } else {
        output_.insert(output_.end(), bytes.begin(), bytes.end());
    }
    return status;
}

DeviceStatus PosixStreams::flush_output() {
    const DeviceStatus earlier = std::exchange(unreported_, DeviceStatus::ok);
    const DeviceStatus status = output_.empty() ? DeviceStatus::ok : write_now(output_);
    output_.clear();  // what was refused is lost, as an unbuffered write's bytes would be
    return earlier != DeviceStatus::ok ? earlier : status;
}

DeviceStatus PosixStreams::write_now(std::span<const uint8_t> bytes) {
    const int error = write_all(STDOUT_FILENO, bytes);
    if (error == 0) return DeviceStatus::ok;
    if (output_error_ == 0) output_error_ = error;
    return stream_status_for_errno(error);
}

// Flush before calling this: it looks only at writes already tried, not at bytes still held.
int status_after_output(const PosixStreams& streams, int program_status) {
    const int error = streams.output_error();
    if (error == 0) return program_status;
    report_lost_output(error);
    return exit_status_failure;
}

}  // namespace kax
