// kax in Debian's rxvt-unicode under Xvfb: its own forms of the modified keys (Ctrl+Left
// ESC O d, Ctrl+Right ESC O c, Ctrl+End ESC[8^), read from the answer shown back; the terminal
// as it was afterwards, its cursor in its own steady shape.
#include <gtest/gtest.h>

#include <thread>

#include "e2e/real_terminal.hpp"

namespace kax::test {
namespace {

constexpr auto steady_for = std::chrono::milliseconds(1500);
constexpr auto look_again = std::chrono::milliseconds(100);

TEST(UrxvtEndToEnd, CtrlWithTheCursorKeysAndEndEditTheAnswer) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    RealTerminal urxvt(x, {{"urxvt", "-geometry", "90x30", "-e"}, cursor_position_query});
    ASSERT_TRUE(urxvt.focus()) << "needs rxvt-unicode and xdotool";
    ASSERT_TRUE(urxvt.turn_pages_to_first_answer()) << urxvt.transcript();
    // FOO BAR; a word left, another, a word right: on the B; Ctrl+End cuts there; then Z.
    urxvt.type("FOO BAR");
    for (const char* k : {"ctrl+Left", "ctrl+Left", "ctrl+Right", "ctrl+End"}) urxvt.key(k);
    urxvt.type("Z");
    urxvt.key("Return");
    EXPECT_TRUE(urxvt.wait_for_transcript("DU FOO Z\r\n")) << urxvt.transcript();
    urxvt.key("ctrl+c");
    ASSERT_TRUE(urxvt.wait_for_transcript("*Break*")) << urxvt.transcript();
    urxvt.key("k");
    EXPECT_EQ(urxvt.exit_status(), 0);
    EXPECT_EQ(urxvt.settings_after(), urxvt.settings_before());
    EXPECT_NE(urxvt.answers_after().find("\x1b[?"), std::string::npos);
    // urxvt tells no cursor shape; its own is a steady block, and the cursor after the game
    // does not blink (as CSI 0 SP q would have it there): the window stays as it is for
    // more than two of its blink periods.
    const Image after = urxvt.screenshot();
    const auto until = std::chrono::steady_clock::now() + steady_for;
    while (std::chrono::steady_clock::now() < until) {
        ASSERT_EQ(urxvt.screenshot().pixels, after.pixels) << "the cursor blinks";
        std::this_thread::sleep_for(look_again);
    }
}

}  // namespace
}  // namespace kax::test
