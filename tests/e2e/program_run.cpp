/*
 * Starts a program in a forked child, setting its environment, standard streams and limits between
 * fork and exec, while the parent keeps the pid and a pidfd. wait_exit polls the pidfd, reaps the
 * child and stores the result in status_; later calls answer from it, and the destructor then
 * leaves the pid alone. Standard error goes through a temporary file that errors() reads and the
 * destructor removes.
 */
#include "e2e/program_run.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "e2e/detached_run.hpp"

namespace kax::test {

namespace {

// In the child, before exec: descriptor `fd`, or the file opened so, becomes `target`.
void redirect(int target, int fd, const std::string& file, const char* fallback, int flags) {
    if (fd < 0) fd = ::open(file.empty() ? fallback : file.c_str(), flags, 0600);
    ::dup2(fd, target);
    // If the target was closed, open may have returned that very number; closing it would take the
    // stream away again.
    if (fd != target) ::close(fd);
}

void set_limit(int resource, rlim_t value) {
    const rlimit limit{value, value};
    ::setrlimit(resource, &limit);
}

}  // namespace

ProgramRun::ProgramRun(const std::vector<std::string>& arguments, const ProgramStart& how) {
    errors_path_ = temp_path("program_err");
    std::vector<char*> argv;
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_ = ::fork();
    if (pid_ == 0) {
        ::setsid();
        for (const std::string& name : how.unset) ::unsetenv(name.c_str());
        for (const std::string& setting : how.environment) {
            const std::size_t equals = setting.find('=');
            ::setenv(setting.substr(0, equals).c_str(), setting.substr(equals + 1).c_str(), 1);
        }
        redirect(STDIN_FILENO, how.input_fd, how.input_file, "/dev/null", O_RDONLY);
        redirect(STDOUT_FILENO, how.output_fd, how.output_file, "/dev/null",
                 O_WRONLY | O_CREAT | O_TRUNC);
        redirect(STDERR_FILENO, -1, errors_path_, "", O_WRONLY | O_CREAT | O_TRUNC);
        if (!how.preload.empty()) ::setenv("LD_PRELOAD", how.preload.c_str(), 1);
        // The limits come after the setenv calls and opens above, which they could make fail. 512
        // here becomes 512 << 20 = 536870912 bytes.
        if (how.address_space_mb > 0) {
            set_limit(RLIMIT_AS, static_cast<rlim_t>(how.address_space_mb) << 20);
        }
        if (how.open_files > 0) set_limit(RLIMIT_NOFILE, static_cast<rlim_t>(how.open_files));
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    pidfd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid_, 0));
}

ProgramRun::~ProgramRun() {
    // The -1 of a failed fork must not reach kill, where it means every process that may be
    // signalled.
    if (!status_ && pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    if (pidfd_ >= 0) ::close(pidfd_);
    ::unlink(errors_path_.c_str());
}

std::optional<int> ProgramRun::wait_exit(std::chrono::milliseconds within) {
    if (status_) return status_;
    pollfd p{pidfd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(within.count())) != 1) return std::nullopt;
    int raw = 0;
    if (::waitpid(pid_, &raw, 0) != pid_) return std::nullopt;
    // Exit status 3 gives 3, an end by SIGKILL gives -9.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -WTERMSIG(raw);
    return status_;
}

std::string ProgramRun::errors() const {
    return read_file(errors_path_);
}

}  // namespace kax::test
