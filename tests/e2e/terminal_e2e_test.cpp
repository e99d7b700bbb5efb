// The real kax in a pseudo-terminal: the pages as the terminal shows them, the keys typed
// into it, and the terminal's settings after every way out.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include <vector>

#include "e2e/pty_harness.hpp"
#include "platform/cp437.hpp"
#include "story/rows.hpp"

namespace kax::test {
namespace {

using namespace rows;

constexpr uint32_t red = 0xAA0000;
constexpr uint32_t black = 0x000000;

using Page = std::vector<const std::string*>;

const Page title_page = {&shade_dark,  &shade_medium,  &shade_light, &frame_top,    &credit_maker,
                         &frame_blank, &credit_author, &frame_blank, &frame_blank,  &logo_1,
                         &logo_2,      &logo_3,        &logo_4,      &logo_5,       &logo_6,
                         &tagline,     &frame_bottom,  &shade_light, &shade_medium, &shade_dark};
const Page briefing_page = {&shade_dark,  &shade_medium, &shade_light, &briefing,
                            &shade_light, &shade_medium, &shade_dark,  &spacer};
const Page weapon_rows = {&shade_dark, &shade_medium, &shade_light,  &weapon_question,
                          &empty,      &weapon_1,     &weapon_2,     &weapon_3,
                          &weapon_4,   &shade_light,  &shade_medium, &shade_dark};
const Page problem_page = {&shade_dark,    &shade_medium,     &shade_light, &empty,
                           &problem_intro, &problem_question, &empty,       &problem_1,
                           &problem_2,     &problem_3};
const Page question_1_page = {&shade_dark, &shade_medium, &shade_light, &empty,      &q1_lead_1,
                              &empty,      &q1_lead_2,    &empty,       &q1_question};
const Page question_2_lead = {&shade_dark, &shade_medium, &shade_light, &empty,
                              &q2_lead_1,  &empty,        &q2_lead_2};
const Page question_2_rest = {&empty, &q2_tease,    &q2_lead_3, &q2_lead_4,
                              &empty, &q2_question, &empty,     &q2_hint};
const Page question_3_page = {&shade_dark, &shade_medium, &shade_light, &empty,
                              &q3_lead,    &empty,        &q3_question};
const Page ending_page = {&shade_dark, &shade_medium, &shade_light, &empty, &end_text, &game_over};

// Waits until the rows from `first` on show the page; fails with the screen otherwise.
void expect_page(PtyRun& run, int first, const Page& page) {
    const bool shown_whole = run.wait_for([&](const VtermScreen& s) {
        for (std::size_t i = 0; i < page.size(); ++i) {
            if (s.row_text(first + static_cast<int>(i)) != shown(*page[i])) return false;
        }
        return true;
    });
    ASSERT_TRUE(shown_whole) << "expected the page from row " << first << "\n" << run.dump();
}

void expect_row(PtyRun& run, int row, const std::string& cp437_text) {
    ASSERT_TRUE(run.wait_for_row(row, shown(cp437_text)))
        << "row " << row << " should read \"" << cp437_to_utf8(cp437_text) << "\"\n"
        << run.dump();
}

// The title shows while the jingle's first note still holds the story; only the wait that
// follows takes a key press.
constexpr auto jingle_foreground = std::chrono::milliseconds(1200);

void settle(PtyRun& run, std::chrono::milliseconds time) {
    run.wait_for([](const VtermScreen&) { return false; }, time);
}

// From the start to the first answer line, a space for each of the four page waits.
void play_to_question_1(PtyRun& run) {
    expect_page(run, 1, title_page);
    settle(run, jingle_foreground);
    run.send(" ");
    expect_page(run, 1, briefing_page);
    run.send(" ");
    expect_page(run, 9, weapon_rows);
    run.send(" ");
    expect_page(run, 1, problem_page);
    run.send(" ");
    expect_page(run, 1, question_1_page);
}

int exit_code(PtyRun& run) {
    const std::optional<int> status = run.wait_exit();
    EXPECT_TRUE(status.has_value()) << "still running\n" << run.dump();
    if (!status) return -1;
    EXPECT_TRUE(WIFEXITED(*status)) << "status " << *status;
    return WEXITSTATUS(*status);
}

TEST(TerminalEndToEnd, TitlePageCellsColoursAndHiddenCursor) {
    PtyRun run(KAX_BINARY);
    expect_page(run, 1, title_page);
    const VtermScreen& s = run.screen();
    for (std::size_t i = 0; i < title_page.size(); ++i) {
        const int row = static_cast<int>(i) + 1;
        for (int c = 1; c <= static_cast<int>(title_page[i]->size()); ++c) {
            ASSERT_EQ(s.foreground(row, c), red) << row << "," << c;
            ASSERT_EQ(s.background(row, c), black) << row << "," << c;
        }
    }
    EXPECT_FALSE(s.cursor_visible());
    settle(run, jingle_foreground);
    run.send(" ");
    expect_page(run, 1, briefing_page);
    EXPECT_EQ(run.screen().row_text(9), shown(""));  // the weapon menu waits for the next key
}

TEST(TerminalEndToEnd, WholeGamePlayedWithKeys) {
    PtyRun run(KAX_BINARY);
    play_to_question_1(run);
    // The four page keys are queued and open the answer line.
    expect_row(run, 10, "?     ");
    EXPECT_TRUE(run.screen().cursor_visible());
    run.send("KILL\r");
    expect_page(run, 1, question_2_lead);
    expect_row(run, 8, "DU KILL");
    expect_page(run, 9, question_2_rest);  // after the one-second wait
    run.send("1\r");
    expect_row(run, 17, "? 1");
    run.send("x");
    expect_page(run, 1, question_3_page);
    expect_row(run, 8, "? x");  // the key that ended the wait opens the line
    run.send("BEER\r");
    expect_page(run, 1, ending_page);
    EXPECT_FALSE(run.screen().cursor_visible());
    run.send(" ");
    EXPECT_EQ(exit_code(run), 0);
    expect_page(run, 1, ending_page);  // the last page stays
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
    run.send("k");
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

TEST(TerminalEndToEnd, SigtermRestoresTheTerminal) {
    PtyRun run(KAX_BINARY);
    expect_page(run, 1, title_page);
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
    run.send("k");
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

}  // namespace
}  // namespace kax::test
