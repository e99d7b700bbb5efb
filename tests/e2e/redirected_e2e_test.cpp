// kax with no terminal at all (its own session, no controlling tty) and redirected
// standard streams: the bytes it writes, and how it ends.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "e2e/detached_run.hpp"

namespace kax::test {
namespace {

Ended run_redirected(const std::string& input, int output_fd = -1) {
    return run_detached(KAX_BINARY, {.input = input, .output_fd = output_fd});
}

TEST(RedirectedEndToEnd, TranscriptOfAWholeGame) {
    const std::string golden = golden_transcript();
    ASSERT_FALSE(golden.empty());
    const Ended cr = run_redirected(whole_game_answers);
    EXPECT_EQ(cr.status, 0);
    EXPECT_EQ(cr.output, golden);
    // Line feeds end lines as well as carriage returns do.
    const Ended lf = run_redirected("KILL\n1\nBEER\n");
    EXPECT_EQ(lf.status, 0);
    EXPECT_EQ(lf.output, golden);
}

TEST(RedirectedEndToEnd, InputEndingWithoutEnterIsReported) {
    const Ended ended = run_redirected("KILL");
    EXPECT_EQ(ended.status, 1);
    const std::string report = "\r\nInput past end of file in module BORK32   at address ";
    const std::size_t at = ended.output.rfind(report);
    ASSERT_NE(at, std::string::npos) << ended.output;
    const std::string tail = ended.output.substr(at + report.size());
    ASSERT_EQ(tail.size(), 11u) << tail;  // XXXX:XXXX and the line end
    EXPECT_EQ(tail[4], ':');
    EXPECT_EQ(tail.substr(9), "\r\n");
    EXPECT_NE(ended.output.find("? "), std::string::npos);
}

TEST(RedirectedEndToEnd, OutputIntoAPipeWhoseReaderHasGone) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    ::close(fds[0]);
    const Ended ended = run_redirected(whole_game_answers, fds[1]);
    ::close(fds[1]);
    // The refused writes are not reported while the game goes on; the run still failed,
    // and a reader that went away needs no word about it.
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.errors, "");
}

TEST(RedirectedEndToEnd, OutputThatCannotBeWrittenIsNamedAtTheEnd) {
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const Ended ended = run_redirected(whole_game_answers, full);
    ::close(full);
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.errors, "kax: standard output: No space left on device\n");
}

// A stream another process made non-blocking is waited for, never an error: standard output a
// 4 KB pipe read only once it is full, or standard input a pipe whose answers come only once
// their prompts have.
constexpr int small_pipe_bytes = 4096;
constexpr auto nothing_more_comes = std::chrono::seconds(10);

struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        for (const int fd : {read, write})
            if (fd >= 0) ::close(fd);
    }
    void close_write() { ::close(std::exchange(write, -1)); }
};

// Reads `fd` to its end. A slow reader (`slow`) reads only once the writer has stopped
// filling a pipe at least half full (it stops when the pipe is full), or has stopped for long;
// otherwise everything is read at once and `got_more` sees it.
constexpr auto writer_stalled = std::chrono::milliseconds(200);
constexpr auto writer_stalled_long = std::chrono::seconds(2);
constexpr auto holding_back_step = std::chrono::milliseconds(2);

std::string read_to_end(int fd, bool slow,
                        const std::function<void(const std::string&)>& got_more) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + nothing_more_comes;
    int queued_before = -1;
    auto same_since = std::chrono::steady_clock::now();
    // The slow reader holds back until the writer has stalled, by how full the pipe is.
    const auto held_back = [&](const pollfd& p) {
        if (!slow || (p.revents & POLLHUP) != 0) return false;
        int queued = 0;
        ::ioctl(fd, FIONREAD, &queued);
        const auto now = std::chrono::steady_clock::now();
        if (queued != queued_before) same_since = now;
        queued_before = queued;
        return now - same_since < writer_stalled ||
               (queued < small_pipe_bytes / 2 && now - same_since < writer_stalled_long);
    };
    for (auto now = std::chrono::steady_clock::now(); now < deadline;
         now = std::chrono::steady_clock::now()) {
        pollfd p{fd, POLLIN, 0};
        // The reader that reads at once sleeps until bytes come; the slow one looks again
        // every millisecond.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        ::poll(&p, 1, slow ? 1 : static_cast<int>(left.count()));
        if (held_back(p)) {
            // Held back while bytes wait: the poll answers at once, so look again later.
            std::this_thread::sleep_for(holding_back_step);
            continue;
        }
        if ((p.revents & (POLLIN | POLLHUP)) == 0) continue;
        char chunk[1024];
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n <= 0) break;
        got.append(chunk, static_cast<std::size_t>(n));
        got_more(got);
    }
    return got;
}

std::size_t prompts_in(const std::string& output) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = output.find("? ", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(RedirectedEndToEnd, NonBlockingStreamsAreWaitedFor) {
    const std::string golden = golden_transcript();
    {
        SCOPED_TRACE("standard output non-blocking, read only when full");
        Pipe out;
        ::fcntl(out.write, F_SETPIPE_SZ, small_pipe_bytes);
        ::fcntl(out.write, F_SETFL, O_NONBLOCK);
        std::string output;
        std::thread reader([&] { output = read_to_end(out.read, true, [](auto&) {}); });
        const Ended ended =
            run_detached(KAX_BINARY, {.input = whole_game_answers, .output_fd = out.write});
        out.close_write();
        reader.join();
        EXPECT_EQ(ended.status, 0) << ended.errors;
        EXPECT_EQ(ended.errors, "");
        EXPECT_EQ(output, golden);
    }
    {
        SCOPED_TRACE("standard input non-blocking, each answer after its prompt");
        Pipe in;
        Pipe out;
        ::fcntl(in.read, F_SETFL, O_NONBLOCK);
        const std::vector<std::string> answers = {"KILL\r", "1\r", "BEER\r"};
        std::string output;
        std::thread writer([&] {
            std::size_t sent = 0;
            output = read_to_end(out.read, false, [&](const std::string& got) {
                for (; sent < answers.size() && prompts_in(got) > sent; ++sent) {
                    EXPECT_GT(::write(in.write, answers[sent].data(), answers[sent].size()), 0);
                }
            });
        });
        const Ended ended = run_detached(KAX_BINARY, {.input_fd = in.read, .output_fd = out.write});
        out.close_write();
        writer.join();
        EXPECT_EQ(ended.status, 0) << ended.errors;
        EXPECT_EQ(output, golden);
    }
}

// A write past the file size limit is refused (SIGXFSZ is ignored): what fitted is there, and
// the refusal is named at the end.
TEST(RedirectedEndToEnd, OutputPastTheFileSizeLimitIsNamedAtTheEnd) {
    constexpr long limit = 2048;  // `ulimit -f 2`
    const Ended ended =
        run_detached(KAX_BINARY, {.input = whole_game_answers, .file_size_limit = limit});
    EXPECT_EQ(ended.status, 1);
    EXPECT_EQ(ended.errors, "kax: standard output: File too large\n");
    EXPECT_EQ(ended.output, golden_transcript().substr(0, limit));
}

}  // namespace
}  // namespace kax::test
