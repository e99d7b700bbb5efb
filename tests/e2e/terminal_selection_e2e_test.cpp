// Which terminal kax plays on, if any: the terminal of its standard streams when it has no
// controlling one, and none from the background.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>

#include "e2e/detached_run.hpp"
#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

const auto legacy_keys = [](std::string_view s) { return std::string(s); };

TEST(TerminalSelectionEndToEnd, WithoutAControllingTerminalItPlaysOnTheOneOfItsStreams) {
    PtyOptions options;
    options.session = Session::no_controlling_terminal;
    PtyRun run(KAX_BINARY, options);
    ASSERT_NO_FATAL_FAILURE(play_to_briefing(run, " "));
    ASSERT_NO_FATAL_FAILURE(play_from_briefing_to_the_end(run, legacy_keys));
    run.send(" ");
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
    EXPECT_TRUE(run.screen().cursor_visible());
}

// From the background the terminal is not ours to take: standard output, though it is the
// terminal, gets the transcript as a redirected stream would, in the terminal's characters.
TEST(TerminalSelectionEndToEnd, InTheBackgroundBothStreamsCountAsRedirected) {
    const std::string answers = temp_path("answers");
    std::ofstream(answers, std::ios::binary) << "KILL\r1\rBEER\r";
    PtyOptions options;
    options.session = Session::background;
    options.input_file = answers.c_str();
    PtyRun run(KAX_BINARY, options);
    EXPECT_EQ(exit_code(run), 0);
    ::unlink(answers.c_str());
    // In the terminal's own characters: the shades and Ä as the screen would show them.
    const auto on_screen = [&run](const std::string& cp437) {
        for (int r = 1; r <= run.screen().rows(); ++r)
            if (run.screen().row_text(r) == shown(cp437)) return true;
        return false;
    };
    for (const std::string* row : pages::ending) {
        if (!row->empty()) {
            EXPECT_TRUE(on_screen(*row)) << shown(*row) << "\n" << run.dump();
        }
    }
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

TEST(TerminalSelectionEndToEnd, ARedirectedRunWithoutATerminalIgnoresTerm) {
    const Ended ended =
        run_detached(KAX_BINARY, {.input = whole_game_answers, .environment = {"TERM=dumb"}});
    EXPECT_EQ(ended.status, 0);
    EXPECT_EQ(ended.output, golden_transcript());
}

}  // namespace
}  // namespace kax::test
