// Blink drawn by the painter for terminals that do not show SGR 5, and its clock.
#include <gtest/gtest.h>

#include "backends/terminal/screen_painter.hpp"
#include "e2e/vterm_screen.hpp"

namespace kax {
namespace {

using test::VtermScreen;

// Paints a two-cell picture into a terminal emulator and reads it back, for both ways of showing
// blink: the painter redraws the cell in halves, or SGR 5 leaves it to the terminal. The last test
// checks the clock that picks the half. The painter remembers what it drew last, so the paint
// calls of a test depend on their order. In the value here bit 7 is blink, the background bits are
// 0 and the foreground is 7.
constexpr uint8_t blinking_white_on_black = 0x87;

ScreenPicture one_blinking_cell() {
    ScreenPicture p;
    p.cells[cell_index(3, 5)] = Cell{'X', blinking_white_on_black};
    p.cells[cell_index(3, 6)] = Cell{'Y', 0x07};
    return p;
}

TEST(Blink, DrawnOnTheTimerTurnsOnlyTheBlinkingCells) {
    ScreenPainter painter;
    painter.terminal.blink_by_timer = true;
    VtermScreen vt;
    const ScreenPicture p = one_blinking_cell();
    vt.feed(paint(painter, p, TerminalSize{}));
    EXPECT_EQ(vt.glyph(3, 5), U'X');
    EXPECT_EQ(vt.cell(3, 5).attrs.blink, 0u) << "no SGR 5 where it does not show";

    // The picture stays the same; only the half changes, so whatever is sent now comes from the
    // blink alone.
    painter.blink_hidden = true;
    const std::string hidden = paint(painter, p, TerminalSize{});
    vt.feed(hidden);
    EXPECT_EQ(vt.glyph(3, 5), U' ');
    EXPECT_EQ(vt.background(3, 5), pc_palette[0]);
    EXPECT_EQ(vt.glyph(3, 6), U'Y');
    EXPECT_EQ(hidden.find('Y'), std::string::npos) << "only blinking cells are redrawn";

    EXPECT_TRUE(paint(painter, p, TerminalSize{}).empty()) << "same half: nothing to send";
    painter.blink_hidden = false;
    vt.feed(paint(painter, p, TerminalSize{}));
    EXPECT_EQ(vt.glyph(3, 5), U'X');
}

TEST(Blink, Sgr5WhereTheTerminalShowsIt) {
    ScreenPainter painter;
    painter.blink_hidden = true;  // ignored: the terminal blinks itself
    VtermScreen vt;
    vt.feed(paint(painter, one_blinking_cell(), TerminalSize{}));
    EXPECT_EQ(vt.glyph(3, 5), U'X');
    EXPECT_EQ(vt.cell(3, 5).attrs.blink, 1u);
}

TEST(Blink, PictureBlinksOnlyWithABlinkingCell) {
    EXPECT_TRUE(picture_blinks(one_blinking_cell()));
    EXPECT_FALSE(picture_blinks(ScreenPicture{}));
}

// 16 frames on and 16 off at 70 Hz: a half lasts 228,571.4 microseconds.
TEST(Blink, ClockAtThePcRate) {
    struct Case {
        int64_t at;
        bool hidden;
        int64_t to_turn;
    };
    const Case cases[] = {
        {0, false, 228'572},       {228'571, false, 1},       {228'572, true, 228'571},
        {457'142, true, 1},        {457'143, false, 228'572}, {1'000'000, false, 142'858},
        {3'600'000'000, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blink_hidden_at(c.at), c.hidden) << c.at;
        // A to_turn of 0 marks a case with no expected wait; the two checks below still cover it.
        if (c.to_turn > 0) {
            EXPECT_EQ(microseconds_to_blink_turn(c.at), c.to_turn) << c.at;
        }
        // The turn is the first microsecond of the other half: from 0 it is 228,572, hidden, while
        // 228,571 still shows.
        const int64_t turn = c.at + microseconds_to_blink_turn(c.at);
        EXPECT_NE(blink_hidden_at(turn), blink_hidden_at(c.at)) << c.at;
        EXPECT_EQ(blink_hidden_at(turn - 1), blink_hidden_at(c.at)) << c.at;
    }
}

}  // namespace
}  // namespace kax
