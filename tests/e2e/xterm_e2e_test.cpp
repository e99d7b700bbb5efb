// kax in Debian's xterm under Xvfb, beyond the script every real terminal plays
// (real_terminals_e2e_test.cpp): the typed keys and the prompt after a break with the output
// redirected, and the box characters two columns wide; the screen read back with xterm's own
// print of it.
#include <gtest/gtest.h>

#include <string>

#include "backends/terminal/ascii_glyphs.hpp"
#include "e2e/real_terminal.hpp"
#include "e2e/xterm_print.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {
namespace {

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
