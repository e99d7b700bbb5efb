#pragma once
// The command line of both programs: --help and --version, and kax's --plain. It is read
// first thing, before the process is prepared (a closed standard output is still closed) and
// before the terminal, the window or the sound are touched.
#include <optional>

namespace kax {

enum class Program { terminal, window };

// How the game is to be played, as the command line asks.
struct PlayOptions {
    bool plain_lines = false;  // kax --plain: the console as plain lines, the grid not drawn
};

// Said for a bad argument: the shells' and getopt's usual status for a usage error.
inline constexpr int exit_bad_argument = 2;

// With no argument, or only the options of play, the game is played: nullopt, with the
// options in `play`. Otherwise writes the usage or the version to standard output (status 0;
// refused, one line on standard error as report_lost_output has it, and status 1), or a
// one-line error to standard error (status 2), and returns the status to end with. Ignores
// SIGPIPE before it writes to standard output.
std::optional<int> handle_command_line(Program program, int argc, const char* const* argv,
                                       PlayOptions& play);

}  // namespace kax
