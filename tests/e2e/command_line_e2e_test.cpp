// The command line of both programs: --help and --version answer and exit 0, kax's --plain
// plays (tested with the plain lines); any other argument is one line on standard error and
// status 2, before the terminal is touched.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/pty_harness.hpp"

namespace kax::test {
namespace {

struct Built {
    std::string name;
    std::string path;
};

std::vector<Built> programs() {
    std::vector<Built> built{{"kax", KAX_BINARY}};
    if (std::string(KAX_WINDOW_BINARY).size() > 0)
        built.push_back({"kax-window", KAX_WINDOW_BINARY});
    return built;
}

enum class Answer { usage, version, refused };

struct Case {
    std::vector<std::string> arguments;
    Answer answer;
};

const Case cases[] = {
    {{"--help"}, Answer::usage},
    {{"--version"}, Answer::version},
    {{"--verbose"}, Answer::refused},
    {{"-h"}, Answer::refused},
    {{"help"}, Answer::refused},
    {{""}, Answer::refused},
    {{"--help", "--version"}, Answer::refused},
    {{"--version", "extra"}, Answer::refused},
    {{"--plain", "extra"}, Answer::refused},
};

std::string shown_arguments(const std::vector<std::string>& arguments) {
    std::string s;
    for (const std::string& a : arguments) s += " '" + a + "'";
    return s;
}

TEST(CommandLineEndToEnd, HelpVersionAndRefusedArguments) {
    for (const Built& program : programs()) {
        for (const Case& c : cases) {
            SCOPED_TRACE(program.name + shown_arguments(c.arguments));
            const Ended ended = run_detached(program.path, {.arguments = c.arguments});
            switch (c.answer) {
                case Answer::usage:
                    EXPECT_EQ(ended.status, 0);
                    EXPECT_TRUE(ended.output.starts_with("Usage: " + program.name +
                                                         (program.name == "kax"
                                                              ? " [--plain | --help | --version]\n"
                                                              : " [--help | --version]\n")))
                        << ended.output;
                    EXPECT_EQ(ended.errors, "");
                    break;
                case Answer::version:
                    EXPECT_EQ(ended.status, 0);
                    EXPECT_EQ(ended.output, program.name + " " KAX_VERSION "\n");
                    EXPECT_EQ(ended.errors, "");
                    break;
                case Answer::refused:
                    EXPECT_EQ(ended.status, 2);
                    EXPECT_EQ(ended.output, "");  // no story, no report
                    EXPECT_TRUE(ended.errors.starts_with(program.name + ": ")) << ended.errors;
                    EXPECT_EQ(std::count(ended.errors.begin(), ended.errors.end(), '\n'), 1)
                        << ended.errors;
                    EXPECT_TRUE(ended.errors.ends_with("\n"));
                    break;
            }
        }
        if (program.name != "kax") {  // the window has no plain lines
            const Ended ended = run_detached(program.path, {.arguments = {"--plain"}});
            EXPECT_EQ(ended.status, 2);
            EXPECT_TRUE(ended.errors.starts_with(program.name + ": unexpected argument '--plain'"))
                << ended.errors;
        }
    }
}

// Help or version that standard output refuses is one line on standard error and status 1,
// as for a refused transcript; a reader that has gone needs no word, but the run failed.
TEST(CommandLineEndToEnd, RefusedHelpAndVersion) {
    struct Refusal {
        const char* name;
        std::string errors;  // after "<program>: "
    };
    const Refusal refusals[] = {
        {"/dev/full", "standard output: No space left on device\n"},
        {"closed", "standard output: Bad file descriptor\n"},
        {"pipe with no reader", ""},
    };
    for (const Built& program : programs()) {
        for (const char* option : {"--help", "--version"}) {
            for (const Refusal& refusal : refusals) {
                SCOPED_TRACE(program.name + " " + option + " > " + refusal.name);
                Detached how{.arguments = {option}};
                int fds[2] = {-1, -1};
                if (refusal.name == std::string("/dev/full")) {
                    fds[1] = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
                } else if (refusal.name == std::string("closed")) {
                    how.output_closed = true;
                } else {
                    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
                    ::close(fds[0]);
                }
                how.output_fd = fds[1];
                const Ended ended = run_detached(program.path, how);
                if (fds[1] >= 0) ::close(fds[1]);
                EXPECT_EQ(ended.status, 1);
                EXPECT_EQ(ended.errors,
                          refusal.errors.empty() ? "" : program.name + ": " + refusal.errors);
            }
        }
    }
}

// An argument is shown quoted, its control bytes escaped, so that the terminal showing the
// error takes none of them as a command; a long one is cut.
TEST(CommandLineEndToEnd, RefusedArgumentIsShownSafely) {
    struct Shown {
        std::string argument;
        std::string shown;
    };
    const Shown shown[] = {
        {"\x1b]0;T\a\x1b[2J", R"($'\033]0;T\a\033[2J')"},
        {std::string(100 * 1024, 'x'), "'" + std::string(64, 'x') + "'..."},
    };
    for (const Built& program : programs()) {
        for (const Shown& s : shown) {
            SCOPED_TRACE(program.name + " " + s.shown);
            const Ended ended = run_detached(program.path, {.arguments = {s.argument}});
            EXPECT_EQ(ended.status, 2);
            EXPECT_EQ(ended.errors, program.name + ": unexpected argument " + s.shown + " (try '" +
                                        program.name + " --help')\n");
        }
    }
}

// On a terminal a refused argument writes its line and nothing else: no query, no
// cleared screen, and the terminal's settings untouched.
TEST(CommandLineEndToEnd, RefusedArgumentLeavesTheTerminalAlone) {
    for (const Built& program : programs()) {
        SCOPED_TRACE(program.name);
        const Ended detached = run_detached(program.path, {.arguments = {"--verbose"}});
        PtyRun run(program.path.c_str(), {.arguments = {"--verbose"}});
        const std::optional<int> status = run.wait_exit();
        ASSERT_TRUE(status && WIFEXITED(*status)) << run.dump();
        EXPECT_EQ(WEXITSTATUS(*status), 2);
        const std::string line = detached.errors.substr(0, detached.errors.size() - 1);
        EXPECT_EQ(run.bytes_received(), line.size() + 2) << run.dump();  // the tty ends it CR LF
        EXPECT_EQ(run.screen().row_text(1).substr(0, line.size()), line);
        EXPECT_TRUE(same_termios(run.termios_at_start(), run.termios_now()));
    }
}

// The version is the same in the programs, the Debian package and the manual page.
TEST(CommandLineEndToEnd, OneVersionEverywhere) {
    const std::string changelog = read_file(std::string(KAX_SOURCE_DIR) + "/debian/changelog");
    EXPECT_TRUE(changelog.starts_with("kax (" KAX_VERSION ")")) << changelog.substr(0, 40);
    const std::string manual = read_file(std::string(KAX_SOURCE_DIR) + "/data/kax.6");
    EXPECT_NE(manual.find("\n.TH KAX 6 "), std::string::npos);
    EXPECT_NE(manual.find("\"kax " KAX_VERSION "\""), std::string::npos);
}

// GNOME-style terminals keep F1, F10 and F11 for themselves: the manual says so where it
// tells what a terminal passes on, with what the game does with them and the ways round.
TEST(CommandLineEndToEnd, ManualNamesTheKeysTerminalsKeep) {
    const std::string manual = read_file(std::string(KAX_SOURCE_DIR) + "/data/kax.6");
    const std::size_t from = manual.find("\n.SS In a terminal\n");
    const std::size_t to = manual.find("\n.SS", from + 1);
    ASSERT_NE(from, std::string::npos);
    const std::string section = manual.substr(from, to - from);
    for (const char* said : {"F1 ", "F10 ", "F11 ", "gnome\\-terminal", "xfce4\\-terminal",
                             "preferences", "kax\\-window"}) {
        EXPECT_NE(section.find(said), std::string::npos) << said;
    }
}

}  // namespace
}  // namespace kax::test
