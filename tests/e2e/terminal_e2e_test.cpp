// The real kax in a pseudo-terminal: the pages as the terminal shows them, the keys typed
// into it, and the terminal's settings after every way out.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <vector>

#include "e2e/pty_harness.hpp"
#include "e2e/story_pages.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

constexpr uint32_t red = 0xAA0000;
constexpr uint32_t black = 0x000000;

// From the start to the first answer line, a space for each of the four page waits.
void play_to_question_1(PtyRun& run) {
    expect_page(run, 1, pages::title);
    press_at_title(run, " ");
    expect_page(run, 1, pages::briefing);
    press_in_wait(run, " ");
    expect_page(run, 9, pages::weapons);
    press_in_wait(run, " ");
    expect_page(run, 1, pages::problems);
    press_in_wait(run, " ");
    expect_page(run, 1, pages::question_1);
}

TEST(TerminalEndToEnd, TitlePageCellsColoursAndHiddenCursor) {
    PtyRun run(KAX_BINARY);
    expect_page(run, 1, pages::title);
    const VtermScreen& s = run.screen();
    for (std::size_t i = 0; i < pages::title.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        for (int c = 1; c <= static_cast<int>(pages::title[i]->size()); ++c) {
            ASSERT_EQ(s.foreground(row, c), red) << row << "," << c;
            ASSERT_EQ(s.background(row, c), black) << row << "," << c;
        }
    }
    EXPECT_FALSE(s.cursor_visible());
    press_at_title(run, " ");
    expect_page(run, 1, pages::briefing);
    EXPECT_EQ(run.screen().row_text(9), shown(""));  // the weapon menu waits for the next key
}

TEST(TerminalEndToEnd, WholeGamePlayedWithKeys) {
    PtyRun run(KAX_BINARY);
    play_to_question_1(run);
    // The four page keys are queued and open the answer line.
    expect_row(run, 10, "?     ");
    EXPECT_TRUE(run.screen().cursor_visible());
    run.send("KILL\r");
    expect_page(run, 1, pages::question_2_lead);
    expect_row(run, 8, "DU KILL");
    expect_page(run, 9, pages::question_2_rest);  // after the one-second wait
    run.send("1\r");
    expect_row(run, 17, "? 1");
    // The cursor goes when the line is taken and the wait after it shows: a key sent before
    // that would be queued for the next line instead of ending the wait.
    ASSERT_TRUE(run.wait_for([](const VtermScreen& s) { return !s.cursor_visible(); }))
        << run.dump();
    press_in_wait(run, "x");
    expect_page(run, 1, pages::question_3);
    expect_row(run, 8, "? x");  // the key that ended the wait opens the line
    run.send("BEER\r");
    expect_page(run, 1, pages::ending);
    EXPECT_FALSE(run.screen().cursor_visible());
    press_in_wait(run, " ");
    EXPECT_EQ(exit_code(run), 0);
    expect_page(run, 1, pages::ending);  // the last page stays
    EXPECT_TRUE(run.screen().cursor_visible());
    EXPECT_EQ(run.screen().cursor(), (std::pair{7, 1}));
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

TEST(TerminalEndToEnd, CtrlCInTheFirstAnswerLineIsABreak) {
    PtyRun run(KAX_BINARY);
    play_to_question_1(run);
    run.send("AB");
    expect_row(run, 10, "?     AB");
    run.send("\x03");
    expect_row(run, 10, "?     AB*Break*");
    expect_row(run, 11, "Hit any key to return to system");
    const std::optional<int> early = run.wait_exit(std::chrono::milliseconds(300));  // no key yet
    EXPECT_FALSE(early.has_value()) << "ended before the key";
    press_in_wait(run, "k");
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

// A slow link splits a character: its rest arrives long after a lone ESC would have been
// taken as the Esc key.
TEST(TerminalEndToEnd, ACharacterSplitByAPauseArrivesWhole) {
    PtyRun run(KAX_BINARY);
    play_to_question_1(run);
    run.send("\xc3");  // the first byte of Ä
    settle(run, std::chrono::milliseconds(100));
    run.send("\x84x");
    expect_row(run, 10, "?     \x8ex");
}

TEST(TerminalEndToEnd, SigtermRestoresTheTerminal) {
    PtyRun run(KAX_BINARY);
    expect_page(run, 1, pages::title);
    EXPECT_FALSE(same_termios(run.termios_now(), run.termios_at_start()));  // raw while it runs
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
    EXPECT_TRUE(run.screen().cursor_visible());
}

TEST(TerminalEndToEnd, SigintFromOutsideIsTheBreakRequest) {
    PtyRun run(KAX_BINARY);
    play_to_question_1(run);
    run.signal(SIGINT);
    // Noticed at the answer line's service point, behind the queued keys.
    ASSERT_TRUE(run.wait_for([](const VtermScreen& s) {
        return s.row_text(10).find("*Break*") != std::string::npos;
    })) << run.dump();
    expect_row(run, 11, "Hit any key to return to system");
    press_in_wait(run, "k");
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

}  // namespace
}  // namespace kax::test
