// kax with no terminal at all (its own session, no controlling tty) and redirected
// standard streams: the bytes it writes, and how it ends.
#include <gtest/gtest.h>
#include <unistd.h>

#include "e2e/redirected_run.hpp"

namespace kax::test {
namespace {

TEST(RedirectedEndToEnd, TranscriptOfAWholeGame) {
    const std::string golden = read_file(golden_path);
    ASSERT_FALSE(golden.empty());
    const Ended cr = run_redirected("KILL\r1\rBEER\r");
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
    const Ended ended = run_redirected("KILL\r1\rBEER\r", fds[1]);
    ::close(fds[1]);
    EXPECT_EQ(ended.status, 0);  // the refused writes are not reported; the game goes on
}

}  // namespace
}  // namespace kax::test
