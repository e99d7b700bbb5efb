// kax in plain lines, in a pseudo-terminal: under TERM=dumb, asked for with --plain in a
// terminal that could draw the screen, and in Emacs's shell. What the terminal is sent is read
// back by a teletype (CR, LF and BS only), and the terminal's settings after every way out.
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/story_pages.hpp"
#include "teletype.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

PtyOptions dumb_terminal() {
    PtyOptions options;
    options.term = "dumb";
    return options;
}

// The rows of a redirected run's transcript as a teletype shows them: UTF-8, no trailing
// blanks, one a line; `answers` put in place of the transcript's three answer rows.
std::string transcript_paper(const std::vector<std::string>& answers = {}) {
    std::vector<std::string> rows = transcript_rows(golden_transcript());
    std::size_t answer = 0;
    for (std::string& row : rows) {
        if (row.starts_with("? ") && answer < answers.size()) row = answers[answer++];
    }
    return paper_of_rows(rows);
}

std::string paper_of(const PtyRun& run) {
    Teletype tty;
    tty.feed(run.output());
    return tty.paper();
}

// The four page waits, each ended by a space once it has begun.
void turn_the_pages(PtyRun& run) {
    ASSERT_TRUE(run.wait_for([&](const VtermScreen&) {
        return run.output().find("Tryck p\u00e5 space") != std::string::npos;
    })) << run.output();
    press_at_title(run, " ");
    for (int page = 2; page <= 4; ++page) press_in_wait(run, " ");
}

// Answers typed into the terminal once each waits: a wait ended by "x" after the second.
void type_the_answers(PtyRun& run, std::string_view first) {
    press_in_wait(run, first);
    press_in_wait(run, "1\r");
    press_in_wait(run, "x");
    press_in_wait(run, "BEER\r");
    press_in_wait(run, " ");
}

void expect_handed_back(PtyRun& run) {
    const termios now = run.termios_now();
    const termios before = run.termios_at_start();
    EXPECT_TRUE(same_termios(now, before))
        << std::hex << now.c_iflag << " " << before.c_iflag << " " << now.c_lflag << " "
        << before.c_lflag << " " << now.c_oflag << " " << before.c_oflag;
    EXPECT_EQ(run.received_of(0x1B), 0u) << "an escape sequence went out";
}

// With the answers from a file the terminal gets a transcript's very bytes, glyphs in UTF-8.
TEST(PlainLinesEndToEnd, AnswersFromAFileShowTheTranscriptsRows) {
    const std::string answers = temp_path("answers");
    std::ofstream(answers, std::ios::binary) << whole_game_answers;
    PtyOptions options = dumb_terminal();
    options.input_file = answers.c_str();
    PtyRun run(KAX_BINARY, options);
    ASSERT_NO_FATAL_FAILURE(turn_the_pages(run));
    press_in_wait(run, " ");  // after the second answer
    press_in_wait(run, " ");  // GAME OVER
    EXPECT_EQ(exit_code(run), 0);
    ::unlink(answers.c_str());
    std::string sent = run.output();
    // The terminal's own output processing puts a CR before each LF it passes.
    for (std::size_t at; (at = sent.find("\r\r\n")) != std::string::npos;) sent.erase(at, 1);
    std::string expected;
    for (const std::string& row : transcript_rows(golden_transcript())) {
        expected += cp437_to_utf8(row) + "\r\n";
    }
    EXPECT_EQ(sent, expected);
    expect_handed_back(run);
}

TEST(PlainLinesEndToEnd, AWholeGameTypedUnderTermDumbReadsAsItsTranscript) {
    PtyRun run(KAX_BINARY, dumb_terminal());
    ASSERT_NO_FATAL_FAILURE(turn_the_pages(run));
    // Backspace over a mistyped X, then Home and Enter there: the whole line is taken.
    ASSERT_NO_FATAL_FAILURE(type_the_answers(run, "KILX\x7fL\x1b[H\r"));
    EXPECT_EQ(exit_code(run), 0);
    const std::string paper = paper_of(run);
    EXPECT_EQ(paper, transcript_paper({"?     KILL", "? 1", "? xBEER"}));
    EXPECT_NE(run.output().find("KILX\b \bL"), std::string::npos) << "Backspace as BS SP BS";
    EXPECT_NE(run.output().find("L\r?     "), std::string::npos) << "Home writes the line again";
    // Each page once: the title's last row is on the paper one time.
    const std::string tagline = cp437_to_utf8(rows::frame_bottom);
    EXPECT_EQ(paper.find(tagline), paper.rfind(tagline));
    expect_handed_back(run);
}

TEST(PlainLinesEndToEnd, ABreakAtAnAnswerLineReportsAndPausesAsOnTheScreen) {
    PtyRun run(KAX_BINARY, dumb_terminal());
    ASSERT_NO_FATAL_FAILURE(turn_the_pages(run));
    press_in_wait(run, "KILL\x03");
    ASSERT_TRUE(run.wait_for([&](const VtermScreen&) {
        return paper_of(run).ends_with("?     KILL*Break*\nHit any key to return to system");
    })) << paper_of(run);
    press_in_wait(run, "q");
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(paper_of(run).ends_with("Hit any key to return to system\n")) << paper_of(run);
    expect_handed_back(run);
}

// A terminal that can draw the screen is asked nothing and sent no escape sequence either.
TEST(PlainLinesEndToEnd, AskedForWithPlainInATerminalThatCouldDrawTheScreen) {
    PtyOptions options;
    options.arguments = {"--plain"};
    PtyRun run(KAX_BINARY, options);
    ASSERT_NO_FATAL_FAILURE(turn_the_pages(run));
    ASSERT_TRUE(run.wait_untimed_wait());
    run.signal(SIGTERM);
    const std::optional<int> status = run.wait_exit();
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(WEXITSTATUS(*status), 128 + SIGTERM);
    // The shell's prompt starts on a line of its own.
    EXPECT_TRUE(paper_of(run).ends_with("\n?\n")) << paper_of(run);
    expect_handed_back(run);
}

// Emacs's shell (TERM=dumb) sends each line whole as RET is pressed, having shown it itself:
// the game plays there, each page once and each answer shown once.
TEST(PlainLinesEndToEnd, EmacsShellPlaysTheGame) {
    const std::string script = std::string(KAX_SOURCE_DIR) + "/tests/e2e/emacs/shell_play.el";
    // Pages turned with RET: their Enters, queued, accept the first two answers at once and
    // the third behind the line typed at the wait before it. The last RET ends the game.
    const Ended ended = run_detached(
        "emacs",
        {.arguments = {"--batch", "-Q", "-l", script},
         .environment = {"KAX_BINARY=" KAX_BINARY, "KAX_SYS_FUTEX=" + std::to_string(SYS_futex),
                         "KAX_LINES=\n\n\n\nKILL\n"}});
    ASSERT_EQ(ended.status, 0) << ended.errors;
    const std::string& buffer = ended.output;
    EXPECT_TRUE(buffer.ends_with("status: 0\n")) << buffer;
    EXPECT_EQ(buffer.find('\r'), std::string::npos) << "a CR shown as ^M";
    EXPECT_EQ(buffer.find('\x1b'), std::string::npos);
    const std::string tagline = cp437_to_utf8(rows::frame_bottom);
    EXPECT_NE(buffer.find(tagline), std::string::npos) << buffer;
    EXPECT_EQ(buffer.find(tagline), buffer.rfind(tagline));
    // Typed once, shown once: by Emacs as it was typed, not again by the game.
    EXPECT_NE(buffer.find("\nKILL\n"), std::string::npos) << buffer;
    EXPECT_EQ(buffer.find("KILL\n"), buffer.rfind("KILL\n")) << buffer;
    EXPECT_NE(buffer.find("\nDU \n"), std::string::npos) << buffer;
    EXPECT_NE(buffer.find(cp437_to_utf8(rows::game_over)), std::string::npos) << buffer;
}

}  // namespace
}  // namespace kax::test
