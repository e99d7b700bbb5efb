// kax in Debian's rxvt-unicode under Xvfb: its own forms of the modified keys (Ctrl+Left
// ESC O d, Ctrl+Right ESC O c, Ctrl+End ESC[8^), read from the answer shown back; the terminal
// as it was afterwards.
#include <gtest/gtest.h>

#include "e2e/real_terminal.hpp"

namespace kax::test {
namespace {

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
}

}  // namespace
}  // namespace kax::test
