// kax with no terminal at all (its own session, no controlling tty) and redirected
// standard streams: the bytes it writes, and how it ends.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace kax::test {
namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string temp_path(const char* name) {
    return std::string(::testing::TempDir()) + "kax_" + name + "_" + std::to_string(::getpid());
}

struct Ended {
    int status = -1;  // exit status, or -1 when not a normal exit
    std::string output;
};

// Runs kax in a session of its own, with the input bytes on standard input and standard
// output to a file (or to `output_fd` when given).
Ended run_redirected(const std::string& input, int output_fd = -1) {
    const std::string in_path = temp_path("in");
    const std::string out_path = temp_path("out");
    std::ofstream(in_path, std::ios::binary) << input;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: /dev/tty cannot be opened
        const int in = ::open(in_path.c_str(), O_RDONLY);
        const int out = output_fd >= 0
                            ? output_fd
                            : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::execl(KAX_BINARY, KAX_BINARY, static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ended ended;
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (output_fd < 0) ended.output = read_file(out_path);
    ::unlink(in_path.c_str());
    ::unlink(out_path.c_str());
    return ended;
}

const std::string golden_path =
    std::string(KAX_SOURCE_DIR) + "/tests/e2e/fixtures/transcript.golden";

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
