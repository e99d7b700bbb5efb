// kax in a pty that plays a terminal with the kitty keyboard protocol: the flags pushed
// after the query, the game played with key events, the flags popped on every way out.
#include <signal.h>
#include <sys/wait.h>

#include <gtest/gtest.h>

#include "e2e/kitty_play.hpp"

namespace kax::test {
namespace {

const std::vector<int> flags_pushed = {31};

TEST(KittyKeyboardEndToEnd, WholeGamePlayedWithKeyEvents) {
    PtyRun run(KAX_BINARY, kitty_terminal);
    play_to_briefing(run, kitty_keys(" "));
    EXPECT_EQ(run.keyboard_stack(), flags_pushed);
    play_from_briefing_to_the_end(run, kitty_keys);
    // The last key's release is still on its way when the terminal sees the pop.
    run.send_at_pop(kitty_release_of(' '));
    run.send(kitty_press_of(' '));
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(run.keyboard_stack().empty());
    EXPECT_EQ(run.keyboard_pushes(), 1);
    EXPECT_EQ(run.input_left(), 0) << "bytes left for the shell";
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
    expect_page(run, 1, pages::ending);
    EXPECT_TRUE(run.screen().cursor_visible());
}

TEST(KittyKeyboardEndToEnd, CtrlCIsABreakAndModifiersAloneEndAWait) {
    PtyRun run(KAX_BINARY, kitty_terminal);
    expect_row(run, 10, rows::logo_1);
    // Shift alone ends the title's wait at its release (it might have been the start of a
    // desktop's shortcut until then); its press makes no keystroke.
    press_at_title(run, kitty_event(kitty_shift_code, 1 + kitty_shift_bit, kitty_press));
    settle(run, std::chrono::milliseconds(100));
    EXPECT_EQ(run.screen().row_text(10), shown(rows::logo_1)) << "the press alone turns no page";
    run.send(kitty_event(kitty_shift_code, 1, kitty_release));
    expect_page(run, 1, pages::briefing);
    play_from_briefing_to_question_1(run, kitty_keys);
    // Three page keys queued: the Shift made none.
    run.send(kitty_keys("AB"));
    expect_row(run, 10, "?    AB");
    run.send(kitty_ctrl_c());
    expect_row(run, 10, "?    AB*Break*");
    run.send(kitty_keys("k"));
    EXPECT_EQ(exit_code(run), 0);
    EXPECT_TRUE(run.keyboard_stack().empty());
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

// Shift held until the keyboard repeats it, as a terminal reports each repeat: the press goes
// at the first repeat and turns the title's page, and each repeat after it turns the next, as
// a held letter's would; at the answer line the repeats type nothing.
TEST(KittyKeyboardEndToEnd, AShiftHeldUntilItRepeatsTurnsPageAfterPage) {
    PtyRun run(KAX_BINARY, kitty_terminal);
    const std::string repeat = kitty_event(kitty_shift_code, 1 + kitty_shift_bit, kitty_repeat);
    press_at_title(run, kitty_event(kitty_shift_code, 1 + kitty_shift_bit, kitty_press) + repeat);
    expect_page(run, 1, pages::briefing);
    press_in_wait(run, repeat);
    expect_row(run, 12, rows::weapon_question);
    press_in_wait(run, repeat);
    expect_row(run, 6, rows::problem_question);
    press_in_wait(run, repeat);
    expect_page(run, 1, pages::question_1);
    run.send(repeat + repeat + kitty_event(kitty_shift_code, 1, kitty_release) + kitty_keys("k"));
    expect_row(run, 10, "? k");
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
}

// The alternate keys are asked for, but a terminal without them still speaks the protocol.
TEST(KittyKeyboardEndToEnd, ATerminalWithoutAlternateKeysIsServedAllTheSame) {
    PtyOptions options = kitty_terminal;
    options.kitty_flags_kept = 27;
    PtyRun run(KAX_BINARY, options);
    play_to_briefing(run, kitty_keys(" "));
    EXPECT_EQ(run.keyboard_stack(), std::vector<int>{27});
    press_in_wait(run, kitty_keys(" "));
    expect_row(run, 12, rows::weapon_question);
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
    EXPECT_TRUE(run.keyboard_stack().empty());
}

// A plain xterm answers only the attributes: legacy input, nothing pushed.
TEST(KittyKeyboardEndToEnd, NoAnswerNoPush) {
    PtyRun run(KAX_BINARY);
    play_to_briefing(run, " ");
    press_in_wait(run, " ");
    expect_row(run, 12, rows::weapon_question);
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
    EXPECT_EQ(run.keyboard_pushes(), 0);
}

TEST(KittyKeyboardEndToEnd, SigtermPopsTheFlags) {
    PtyRun run(KAX_BINARY, kitty_terminal);
    play_to_briefing(run, kitty_keys(" "));
    run.signal(SIGTERM);
    EXPECT_EQ(exit_code(run), 128 + SIGTERM);
    EXPECT_TRUE(run.keyboard_stack().empty());
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
}

}  // namespace
}  // namespace kax::test
