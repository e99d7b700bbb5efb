#pragma once
// The terminal after the program has ended: everything as it was found.
#include <gtest/gtest.h>

#include <string_view>

#include "e2e/pty_harness.hpp"

namespace kax::test {

// The settings, the keyboard flags, the cursor and autowrap as they were at start.
inline void expect_handed_back(PtyRun& run) {
    EXPECT_TRUE(same_termios(run.termios_now(), run.termios_at_start()));
    EXPECT_TRUE(run.keyboard_stack().empty());
    EXPECT_TRUE(run.screen().cursor_visible());
    EXPECT_TRUE(run.screen_autowraps());  // writes on the screen: asked last
}

// Some row of the screen begins with the text.
inline bool shows(const VtermScreen& screen, std::string_view text_utf8) {
    for (int row = 1; row <= screen.rows(); ++row) {
        if (screen.row_text(row).starts_with(text_utf8)) return true;
    }
    return false;
}

}  // namespace kax::test
