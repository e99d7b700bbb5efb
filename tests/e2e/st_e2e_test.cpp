// kax in Debian's st (stterm) under Xvfb: the editing keys as st sends them without
// keypad-transmit mode (Ins ESC[4h, Del ESC[P, Ctrl+End ESC[J), read from the answer shown
// back; the terminal as it was afterwards.
#include <gtest/gtest.h>

#include "e2e/real_terminal.hpp"

namespace kax::test {
namespace {

TEST(StEndToEnd, InsDelAndCtrlEndEditTheAnswer) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    RealTerminal st(x, {{"stterm", "-g", "90x30", "-e"}, cursor_position_query});
    ASSERT_TRUE(st.focus()) << "needs stterm and xdotool";
    ASSERT_TRUE(st.turn_pages_to_first_answer()) << st.transcript();
    // ABCD, back two, Del: ABD; Ins, X inserted: ABXD; Ctrl+End cuts after the X.
    st.type("ABCD");
    for (const char* k : {"Left", "Left", "Delete", "Insert"}) st.key(k);
    st.type("X");
    st.key("ctrl+End");
    st.key("Return");
    EXPECT_TRUE(st.wait_for_transcript("DU ABX\r\n")) << st.transcript();
    st.key("ctrl+c");
    ASSERT_TRUE(st.wait_for_transcript("*Break*")) << st.transcript();
    st.key("k");
    EXPECT_EQ(st.exit_status(), 0);
    EXPECT_EQ(st.settings_after(), st.settings_before());
    EXPECT_NE(st.answers_after().find("\x1b[?"), std::string::npos) << "st answers as before";
}

}  // namespace
}  // namespace kax::test
