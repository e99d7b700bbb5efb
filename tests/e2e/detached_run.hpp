#pragma once
// Runs a program with no terminal at all (a session of its own, no controlling tty) and its
// standard streams redirected: what it wrote, and how it ended.
#include <string>
#include <vector>

namespace kax::test {

struct Detached {
    std::vector<std::string> arguments{};    // after the program's name
    std::string input{};                     // the bytes of standard input
    int input_fd = -1;                       // standard input from this descriptor, not `input`
    int output_fd = -1;                      // standard output to this descriptor, not to a file
    long file_size_limit = 0;                // bytes, as `ulimit -f` sets it; 0: none
    bool output_closed = false;              // standard output closed, as `>&-` leaves it
    std::vector<std::string> environment{};  // NAME=value, set for the program
    bool no_room_for_threads = false;        // see leave_no_room_for_threads()
};

struct Ended {
    int status = -1;     // exit status, or -1 when not a normal exit
    std::string output;  // standard output (empty when it went to `output_fd`)
    std::string errors;  // standard error
};

// `program` is looked up on PATH when it has no slash.
Ended run_detached(const std::string& program, const Detached& how = {});

std::string read_file(const std::string& path);
// A path in the test's temporary folder, new for every call.
std::string temp_path(const char* name);

// A whole game's answers, and the bytes kax writes to a redirected standard output for them.
inline constexpr char whole_game_answers[] = "KILL\r1\rBEER\r";
std::string golden_transcript();

}  // namespace kax::test
