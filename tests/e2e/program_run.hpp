#pragma once
// A program the tests start and go on beside: in a session of its own (no terminal, so
// signals come only from the test), its standard error kept, and its end waited for on a
// pidfd with a time limit. Killed, if it has not ended, when the run goes.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace kax::test {

struct ProgramStart {
    std::vector<std::string> environment{};  // NAME=value, added for the program
    std::string input_file{};                // standard input from this file; empty: /dev/null
    std::string output_file{};               // standard output to this file; empty: /dev/null
    long address_space_mb = 0;               // a limit on its address space (ulimit -v); 0: none
    int open_files = 0;                      // a limit on its open files (ulimit -n); 0: none
    std::string preload{};                   // a library for LD_PRELOAD
    std::vector<std::string> unset{};        // names taken out of its environment first
    int input_fd = -1;                       // standard input from this descriptor, not from a file
    int output_fd = -1;                      // standard output to this descriptor, not to a file
};

class ProgramRun {
  public:
    // `arguments[0]` is looked up on PATH when it has no slash.
    ProgramRun(const std::vector<std::string>& arguments, const ProgramStart& how = {});
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t pid() const { return pid_; }
    // The exit status once it has ended within the time (-n for an end by signal n, which
    // a program's own ending never gives); none otherwise.
    std::optional<int> wait_exit(std::chrono::milliseconds within);
    // What it wrote to standard error.
    std::string errors() const;

  private:
    pid_t pid_ = -1;
    int pidfd_ = -1;
    std::optional<int> status_;
    std::string errors_path_;
};

}  // namespace kax::test
