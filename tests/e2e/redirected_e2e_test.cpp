// kax with no terminal at all (its own session, no controlling tty) and redirected
// standard streams: the bytes it writes, and how it ends.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kax::test
