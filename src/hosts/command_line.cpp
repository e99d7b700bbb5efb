/*
 * Decides from the command line whether to play, and otherwise writes the usage, the version or an
 * error and gives the status to end with. Usage and version are built as whole strings and sent
 * through one function, which turns a refused write into a failure status. Errors take a separate
 * path to the report line, with the offending argument quoted first.
 */
#include "hosts/command_line.hpp"

#include <signal.h>
#include <unistd.h>

#include <string>
#include <string_view>

#include "frame/shown_argument.hpp"
#include "platform/platform.hpp"
#include "platform/posix/report_line.hpp"
#include "platform/posix/write_all.hpp"

#ifndef KAX_VERSION
#error "KAX_VERSION comes from the build: the project's version"
#endif

namespace kax {

namespace {

struct ProgramText {
    std::string_view synopsis;
    std::string_view summary;  // what the program does, in a few lines
    std::string_view options;  // the program's own, before the common ones
};

constexpr ProgramText terminal_text = {
    "[--plain | --help | --version]",
    "Plays KÄX, a short text adventure in Swedish, in the terminal it is started from.\n"
    "With standard input redirected the answers come from it, one a line.\n",
    "  --plain    plain lines: the story as lines of text, each once, and the\n"
    "             answers echoed as typed, no screen drawn (for a screen\n"
    "             reader or a braille line; TERM=dumb plays so too)\n",
};

constexpr ProgramText window_text = {
    "[--help | --version]",
    "Plays KÄX, a short text adventure in Swedish, in a window that looks like a PC\n"
    "colour text screen. Alt+Enter switches to full screen and back.\n",
    "",
};

constexpr std::string_view help_option = "--help";
constexpr std::string_view version_option = "--version";
constexpr std::string_view plain_option = "--plain";

// The options text goes in directly before the common options, so each of its lines must bring its
// own line end.
std::string usage(const ProgramText& text) {
    std::string s = "Usage: ";
    s += reported_program();
    s += " ";
    s += text.synopsis;
    s += "\n";
    s += text.summary;
    s += "\n";
    s += text.options;
    s += "  --help     show this help and exit\n";
    s += "  --version  show the version and exit\n\n";
    s += "See kax(6) for the keys.\n";
    return s;
}

// Written with write(2) before the process is prepared, so that a closed standard output
// is still closed and is refused like a full disk.
int answer(std::string_view text) {
    ::signal(SIGPIPE, SIG_IGN);  // a reader that has gone is a refusal, not the program's end
    // The error number is kept because the report names the reason for the loss; zero means that
    // the whole text was written.
    const int error = write_all(STDOUT_FILENO, text);
    if (error == 0) return 0;
    report_lost_output(error);
    return exit_status_failure;
}

}  // namespace

std::optional<int> handle_command_line(Program program, int argc, const char* const* argv,
                                       PlayOptions& play) {
    if (argc <= 1) return std::nullopt;
    const ProgramText& text = program == Program::window ? window_text : terminal_text;
    const std::string_view first = argv[1];
    // Tied to the terminal program, so kax-window rejects --plain like any unknown word.
    const bool plain = program == Program::terminal && first == plain_option;
    const bool known = first == help_option || first == version_option || plain;
    if (!known || argc > 2) {
        // With "--plain --help" the first is known, so --help is the one reported; two options are
        // never combined.
        const char* bad = known ? argv[2] : argv[1];
        std::string line = "unexpected argument ";
        // shown_argument brings its own quotes, so none are added here. An argument of a, newline,
        // b appears as $'a\nb' and the error stays on one line.
        line += shown_argument(bad);
        line += " (try '";
        line += reported_program();
        line += " --help')";
        report_line(line);
        return exit_bad_argument;
    }
    // Reached only once the argument count has passed, so a rejected command line leaves play
    // unchanged.
    if (plain) {
        play.plain_lines = true;
        return std::nullopt;
    }
    if (first == help_option) return answer(usage(text));
    std::string version(reported_program());
    // The literals around KAX_VERSION are joined at compile time, so the build must define it as a
    // quoted string.
    version += " " KAX_VERSION "\n";
    return answer(version);
}

}  // namespace kax
