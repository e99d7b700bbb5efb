// kax in Debian's xterm under Xvfb: the screen read back with xterm's own print of it (text
// and colours of every cell), the terminal's state with its answers to DECRQSS, DECRQM and a
// cursor position report before and after the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "backends/terminal/ascii_glyphs.hpp"
#include "e2e/detached_run.hpp"
#include "e2e/real_terminal.hpp"
#include "e2e/xterm_print.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

TEST(XtermEndToEnd, TheCursorShapeTheColoursAndThePromptLineComeBackAfterABreak) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    Xterm xterm(x);
    ASSERT_TRUE(xterm.run().focus()) << "needs xterm and xdotool";
    const std::string before = xterm.run().answers_before();
    ASSERT_NE(before.find("\x1bP1$r2 q"), std::string::npos) << "a steady block to begin with";
    to_first_answer(xterm);
    xterm.run().type("AB");
    xterm.run().key("ctrl+c");
    ASSERT_TRUE(xterm.wait_for_row(11, "Hit any key to return to system")) << xterm.dump();
    xterm.run().key("k");
    EXPECT_EQ(xterm.run().exit_status(), 0);

    // The terminal as it was: the same shape (not a blinking block), autowrap, termios.
    const std::string after = xterm.run().answers_after();
    EXPECT_NE(after.find("\x1bP1$r2 q"), std::string::npos) << after;
    EXPECT_NE(after.find("\x1b[?7;1$y"), std::string::npos) << after;
    EXPECT_EQ(xterm.run().settings_after(), xterm.run().settings_before());

    // The last page stays; the shell's prompt starts the next line, and it and everything
    // below and right of the page are in the terminal's own colours.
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

// With the output redirected the screen shows the typed keys alone; after a break the
// prompt still starts a line of its own.
TEST(XtermEndToEnd, ThePromptStartsItsOwnLineAfterABreakWithRedirectedOutput) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    Xterm xterm(x, {}, {}, {}, true);
    ASSERT_TRUE(xterm.run().focus());
    ASSERT_TRUE(xterm.run().turn_pages_to_first_answer()) << xterm.run().transcript();
    xterm.run().type("AB");
    xterm.run().key("ctrl+c");
    ASSERT_TRUE(xterm.run().wait_for_transcript("*Break*"));
    xterm.run().key("k");
    EXPECT_EQ(xterm.run().exit_status(), 0);
    EXPECT_TRUE(xterm.wait_for([](const Printed& p) {
        return p.size() >= 2 && p[0].text() == "AB" && p[1].text().starts_with("PROMPT$");
    })) << xterm.dump();
}

// With -cjk_width the box, shade and block characters are two columns wide there.
TEST(XtermEndToEnd, WideAmbiguousGlyphsAreDrawnAsTheirAsciiStandIns) {
    Xvfb x;
    ASSERT_TRUE(x.running());
    Xterm xterm(x, {"-cjk_width"});
    ASSERT_TRUE(xterm.run().focus());
    // The box, shade and block characters as their stand-ins; the letters as they are.
    const auto ascii = [](const std::string& cp437_row) {
        std::string out;
        for (const char c : cp437_row) {
            const auto glyph = static_cast<uint8_t>(c);
            out += glyph >= 0xB0 && glyph <= 0xDF ? std::string(1, cp437_ascii[glyph])
                                                  : cp437_to_utf8(std::string(1, c));
        }
        return out.substr(0, out.find_last_not_of(' ') + 1);
    };
    ASSERT_TRUE(xterm.wait_for_row(4, ascii(rows::frame_top))) << xterm.dump();
    const Printed title = xterm.last();
    for (const std::pair<std::size_t, const std::string*>& row :
         {std::pair{std::size_t{1}, &rows::shade_dark},
          {2, &rows::shade_medium},
          {4, &rows::frame_top},
          {10, &rows::logo_1},
          {15, &rows::logo_6},
          {17, &rows::frame_bottom}}) {
        EXPECT_EQ(title[row.first - 1].text(), ascii(*row.second)) << "row " << row.first;
    }
    to_first_answer(xterm);
    xterm.run().key("ctrl+c");
    ASSERT_TRUE(xterm.wait_for_row(11, "Hit any key to return to system")) << xterm.dump();
    xterm.run().key("k");
    EXPECT_EQ(xterm.run().exit_status(), 0);
}

}  // namespace
}  // namespace kax::test
