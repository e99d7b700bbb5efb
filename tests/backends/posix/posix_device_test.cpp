// Device statuses of the posix streams and printer.
#include <fcntl.h>
#include <linux/lp.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "backends/posix/device_status.hpp"
#include "backends/posix/posix_printer.hpp"
#include "backends/posix/posix_streams.hpp"

namespace kax {
namespace {

// The full disk, the closed pipe and the file that grew too big all count as plain refusals, while
// lacking permission counts as write protection. The errno is printed on a mismatch, to tell which
// row failed.
TEST(DeviceStatus, ErrnoOfAStreamWrite) {
    const std::pair<int, DeviceStatus> cases[] = {
        {EPIPE, DeviceStatus::refused},         {ENOSPC, DeviceStatus::refused},
        {EAGAIN, DeviceStatus::refused},        {EFBIG, DeviceStatus::refused},
        {EROFS, DeviceStatus::write_protected}, {EACCES, DeviceStatus::write_protected},
        {EPERM, DeviceStatus::write_protected}, {EIO, DeviceStatus::other_critical},
        {ENXIO, DeviceStatus::bad_unit},
    };
    for (const auto& [error, status] : cases)
        EXPECT_EQ(stream_status_for_errno(error), status) << error;
}

// The same errno can mean something else on a printer than on a stream: ENOSPC is out_of_paper
// here but refused there.
TEST(DeviceStatus, PrinterErrnoAndStatusLines) {
    EXPECT_EQ(printer_status_for_errno(EACCES), DeviceStatus::write_protected);
    EXPECT_EQ(printer_status_for_errno(ENOSPC), DeviceStatus::out_of_paper);
    EXPECT_EQ(printer_status_for_errno(ENODEV), DeviceStatus::not_ready);
    EXPECT_EQ(printer_status_for_errno(ETIMEDOUT), DeviceStatus::not_ready);
    EXPECT_EQ(printer_status_for_errno(EINVAL), DeviceStatus::refused);
    // LP_PERRORP is active low: the bit is set while there is no error. A ready printer therefore
    // shows it together with LP_PSELECD, and losing it alone, as in the last case, reads as a
    // write fault.
    const int ready = LP_PSELECD | LP_PERRORP;
    EXPECT_EQ(printer_status_for_lp_bits(ready), DeviceStatus::ok);
    EXPECT_EQ(printer_status_for_lp_bits(ready | LP_POUTPA), DeviceStatus::out_of_paper);
    EXPECT_EQ(printer_status_for_lp_bits(LP_PERRORP), DeviceStatus::not_ready);
    EXPECT_EQ(printer_status_for_lp_bits(LP_PSELECD), DeviceStatus::write_fault);
}

// With neither path present, even an empty write has to report not_ready, so the device is looked
// for before the bytes matter.
TEST(PosixPrinter, NoDeviceIsNotReadyAndTheFirstThatExistsIsUsed) {
    EXPECT_EQ(PosixPrinter({"/nonexistent/lp0", "/nonexistent/lp1"}).write({}),
              DeviceStatus::not_ready);
    char path[] = "/tmp/kax_printer_XXXXXX";
    // mkstemp creates the file, so this path exists when the printer tries it after the missing
    // one.
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    {
        PosixPrinter printer({"/nonexistent/lp0", path});
        const uint8_t bytes[] = {'A', 0x0D, 0x0A};
        EXPECT_EQ(printer.write(bytes), DeviceStatus::ok);
        // The second write must land after the first rather than replace it, and CR LF must pass
        // through unchanged, hence the doubled text expected below.
        EXPECT_EQ(printer.write(bytes), DeviceStatus::ok);
    }
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "A\r\nA\r\n");
    ::unlink(path);
}

// A printer that answers nothing never holds the program: a FIFO at the printer's path with
// no reader is not ready at once, one whose reader takes nothing is not ready after the
// time-out, and one that takes its bytes slowly gets them all, however long that takes, as
// long as it takes some within each time-out.
TEST(PosixPrinter, APrinterThatTakesNoBytesIsNotReadyWithinItsTimeOut) {
    constexpr auto time_out = std::chrono::milliseconds(200);
    const std::vector<uint8_t> bytes(3 * 4096, 'x');  // three times the pipe's room
    char folder[] = "/tmp/kax_printer_fifo_XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/lp0";
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    const auto write_timed = [&](std::span<const uint8_t> echo, std::chrono::milliseconds& took) {
        PosixPrinter printer({path}, time_out);
        const auto start = std::chrono::steady_clock::now();
        const DeviceStatus status = printer.write(echo);
        took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        return status;
    };
    std::chrono::milliseconds took{};

    EXPECT_EQ(write_timed(bytes, took), DeviceStatus::not_ready) << "no reader";
    EXPECT_LT(took, time_out);

    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ASSERT_GT(::fcntl(reader, F_SETPIPE_SZ, 4096), 0);
    EXPECT_EQ(write_timed(bytes, took), DeviceStatus::not_ready) << "a reader that reads nothing";
    EXPECT_GE(took, time_out);

    // A page of the pipe at a time, each well within the time-out, the whole echo taking
    // several time-outs: the time-out runs from the last page taken, not from the start.
    const std::vector<uint8_t> long_echo(40 * 4096, 'y');
    std::atomic<bool> written{false};
    std::size_t taken = 0;
    std::thread slow_reader([&] {
        char page[4096];
        for (;;) {
            std::this_thread::sleep_for(time_out / 10);
            const ssize_t n = ::read(reader, page, sizeof page);
            if (n > 0) {
                taken += static_cast<std::size_t>(n);
            } else if (written) {
                return;
            }
        }
    });
    EXPECT_EQ(write_timed(long_echo, took), DeviceStatus::ok)
        << "a reader that takes a little at a time";
    EXPECT_GE(took, 3 * time_out);
    written = true;
    slow_reader.join();
    EXPECT_EQ(taken, 4096 + long_echo.size());  // what the stalled write left, then all of these
    ::close(reader);
    ::unlink(path.c_str());
    ::rmdir(folder);
}

TEST(PosixStreams, AWriteToAPipeWithNoReaderIsAPlainRefusal) {
    ::signal(SIGPIPE, SIG_IGN);  // as the programs' start-up does
    PosixStreams streams;
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    // Standard output is also where the test framework reports, so it is put back before the
    // expectation is checked.
    const int saved = ::dup(STDOUT_FILENO);
    ::dup2(fds[1], STDOUT_FILENO);
    const uint8_t bytes[] = {'x'};
    streams.write_output(bytes);
    // The write only gathers the byte, so the failure shows up in the flush's status and not
    // before.
    const DeviceStatus status = streams.flush_output();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(fds[1]);
    EXPECT_EQ(status, DeviceStatus::refused);
}

// Which standard input counts as the console under each rule: the terminal's only a
// terminal; the window's anything but a regular file or a pipe.
TEST(PosixStreams, TheConsoleRules) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    // The master side of a pseudo-terminal counts as a terminal on Linux, so the test needs no
    // real one. O_NOCTTY keeps it from becoming the controlling terminal of the process.
    const int pty = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(pty, 0);
    struct Stream {
        const char* name;
        int fd;
        bool console_for_terminal, console_for_window;
    };
    const Stream streams[] = {
        {"a regular file", ::open("/proc/self/exe", O_RDONLY), false, false},
        {"a pipe", pipe_ends[0], false, false},
        {"/dev/null", ::open("/dev/null", O_RDONLY), false, true},
        {"a terminal", pty, true, true},
    };
    const int saved = ::dup(STDIN_FILENO);
    // One object serves all four streams while descriptor 0 is swapped beneath it, so its answer
    // has to follow the current descriptor and the current rule.
    PosixStreams posix;
    for (const Stream& s : streams) {
        ASSERT_GE(s.fd, 0) << s.name;
        ::dup2(s.fd, STDIN_FILENO);
        posix.set_console_rule(ConsoleRule::terminal);
        EXPECT_EQ(posix.input_is_console(), s.console_for_terminal) << s.name;
        posix.set_console_rule(ConsoleRule::window);
        EXPECT_EQ(posix.input_is_console(), s.console_for_window) << s.name;
        // Under this rule even the terminal does not count as the console.
        posix.set_console_rule(ConsoleRule::none);
        EXPECT_FALSE(posix.input_is_console()) << s.name;
        ::close(s.fd);
    }
    ::dup2(saved, STDIN_FILENO);
    ::close(saved);
    ::close(pipe_ends[1]);
}

// Standard output on a pipe for as long as it lives; what the pipe holds.
class OutputPipe {
  public:
    // Both ends are non-blocking, so take() can stop at an empty pipe. The pipe is enlarged to 1
    // MiB because nobody reads while a test writes; the 100,000 bytes of the longest run fit in
    // it.
    OutputPipe() {
        if (::pipe2(fds_, O_NONBLOCK) != 0) return;
        ::fcntl(fds_[0], F_SETPIPE_SZ, 1 << 20);
        saved_ = ::dup(STDOUT_FILENO);
        ::dup2(fds_[1], STDOUT_FILENO);
    }
    // Standard output is restored before the descriptors are closed, as the saved one is the only
    // way back to the real output.
    ~OutputPipe() {
        ::dup2(saved_, STDOUT_FILENO);
        for (const int fd : {saved_, fds_[0], fds_[1]}) ::close(fd);
    }
    // Empties the pipe and returns what was in it, so a second call gives only bytes written
    // since. The read fails once the pipe is empty, which ends the loop.
    std::string take() {
        std::string out;
        char chunk[4096];
        ssize_t n = 0;
        while ((n = ::read(fds_[0], chunk, sizeof chunk)) > 0)
            out.append(chunk, static_cast<std::size_t>(n));
        return out;
    }

  private:
    int fds_[2] = {-1, -1};
    int saved_ = -1;
};

TEST(PosixStreams, OutputIsKeptBackUntilAFlushOrUntilMuchHasGathered) {
    PosixStreams streams;
    // Declared after the streams and so destroyed before them: standard output is the real one
    // again by the time the streams go away.
    OutputPipe pipe;
    const uint8_t bytes[] = {'a', 'b'};
    EXPECT_EQ(streams.write_output(bytes), DeviceStatus::ok);
    EXPECT_EQ(streams.write_output(bytes), DeviceStatus::ok);
    EXPECT_EQ(pipe.take(), "");
    EXPECT_EQ(streams.flush_output(), DeviceStatus::ok);
    EXPECT_EQ(pipe.take(), "abab");
    EXPECT_EQ(streams.flush_output(), DeviceStatus::ok);  // nothing kept: nothing written
    // A great many bytes go out on their own, in order, none lost.
    std::string expected;
    // The digits run in a cycle (i = 12 gives '2'), so a lost or misplaced byte shows in the
    // comparison with the expected text.
    for (int i = 0; i < 100'000; ++i) {
        const uint8_t byte[] = {static_cast<uint8_t>('0' + i % 10)};
        streams.write_output(byte);
        expected += static_cast<char>(byte[0]);
    }
    // Taken before the flush, so these bytes left on their own. How many is left open: there must
    // be some, and they must be the beginning of the text.
    const std::string early = pipe.take();
    EXPECT_FALSE(early.empty());
    EXPECT_TRUE(expected.starts_with(early));
    streams.flush_output();
    EXPECT_EQ(early + pipe.take(), expected);
}

// Whoever writes the program's input may be waiting for its output first.
TEST(PosixStreams, OutputIsWrittenBeforeStandardInputIsRead) {
    PosixStreams streams;
    OutputPipe pipe;
    const int saved_input = ::dup(STDIN_FILENO);
    // /dev/null is at its end at once, so read_input() returns nullopt without waiting for
    // anybody.
    const int empty = ::open("/dev/null", O_RDONLY);
    ::dup2(empty, STDIN_FILENO);
    const uint8_t prompt[] = {'?', ' '};
    streams.write_output(prompt);
    // No flush is called in this test; the prompt can reach the pipe only through this read.
    EXPECT_EQ(streams.read_input(), std::nullopt);
    ::dup2(saved_input, STDIN_FILENO);
    ::close(saved_input);
    ::close(empty);
    EXPECT_EQ(pipe.take(), "? ");
}

// A run read past ends at the first byte outside the set, wherever the reads of the file
// begin and end (they are 4096 bytes); what follows is read as it comes.
TEST(PosixStreams, AReadPastEndsAtTheFirstByteOutsideTheSet) {
    char name[] = "/tmp/kax-input-XXXXXX";
    const int file = ::mkstemp(name);
    ASSERT_GE(file, 0);
    ::unlink(name);
    const std::string input = std::string(4095, 'a') + "XY" + std::string(4096, 'a') + "Z";
    ASSERT_EQ(::write(file, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::lseek(file, 0, SEEK_SET);
    const int saved_input = ::dup(STDIN_FILENO);
    ::dup2(file, STDIN_FILENO);
    ByteSet letter_a{};
    letter_a['a'] = true;
    PosixStreams streams;
    const InputRun first = streams.read_input_past(letter_a);
    const std::optional<uint8_t> after = streams.read_input();
    const InputRun second = streams.read_input_past(letter_a);
    const InputRun last = streams.read_input_past(letter_a);
    ::dup2(saved_input, STDIN_FILENO);
    ::close(saved_input);
    ::close(file);
    EXPECT_EQ(first.passed, 4095u);
    EXPECT_EQ(first.next, uint8_t{'X'});  // the last byte of the first read
    EXPECT_EQ(after, uint8_t{'Y'});       // the first of the next
    EXPECT_EQ(second.passed, 4096u);
    EXPECT_EQ(second.next, uint8_t{'Z'});
    EXPECT_EQ(last.passed, 0u);
    EXPECT_EQ(last.next, std::nullopt);
}

TEST(PosixStreams, TheFirstFailedWriteIsKeptForTheEnd) {
    PosixStreams streams;
    EXPECT_EQ(streams.output_error(), 0);
    const int saved = ::dup(STDOUT_FILENO);
    // Each write to /dev/full fails with ENOSPC, which gives a full disk without filling one.
    const int full = ::open("/dev/full", O_WRONLY);
    ::dup2(full, STDOUT_FILENO);
    const uint8_t bytes[] = {'x'};
    streams.write_output(bytes);
    const DeviceStatus status = streams.flush_output();
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(full);
    EXPECT_EQ(status, DeviceStatus::refused);
    // The status tells only the kind of failure; the errno itself is kept and can still be asked
    // for after standard output has been put back.
    EXPECT_EQ(streams.output_error(), ENOSPC);
}

}  // namespace
}  // namespace kax
