#pragma once
// Runs kax with no terminal at all (its own session, no controlling tty) and redirected
// standard streams.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace kax::test {

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline std::string temp_path(const char* name) {
    return std::string(::testing::TempDir()) + "kax_" + name + "_" + std::to_string(::getpid());
}

struct Ended {
    int status = -1;  // exit status, or -1 when not a normal exit
    std::string output;
};

// Runs kax in a session of its own, with the input bytes on standard input and standard
// output to a file (or to `output_fd` when given); `environment` holds NAME=value settings.
inline Ended run_redirected(const std::string& input, int output_fd = -1,
                            const std::vector<std::string>& environment = {}) {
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
        for (const std::string& setting : environment) {
            const std::size_t equals = setting.find('=');
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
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

inline const std::string golden_path =
    std::string(KAX_SOURCE_DIR) + "/tests/e2e/fixtures/transcript.golden";

}  // namespace kax::test
