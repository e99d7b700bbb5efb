// The painter's output read back through a terminal emulator: cells, colours, cursor.
#include "backends/terminal/screen_painter.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "backends/terminal/ascii_glyphs.hpp"
#include "e2e/vterm_screen.hpp"
#include "text/cp437.hpp"

namespace kax {
namespace {

using test::VtermScreen;

// Every glyph and every attribute somewhere on the grid.
ScreenPicture every_glyph_and_attribute() {
    ScreenPicture p;
    for (int i = 0; i < screen_rows * screen_columns; ++i) {
        p.cells[static_cast<std::size_t>(i)] =
            Cell{static_cast<uint8_t>(i % 256), static_cast<uint8_t>((i * 7 + i / 256) % 256)};
    }
    return p;
}

bool shows_blank(uint8_t glyph) {
    return glyph == 0x00 || glyph == 0x20 || glyph == 0xFF;
}

bool shows_blank_glyph(char32_t shown) {
    return shown == 0 || shown == U' ' || shown == U'\u00A0';
}

// With ascii_only the glyphs show as their ASCII stand-ins.
void expect_shows(const VtermScreen& vt, const ScreenPicture& p, int rows, int columns,
                  bool ascii_only = false) {
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const Cell& cell = p.cells[cell_index(r, c)];
            ASSERT_EQ(vt.background(r, c), pc_palette[(cell.attribute >> 4) & 0x07])
                << r << "," << c;
            if (shows_blank(cell.glyph)) {
                // A blank shows its background alone: any blank will do, in any foreground.
                ASSERT_TRUE(shows_blank_glyph(vt.glyph(r, c))) << r << "," << c;
                continue;
            }
            const char32_t glyph =
                ascii_only ? char32_t(cp437_ascii[cell.glyph]) : cp437_to_unicode[cell.glyph];
            ASSERT_EQ(vt.glyph(r, c), glyph) << r << "," << c;
            ASSERT_EQ(vt.foreground(r, c), pc_palette[cell.attribute & 0x0F]) << r << "," << c;
            ASSERT_EQ(vt.cell(r, c).attrs.blink != 0, (cell.attribute & 0x80) != 0)
                << r << "," << c;
        }
    }
}

TEST(ScreenPainter, WholeGridWithExactColoursAndNoControlBytes) {
    ScreenPainter painter;
    const ScreenPicture p = every_glyph_and_attribute();
    const std::string out = paint(painter, p, TerminalSize{});
    for (const char ch : out) {
        const auto b = static_cast<uint8_t>(ch);
        ASSERT_TRUE(b >= 0x20 || b == 0x1B) << "control byte " << int(b);
        ASSERT_NE(b, 0x7F);
    }
    VtermScreen vt;
    vt.feed(out);
    expect_shows(vt, p, screen_rows, screen_columns);
    EXPECT_FALSE(vt.cursor_visible());
}

// An 8-bit terminal reads the bytes 0x80-0x9F of UTF-8 as control codes.
TEST(ScreenPainter, AsciiOnlySendsNoByteAboveTildeAndTheStandIns) {
    ScreenPainter painter;
    painter.terminal.ascii_only = true;
    const ScreenPicture p = every_glyph_and_attribute();
    const std::string out = paint(painter, p, TerminalSize{});
    for (const char ch : out) {
        const auto b = static_cast<uint8_t>(ch);
        ASSERT_TRUE((b >= 0x20 && b <= 0x7E) || b == 0x1B) << "byte " << int(b);
    }
    VtermScreen vt;
    vt.feed(out);
    expect_shows(vt, p, screen_rows, screen_columns, true);
}

TEST(ScreenPainter, SendsOnlyWhatChanged) {
    ScreenPainter painter;
    VtermScreen vt;
    ScreenPicture p = every_glyph_and_attribute();
    vt.feed(paint(painter, p, TerminalSize{}));
    EXPECT_EQ(paint(painter, p, TerminalSize{}), "");  // nothing changed, nothing sent
    p.cells[cell_index(3, 10)] = Cell{'X', 0x1E};
    p.cells[cell_index(25, 80)] = Cell{0xDB, 0x04};
    const std::string diff = paint(painter, p, TerminalSize{});
    EXPECT_LT(diff.size(), 120u);
    vt.feed(diff);
    expect_shows(vt, p, screen_rows, screen_columns);
}

TEST(ScreenPainter, CursorShapesAndPositions) {
    struct CursorCase {
        Cursor cursor;
        bool visible;
        int shape;
        std::pair<int, int> at;
    };
    const CursorCase cases[] = {
        {{7, 1, true, CursorShape::normal}, true, VTERM_PROP_CURSORSHAPE_UNDERLINE, {7, 1}},
        {{10, 5, true, CursorShape::tall}, true, VTERM_PROP_CURSORSHAPE_BLOCK, {10, 5}},
        {{12, 81, true, CursorShape::normal}, true, VTERM_PROP_CURSORSHAPE_UNDERLINE, {12, 80}},
        {{3, 3, false, CursorShape::normal}, false, 0, {0, 0}},
    };
    for (const CursorCase& c : cases) {
        ScreenPainter painter;
        VtermScreen vt;
        ScreenPicture p;
        p.cursor = c.cursor;
        vt.feed(paint(painter, p, TerminalSize{}));
        EXPECT_EQ(vt.cursor_visible(), c.visible) << c.cursor.row << "," << c.cursor.column;
        if (!c.visible) continue;
        EXPECT_EQ(vt.cursor_shape(), c.shape);
        EXPECT_EQ(vt.cursor(), c.at);
    }
}

TEST(ScreenPainter, SmallerTerminalShowsWhatFitsWithoutScrolling) {
    ScreenPainter painter;
    const ScreenPicture p = every_glyph_and_attribute();
    VtermScreen vt(20, 60);
    vt.feed(paint(painter, p, TerminalSize{20, 60}));
    expect_shows(vt, p, 20, 60);
    // Grown back: drawn whole again.
    VtermScreen big;
    big.feed(paint(painter, p, TerminalSize{}));
    expect_shows(big, p, screen_rows, screen_columns);
}

TEST(ScreenPainter, LargerTerminalShowsTheBorderColourAround) {
    ScreenPainter painter;
    ScreenPicture p = every_glyph_and_attribute();
    p.border = 1;
    VtermScreen vt(30, 100);
    vt.feed(paint(painter, p, TerminalSize{30, 100}));
    expect_shows(vt, p, screen_rows, screen_columns);
    EXPECT_EQ(vt.background(1, 81), pc_palette[1]);
    EXPECT_EQ(vt.background(25, 100), pc_palette[1]);
    EXPECT_EQ(vt.background(30, 1), pc_palette[1]);
}

TEST(ScreenPainter, LinuxConsoleGetsTheSixteenColours) {
    ScreenPainter painter;
    painter.terminal.colour = ColourMode::ansi16;
    painter.terminal.bright_by_bold = true;
    painter.terminal.cursor_form = CursorForm::linux_console;
    ScreenPicture p;
    p.cells[cell_index(1, 1)] = Cell{'R', 0x04};  // red on black
    p.cells[cell_index(1, 2)] = Cell{'Y', 0x1E};  // yellow on blue
    VtermScreen vt;
    vt.feed(paint(painter, p, TerminalSize{}));
    const VTermScreenCell red = vt.cell(1, 1);
    ASSERT_TRUE(VTERM_COLOR_IS_INDEXED(&red.fg));
    EXPECT_EQ(red.fg.indexed.idx, 1);  // ANSI red
    EXPECT_FALSE(red.attrs.bold);
    const VTermScreenCell yellow = vt.cell(1, 2);
    EXPECT_EQ(yellow.fg.indexed.idx, 3);
    EXPECT_TRUE(yellow.attrs.bold);       // bright
    EXPECT_EQ(yellow.bg.indexed.idx, 4);  // ANSI blue
}

TEST(ScreenPainter, HandBackShowsTheCursorWithPlainColours) {
    ScreenPainter painter;
    VtermScreen vt;
    ScreenPicture p;
    vt.feed(paint(painter, p, TerminalSize{}));
    vt.feed(hand_back_sequence(TerminalTraits{}));
    vt.feed("\x1b[1;1Hz");
    EXPECT_TRUE(vt.cursor_visible());
    const VTermScreenCell z = vt.cell(1, 1);
    EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_FG(&z.fg));
}

TEST(ScreenPainter, BlankRowEndsAndBlankRowsAreErasedAndReadBackRight) {
    ScreenPicture p;
    for (int c = 1; c <= 73; ++c) p.cells[cell_index(1, c)] = Cell{0xB2, 0x04};
    for (int c = 1; c <= 40; ++c) p.cells[cell_index(2, c)] = Cell{'x', 0x04};
    p.cells[cell_index(2, 60)] = Cell{'y', 0x04};
    ScreenPainter painter;
    VtermScreen vt;
    const std::string out = paint(painter, p, TerminalSize{});
    vt.feed(out);
    expect_shows(vt, p, screen_rows, screen_columns);
    // The glyphs and little else: no blank is sent cell by cell.
    EXPECT_LT(out.size(), 73u * 3 + 60 + 150);
}

std::size_t occurrences(const std::string& out, std::string_view sequence) {
    std::size_t n = 0;
    for (std::size_t at = out.find(sequence); at != std::string::npos;
         at = out.find(sequence, at + sequence.size())) {
        ++n;
    }
    return n;
}

// A short page after a full one: the rows below its text are blank on one background, and
// one erase below draws them all, where that erase shows what the grid and its margin show.
TEST(ScreenPainter, TheBlankEndOfAPageIsOneEraseBelow) {
    const auto page = [](uint8_t blank, uint8_t lower_blank) {
        ScreenPicture p;
        for (int r = 1; r <= screen_rows; ++r) {
            for (int c = 1; c <= screen_columns; ++c)
                p.cells[cell_index(r, c)] = Cell{' ', r > 12 ? lower_blank : blank};
        }
        for (int r = 1; r <= 3; ++r) {
            for (int c = 1; c <= 40 + r; ++c) p.cells[cell_index(r, c)] = Cell{0xB2, 0x04};
        }
        return p;
    };
    struct Case {
        const char* name;
        ScreenPicture next;
        TerminalSize size;
        uint8_t border;
        std::size_t erases_below;  // in the paint of the short page
        std::size_t erases_right;
    };
    const Case cases[] = {
        // The ends of rows 1 and 2 are erased to the right, row 3's end erases below.
        {"red on black to the bottom", page(0x04, 0x04), {}, 0, 1, 2},
        {"a margin in the same black", page(0x04, 0x04), {30, 100}, 0, 1, 2},
        {"a blue margin keeps its blue: blanks are written", page(0x04, 0x04), {30, 100}, 1, 0, 0},
        {"a blank end on blue", page(0x17, 0x17), {}, 0, 1, 2},
        {"black rows, then blue ones to the bottom", page(0x04, 0x17), {}, 0, 1, 12},
        {"a smaller terminal", page(0x04, 0x04), {20, 60}, 0, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenPainter painter;
        ScreenPicture full = every_glyph_and_attribute();
        full.border = c.border;
        ScreenPicture next = c.next;
        next.border = c.border;
        VtermScreen vt(c.size.rows, c.size.columns);
        vt.feed(paint(painter, full, c.size));
        const std::string out = paint(painter, next, c.size);
        vt.feed(out);
        expect_shows(vt, next, std::min(c.size.rows, screen_rows),
                     std::min(c.size.columns, screen_columns));
        EXPECT_EQ(occurrences(out, "\x1b[J"), c.erases_below);
        EXPECT_EQ(occurrences(out, "\x1b[K"), c.erases_right);
        if (c.size.rows > screen_rows) {
            for (const auto& [row, column] : {std::pair{26, 1}, {30, 100}, {10, 90}})
                EXPECT_EQ(vt.background(row, column), pc_palette[c.border]) << row << "," << column;
        }
    }
    // GNU screen erases in its default colours: no erase at all.
    ScreenPainter screen;
    screen.terminal = traits_of_environment("screen", false, false);
    paint(screen, every_glyph_and_attribute(), TerminalSize{});
    const std::string out = paint(screen, page(0x04, 0x04), TerminalSize{});
    EXPECT_EQ(out.find("\x1b[J"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
}

TEST(ScreenPainter, ChangesThatShowNothingSendNothing) {
    ScreenPainter painter;
    ScreenPicture p;  // blanks in light grey on black
    paint(painter, p, TerminalSize{});
    for (Cell& c : p.cells) c.attribute = 0x84;  // red, blinking, still on black
    EXPECT_EQ(paint(painter, p, TerminalSize{}), "");
    p.cells[0].attribute = 0x14;  // a blue background does show
    VtermScreen vt;
    vt.feed(paint(painter, p, TerminalSize{}));
    EXPECT_EQ(vt.background(1, 1), pc_palette[1]);
}

// The parameters of every SGR in the output.
std::vector<int> sgr_parameter_counts(const std::string& out) {
    std::vector<int> counts;
    for (std::size_t at = out.find("\x1b["); at != std::string::npos;
         at = out.find("\x1b[", at + 2)) {
        const std::size_t end = out.find_first_of("ABCDEFGHJKPZhlmqc", at + 2);
        if (end == std::string::npos || out[end] != 'm') continue;
        counts.push_back(1 +
                         static_cast<int>(std::count(out.begin() + static_cast<long>(at),
                                                     out.begin() + static_cast<long>(end), ';')));
    }
    return counts;
}

// mlterm ignores a whole SGR of more than ten parameters.
TEST(ScreenPainter, NoSgrHasMoreThanTenParameters) {
    for (const ColourMode mode : {ColourMode::direct, ColourMode::ansi16}) {
        ScreenPainter painter;
        painter.terminal.colour = mode;
        ScreenPicture p = every_glyph_and_attribute();
        std::string out = paint(painter, p, TerminalSize{30, 100});
        for (Cell& c : p.cells) c.attribute = static_cast<uint8_t>(c.attribute ^ 0x9F);
        out += paint(painter, p, TerminalSize{30, 100});
        for (const int n : sgr_parameter_counts(out)) ASSERT_LE(n, 10) << int(mode);
        VtermScreen vt(30, 100);
        forget_drawn(painter);
        vt.feed(paint(painter, p, TerminalSize{30, 100}));
        if (mode == ColourMode::direct) expect_shows(vt, p, screen_rows, screen_columns);
    }
}

// GNU screen: the 16 ANSI colours, bright ones as 90-97 rather than bold.
TEST(ScreenPainter, GnuScreenGetsTheSixteenColoursWithoutBold) {
    ScreenPainter painter;
    painter.terminal = traits_of_environment("screen.xterm-256color", false, false);
    ScreenPicture p;
    p.cells[cell_index(1, 1)] = Cell{'R', 0x04};  // red on black
    p.cells[cell_index(1, 2)] = Cell{'Y', 0x1E};  // yellow on blue
    p.cells[cell_index(1, 3)] = Cell{'r', 0x04};
    VtermScreen vt(30, 100);
    const std::string out = paint(painter, p, TerminalSize{30, 100});
    vt.feed(out);
    // screen erases in its default colours: the blanks, the grid's and the margin's, are spaces.
    EXPECT_EQ(out.find("\x1b[K"), std::string::npos);
    EXPECT_EQ(out.find("\x1b[J"), std::string::npos);
    EXPECT_EQ(vt.cell(25, 80).bg.indexed.idx, 0);
    EXPECT_EQ(vt.cell(30, 100).bg.indexed.idx, 0);
    EXPECT_EQ(vt.cell(1, 1).fg.indexed.idx, 1);
    EXPECT_EQ(vt.cell(1, 1).bg.indexed.idx, 0);
    EXPECT_EQ(vt.cell(1, 2).fg.indexed.idx, 11);  // bright yellow
    EXPECT_FALSE(vt.cell(1, 2).attrs.bold);
    EXPECT_EQ(vt.cell(1, 2).bg.indexed.idx, 4);
    EXPECT_EQ(vt.cell(1, 3).fg.indexed.idx, 1);
}

// The last page stays; right of it and below its last row that shows anything, the
// terminal's own colours, and the cursor at the start of the line after it.
TEST(ScreenPainter, HandingBackKeepsTheLastPageAndErasesTheRest) {
    ScreenPicture p;
    for (Cell& c : p.cells) c.attribute = 0x04;  // blanks, red on black
    p.cells[cell_index(3, 5)] = Cell{'G', 0x04};
    p.cursor = Cursor{1, 1, true, CursorShape::normal};
    ScreenPainter painter;
    VtermScreen vt(30, 100);
    vt.feed(paint(painter, p, TerminalSize{30, 100}));
    vt.feed(hand_back_after(painter, p, TerminalSize{30, 100}));
    EXPECT_EQ(vt.glyph(3, 5), U'G');
    EXPECT_EQ(vt.foreground(3, 5), pc_palette[4]);
    EXPECT_EQ(vt.background(3, 1), pc_palette[0]);
    EXPECT_EQ(vt.cursor(), std::pair(4, 1));
    EXPECT_TRUE(vt.cursor_visible());
    for (const auto& [row, column] : {std::pair{4, 1}, {25, 40}, {30, 100}, {1, 81}, {3, 90}}) {
        const VTermScreenCell cell = vt.cell(row, column);
        EXPECT_TRUE(VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) << row << "," << column;
    }
    // A page to the terminal's last row: the prompt's line scrolls in below it.
    p.cells[cell_index(25, 1)] = Cell{'Z', 0x04};
    VtermScreen full;
    forget_drawn(painter);
    full.feed(paint(painter, p, TerminalSize{}));
    full.feed(hand_back_after(painter, p, TerminalSize{}));
    EXPECT_EQ(full.glyph(24, 1), U'Z');
    EXPECT_EQ(full.cursor(), std::pair(25, 1));
}

// Where the terminal draws characters of ambiguous width two columns wide.
TEST(ScreenPainter, AmbiguousWideTerminalsGetTheStandInsOfTheBoxCharacters) {
    ScreenPainter painter;
    painter.terminal.ambiguous_wide = true;
    ScreenPicture p;
    const std::string row = utf8_to_cp437("╔═░▓█ÄÅÖé·α");
    for (std::size_t i = 0; i < row.size(); ++i)
        p.cells[cell_index(1, static_cast<int>(i) + 1)] = Cell{static_cast<uint8_t>(row[i]), 0x04};
    VtermScreen vt;
    vt.feed(paint(painter, p, TerminalSize{}));
    // Ä, Å and Ö are narrow everywhere; é, the middle dot and alpha are not.
    std::string expected;
    for (const char c : row) {
        const std::string letter = cp437_to_utf8(std::string(1, c));
        const bool narrow = letter == "Ä" || letter == "Å" || letter == "Ö";
        expected += narrow ? letter : std::string(1, cp437_ascii[static_cast<uint8_t>(c)]);
    }
    EXPECT_EQ(vt.row_text(1).substr(0, expected.size()), expected);
}

}  // namespace
}  // namespace kax
