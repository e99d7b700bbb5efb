/*
 * Turns at most one command-line option into a decision: a status to end with, or nullopt, which
 * lets the caller go on and play. The program kind picks one text record, and its name and summary
 * then serve the usage, the version line and the error line. Answers go to standard output and
 * errors to standard error, all through stdio.
 */
#include "frame/command_line.hpp"

#include <cstdio>
#include <string_view>

#ifndef KAX_VERSION
#error "KAX_VERSION comes from the build: the project's version"
#endif

namespace kax {

namespace {

struct ProgramText {
    const char* name;
    const char* summary;  // what the program does, in a few lines
};

constexpr ProgramText terminal_text = {
    "kax",
    "Plays KÄX, a short text adventure in Swedish, in the terminal it is started from.\n"
    "With standard input redirected the answers come from it, one a line.\n",
};

constexpr ProgramText window_text = {
    "kax-window",
    "Plays KÄX, a short text adventure in Swedish, in a window that looks like a PC\n"
    "colour text screen. Alt+Enter switches to full screen and back.\n",
};

constexpr std::string_view help_option = "--help";
constexpr std::string_view version_option = "--version";
constexpr std::string_view plain_option = "--plain";

// Only the terminal program's usage lists --plain, matching handle_command_line, which accepts it
// for that program alone.
void print_usage(Program program, const ProgramText& text) {
    if (program == Program::terminal) {
        std::printf("Usage: %s [--plain | --help | --version]\n%s\n", text.name, text.summary);
        std::printf("  --plain    plain lines: the story as lines of text, each once, and the\n");
        std::printf("             answers echoed as typed, no screen drawn (for a screen\n");
        std::printf("             reader or a braille line; TERM=dumb plays so too)\n");
    } else {
        std::printf("Usage: %s [--help | --version]\n%s\n", text.name, text.summary);
    }
    std::printf("  --help     show this help and exit\n");
    std::printf("  --version  show the version and exit\n\n");
    std::printf("See kax(6) for the keys.\n");
}

}  // namespace

std::optional<int> handle_command_line(Program program, int argc, const char* const* argv,
                                       PlayOptions& play) {
    // Guards the read of argv[1] below; argc may also be 0.
    if (argc <= 1) return std::nullopt;
    const ProgramText& text = program == Program::window ? window_text : terminal_text;
    const std::string_view first = argv[1];
    // For the window program --plain stays unknown and ends in the error branch.
    const bool plain = program == Program::terminal && first == plain_option;
    const bool known = first == help_option || first == version_option || plain;
    if (!known || argc > 2) {
        // Names the first argument that does not fit: "--help x" and "x --help" both report x. A
        // known first argument gets here only with argc above 2, so argv[2] exists.
        const char* bad = known ? argv[2] : argv[1];
        std::fprintf(stderr, "%s: unexpected argument '%s' (try '%s --help')\n", text.name, bad,
                     text.name);
        return exit_bad_argument;
    }
    if (plain) {
        play.plain_lines = true;
        return std::nullopt;
    }
    if (first == help_option) {
        print_usage(program, text);
    } else {
        std::printf("%s %s\n", text.name, KAX_VERSION);
    }
    return 0;
}

}  // namespace kax
