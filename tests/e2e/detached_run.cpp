/*
 * Runs a program in a child process with its standard streams on temporary files or on the
 * caller's descriptors, waits for it to end, and returns what it wrote and its exit status. Input
 * file and argument vector are ready before the fork; the child then sets up session, streams,
 * environment and limits before it turns into the program. The files are read after the wait, once
 * the program has finished writing, and then deleted.
 */
#include "e2e/detached_run.hpp"

#include "e2e/process_limits.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

namespace kax::test {

std::string temp_path(const char* name) {
    // The process id keeps test processes running side by side apart, the counter the calls within
    // one.
    static std::atomic<int> runs{0};
    return std::string(::testing::TempDir()) + "kax_" + name + "_" + std::to_string(::getpid()) +
           "_" + std::to_string(runs++);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::string golden_transcript() {
    return read_file(std::string(KAX_SOURCE_DIR) + "/tests/e2e/fixtures/transcript.golden");
}

Ended run_detached(const std::string& program, const Detached& how) {
    const std::string in_path = temp_path("in");
    const std::string out_path = temp_path("out");
    const std::string err_path = temp_path("err");
    std::ofstream(in_path, std::ios::binary) << how.input;
    // A copy, because execvp wants writable char pointers; argv points into these strings, so they
    // must stay unchanged until the exec.
    std::vector<std::string> arguments = how.arguments;
    std::vector<char*> argv{const_cast<char*>(program.c_str())};  // made before fork
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setsid();  // no controlling terminal: /dev/tty cannot be opened
        // A caller's descriptor may be close-on-exec: the duplicate that dup2 makes does not
        // inherit that flag.
        const int in = how.input_fd >= 0 ? how.input_fd : ::open(in_path.c_str(), O_RDONLY);
        const int out = how.output_fd >= 0
                            ? how.output_fd
                            : ::open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(in, STDIN_FILENO);
        ::dup2(out, STDOUT_FILENO);
        ::dup2(err, STDERR_FILENO);
        if (how.output_closed) ::close(STDOUT_FILENO);
        ::signal(SIGPIPE, SIG_DFL);  // as a shell leaves it: the program ignores it if it must
        for (const std::string& setting : how.environment) {
            // Splits at the first '=', so the value may contain more of them.
            const std::size_t equals = setting.find('=');
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        if (how.no_room_for_threads) leave_no_room_for_threads();
        if (how.file_size_limit > 0) {
            // Set after the streams are open and kept across the exec; soft and hard limit are
            // equal, so an unprivileged program cannot raise it.
            const rlimit limit{static_cast<rlim_t>(how.file_size_limit),
                               static_cast<rlim_t>(how.file_size_limit)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    Ended ended;
    // 127 can also mean that the exec failed; death by a signal gives -1.
    ended.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (how.output_fd < 0) ended.output = read_file(out_path);
    ended.errors = read_file(err_path);
    for (const std::string& path : {in_path, out_path, err_path}) ::unlink(path.c_str());
    return ended;
}

}  // namespace kax::test
