// A terminal's cells taken back as the window's picture: exact PC colours, code page 437
// glyphs, blink and the cursor; anything a PC screen cannot show is refused with its cell.
#include "screenshots/terminal_cells.hpp"

#include <gtest/gtest.h>

namespace kax::shots {
namespace {

// Red on black, as the story paints every cell; the screen erased with it.
const std::string red_on_black = "\x1b[0;38;2;170;0;0;48;2;0;0;0m";
const std::string painted = red_on_black + "\x1b[2J\x1b[H";

TEST(TerminalCells, GlyphsColoursBlinkAndCursorComeBackAsThePcDrewThem) {
    test::VtermScreen screen;
    screen.feed(painted + "╔Ä" + "\x1b[2;1H\x1b[0;38;2;255;85;85;48;2;0;0;170;5m▒" + red_on_black +
                "\x1b[5;10H\x1b[2 q\x1b[?25h");
    const TerminalCells cells = cells_of(screen);
    ASSERT_EQ(cells.error, "");
    const ScreenPicture& p = cells.picture;
    EXPECT_EQ(p.cells[cell_index(1, 1)], (Cell{0xC9, 0x04}));
    EXPECT_EQ(p.cells[cell_index(1, 2)], (Cell{0x8E, 0x04}));
    EXPECT_EQ(p.cells[cell_index(2, 1)], (Cell{0xB1, 0x80 | 0x10 | 0x0C}));  // blinking
    EXPECT_EQ(p.cells[cell_index(25, 80)], (Cell{0x20, 0x04}));
    EXPECT_EQ(p.cursor, (Cursor{5, 10, true, CursorShape::tall}));

    screen.feed("\x1b[4 q");  // an underline is the normal cursor
    EXPECT_EQ(cells_of(screen).picture.cursor.shape, CursorShape::normal);
}

TEST(TerminalCells, WhatAPcScreenCannotShowIsRefusedWithItsCell) {
    const struct {
        const char* name;
        std::string bytes;
        std::string error_start;
    } cases[] = {
        {"a colour off the palette", "\x1b[3;4H\x1b[38;2;171;0;0mX", "cell 3,4: colours #AB0000"},
        {"a bright background", "\x1b[48;2;255;85;85mX", "cell 1,1: colours #AA0000 on #FF5555"},
        {"a character without a glyph", "\x1b[1;80H€", "cell 1,80: U+20AC"},
        {"bold", "\x1b[1mX", "cell 1,1: drawn with an attribute"},
        {"a cell never painted", "\x1b[0m\x1b[25;80H\x1b[K", "cell 25,80: colours"},
    };
    for (const auto& c : cases) {
        test::VtermScreen screen;
        screen.feed(painted + c.bytes);
        const std::string error = cells_of(screen).error;
        EXPECT_EQ(error.substr(0, c.error_start.size()), c.error_start) << c.name << ": " << error;
    }
}

TEST(TerminalCells, BlankCellsOnOneBackgroundLookAlikeWhateverTheirForeground) {
    ScreenPicture drawn;
    ScreenPicture terminal = drawn;
    terminal.cells[cell_index(1, 1)] = {0x20, 0x04};  // the sim's 0x07 blank, a red pen's space
    terminal.cells[cell_index(1, 2)] = {0x20, 0x07};
    drawn.cells[cell_index(1, 2)] = {0x00, 0x87};
    EXPECT_EQ(difference(terminal, drawn), "");

    terminal.cells[cell_index(1, 3)] = {0x20, 0x17};  // another background
    EXPECT_EQ(difference(terminal, drawn), "cell 1,3: glyph 20 attribute 17, not 20 07");
    terminal = drawn;
    terminal.cells[cell_index(1, 4)] = {'A', 0x04};  // a glyph's foreground shows
    drawn.cells[cell_index(1, 4)] = {'A', 0x07};
    EXPECT_EQ(difference(terminal, drawn), "cell 1,4: glyph 41 attribute 04, not 41 07");

    terminal = drawn;
    drawn.cursor = {10, 81, true, CursorShape::tall};
    terminal.cursor = {10, 80, true, CursorShape::tall};
    EXPECT_EQ(difference(terminal, drawn), "");
    terminal.cursor.shape = CursorShape::normal;
    EXPECT_EQ(difference(terminal, drawn), "the cursor is normal at 10,80, not tall at 10,80");
    terminal.cursor.visible = false;
    EXPECT_EQ(difference(terminal, drawn), "the cursor is hidden, not tall at 10,80");
}

}  // namespace
}  // namespace kax::shots
