// kax in Debian's real terminals under Xvfb, one script for all: the terminal started with the
// shell around kax, the game played to its end, kax's status, and the terminal as the shell
// found it before and after the game (its termios, its answers to the queries). What is
// special to a terminal is a column of its row: how the game is read back and played there
// (the editing keys st and urxvt send, read from the answer shown back; xterm's own print of
// its screen; mlterm's pixels, as it ignores an SGR of more than ten parameters), and how it
// is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "e2e/real_terminal.hpp"
#include "e2e/xterm_print.hpp"
#include "platform/display.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

// A terminal of the table as the script drives it: xterm with its print of the screen.
struct Opened {
    std::unique_ptr<Xterm> xterm;
    std::unique_ptr<RealTerminal> other;
    RealTerminal& run() { return xterm ? xterm->run() : *other; }
};
using Open = std::function<Opened(const Xvfb&)>;
using Step = std::function<void(Opened&)>;

struct TerminalCase {
    const char* terminal;
    Open open;
    // The keys from the title to the game's end, and what must show on the way.
    Step play;
    // What the answers to the queries hold, before the game and after it.
    std::vector<std::string> answers_hold{};
    // The answers after the game are those before it (there is no cursor position among them).
    bool same_answers = false;
    // The terminal after the game, beyond its settings and answers.
    Step afterwards = nullptr;
};

void PrintTo(const TerminalCase& c, std::ostream* os) {
    *os << c.terminal;
}

// A terminal given by its command up to its -e, with the queries sent around the game.
Open started(std::vector<std::string> command, std::string queries, bool redirect_output = true) {
    return [=](const Xvfb& x) {
        return Opened{nullptr, std::make_unique<RealTerminal>(
                                   x, TerminalLaunch{command, queries, redirect_output})};
    };
}

// On the first answer line: text typed, then keys pressed.
struct Edit {
    std::string typed;
    std::vector<std::string> keys;
};

// The pages turned with kax's output redirected, read from it; on the first answer line the
// edits and Enter, the answer shown back as it was left; Ctrl+C's break, and a key to end.
Step edit_then_break(std::vector<Edit> edits, std::string shown_back) {
    return [=](Opened& opened) {
        RealTerminal& run = opened.run();
        ASSERT_TRUE(run.turn_pages_to_first_answer()) << run.transcript();
        for (const Edit& edit : edits) {
            if (!edit.typed.empty()) run.type(edit.typed);
            for (const std::string& k : edit.keys) run.key(k);
        }
        run.key("Return");
        EXPECT_TRUE(run.wait_for_transcript(shown_back)) << run.transcript();
        run.key("ctrl+c");
        ASSERT_TRUE(run.wait_for_transcript("*Break*")) << run.transcript();
        run.key("k");
    };
}

// urxvt tells no cursor shape; its own is a steady block, and the cursor after the game does
// not blink (as CSI 0 SP q would have it there): the window stays as it is for more than two
// of its blink periods.
void the_cursor_stays_steady(Opened& opened) {
    constexpr auto steady_for = std::chrono::milliseconds(1500);
    constexpr auto look_again = std::chrono::milliseconds(100);
    RealTerminal& urxvt = opened.run();
    const Image after = urxvt.screenshot();
    const auto until = std::chrono::steady_clock::now() + steady_for;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(urxvt.screenshot().pixels, after.pixels) << "the cursor blinks";
        std::this_thread::sleep_for(look_again);
    }
}

// The pages read from xterm's print; on the first answer line AB typed, then Ctrl+C's break,
// and a key to end.
void xterm_break_at_the_first_answer(Opened& opened) {
    Xterm& xterm = *opened.xterm;
    to_first_answer(xterm);
    if (::testing::Test::HasFatalFailure()) return;
    xterm.run().type("AB");
    xterm.run().key("ctrl+c");
    ASSERT_TRUE(xterm.wait_for_row(11, "Hit any key to return to system")) << xterm.dump();
    xterm.run().key("k");
}

// The last page stays; the shell's prompt starts the next line, and it and everything below
// and right of the page are in the terminal's own colours.
void xterm_prompt_after_the_page(Opened& opened) {
    Xterm& xterm = *opened.xterm;
    ASSERT_TRUE(xterm.wait_for([](const Printed& p) {
        return p.size() >= 12 && p[11].text().starts_with("PROMPT$");
    })) << xterm.dump();
    const Printed& shown = xterm.last();
    EXPECT_EQ(shown[8].text(), cp437_to_utf8(rows::q1_question));
    EXPECT_EQ(shown[10].text(), "Hit any key to return to system");
    EXPECT_NE(shown[10].sgr[0], "0") << "the page keeps its colours";
    for (std::size_t r = 0; r < 11; ++r) EXPECT_TRUE(shown[r].plain_from(81)) << "row " << r + 1;
    for (std::size_t r = 11; r < shown.size(); ++r)
        EXPECT_TRUE(shown[r].plain_from(1)) << "row " << r + 1;
    // The print leaves blanks out: the rows below, as pixels, in xterm's own white.
    EXPECT_TRUE(xterm.run().wait_for_image([](const Image& i) {
        const std::size_t lower_half = i.pixels.size() / 2;
        const auto white =
            std::count(i.pixels.begin() + static_cast<long>(lower_half), i.pixels.end(), 0xFFFFFFu);
        return static_cast<std::size_t>(white) > lower_half * 9 / 10;
    }));
}

constexpr uint32_t pc_red = 0xAA0000;
constexpr std::size_t some_text = 5000;  // pixels of the title's red letters and lines

// mlterm draws the PC's red (170, 0, 0) as the nearest of its 256 colours, and smooths the
// letters' edges: red enough, and nothing else.
bool red(uint32_t rgb) {
    return (rgb >> 16) >= 0x80 && (rgb & 0xFFFF) == 0;
}
bool black(uint32_t rgb) {
    return rgb == 0;
}
bool white(uint32_t rgb) {
    return rgb == 0xFFFFFF;
}

// The title, red on black, where mlterm's own colours are black on white. Ctrl+C ends each
// page's wait and stays queued; on the first answer line it is the break, and the next ends
// the game. Pressed until the game has ended, as a press during the title's jingle ends no
// wait.
void mlterm_title_then_ctrl_c_to_the_end(Opened& opened) {
    constexpr int presses_at_most = 30;
    constexpr auto press_gap = std::chrono::milliseconds(700);
    ASSERT_EQ(pc_palette[4], pc_red);
    RealTerminal& mlterm = opened.run();
    ASSERT_TRUE(mlterm.wait_for_image([](const Image& i) {
        return pixels_where(i, red) > some_text && pixels_where(i, black) > i.pixels.size() / 2;
    })) << "red pixels: "
        << pixels_where(mlterm.screenshot(), red);
    for (int press = 0; press < presses_at_most && !mlterm.done_within(press_gap); ++press)
        mlterm.key("ctrl+c");
}

// The last page stays; below it the terminal's own white.
void mlterm_last_page_on_white(Opened& opened) {
    RealTerminal& mlterm = opened.run();
    EXPECT_TRUE(mlterm.wait_for_image([](const Image& i) {
        return pixels_where(i, red) > some_text / 5 && pixels_where(i, white) > i.pixels.size() / 2;
    })) << "white pixels: "
        << pixels_where(mlterm.screenshot(), white);
}

const TerminalCase terminals[] = {
    // st without keypad-transmit mode: Ins ESC[4h, Del ESC[P, Ctrl+End ESC[J. ABCD, back two,
    // Del: ABD; Ins, X inserted: ABXD; Ctrl+End cuts after the X.
    {.terminal = "st",
     .open = started({"stterm", "-g", "90x30", "-e"}, cursor_position_query),
     .play = edit_then_break({{"ABCD", {"Left", "Left", "Delete", "Insert"}}, {"X", {"ctrl+End"}}},
                             "DU ABX\r\n"),
     .answers_hold = {"\x1b[?"}},
    // urxvt's own forms of the modified keys: Ctrl+Left ESC O d, Ctrl+Right ESC O c, Ctrl+End
    // ESC[8^. FOO BAR; a word left, another, a word right: on the B; Ctrl+End cuts there; Z.
    {.terminal = "urxvt",
     .open = started({"urxvt", "-geometry", "90x30", "-e"}, cursor_position_query),
     .play = edit_then_break(
         {{"FOO BAR", {"ctrl+Left", "ctrl+Left", "ctrl+Right", "ctrl+End"}}, {"Z", {}}},
         "DU FOO Z\r\n"),
     .answers_hold = {"\x1b[?"},
     .afterwards = the_cursor_stays_steady},
    // xterm with a steady block cursor, read back by its own print (text and colours of every
    // cell): the same shape after the game (not a blinking block), autowrap, the prompt line.
    {.terminal = "xterm",
     .open =
         [](const Xvfb& x) {
             return Opened{std::make_unique<Xterm>(x), nullptr};
         },
     .play = xterm_break_at_the_first_answer,
     .answers_hold = {"\x1bP1$r2 q", "\x1b[?7;1$y"},
     .afterwards = xterm_prompt_after_the_page},
    // mlterm, which ignores an SGR of more than ten parameters: the game's exact colours in
    // the window's pixels; the cursor's shape and autowrap as they were.
    {.terminal = "mlterm",
     .open = started({"mlterm", "-g", "90x30", "-e"},
                     std::string(cursor_shape_query) + autowrap_query, false),
     .play = mlterm_title_then_ctrl_c_to_the_end,
     .same_answers = true,
     .afterwards = mlterm_last_page_on_white},
};

class RealTerminalEndToEnd : public ::testing::TestWithParam<TerminalCase> {};

TEST_P(RealTerminalEndToEnd, TheGamePlaysToItsEndAndTheTerminalIsAsItWas) {
    const TerminalCase& c = GetParam();
    Xvfb x;
    ASSERT_TRUE(x.running());
    Opened opened = c.open(x);
    RealTerminal& run = opened.run();
    ASSERT_TRUE(run.focus()) << "needs " << c.terminal << " and xdotool";
    const std::string before = run.answers_before();
    for (const std::string& answer : c.answers_hold)
        EXPECT_NE(before.find(answer), std::string::npos) << "before the game: " << before;
    c.play(opened);
    if (HasFatalFailure()) return;
    EXPECT_EQ(run.exit_status(), 0);
    EXPECT_EQ(run.settings_after(), run.settings_before());
    const std::string after = run.answers_after();
    for (const std::string& answer : c.answers_hold)
        EXPECT_NE(after.find(answer), std::string::npos) << "after the game: " << after;
    if (c.same_answers) {
        EXPECT_EQ(after, before) << "the answers as they were";
    }
    if (c.afterwards) c.afterwards(opened);
}

INSTANTIATE_TEST_SUITE_P(Terminals, RealTerminalEndToEnd, ::testing::ValuesIn(terminals),
                         [](const ::testing::TestParamInfo<TerminalCase>& info) {
                             return std::string(info.param.terminal);
                         });

}  // namespace
}  // namespace kax::test
