// The rasteriser: cells drawn from the font's pixels with the 9th column of the line-drawing
// codes, the palette and blink, both cursor shapes, and the blink phases of the hardware.
#include "platform/raster.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/window/font_file.hpp"

namespace kax {
namespace {

using Lines = std::vector<std::string>;

// Bit 7 of a row is its leftmost pixel. Alternating rows give the shades: 0x55 and 0xAA shift a
// checkerboard by one pixel on every other line.
GlyphRows rows_of(uint8_t even, uint8_t odd) {
    GlyphRows rows;
    for (int i = 0; i < glyph_height; ++i) rows[i] = i % 2 == 0 ? even : odd;
    return rows;
}

// A font of shapes like the VGA's: a horizontal line, a double corner, the full block, two
// shades whose 8th column is set.
VgaFont shapes_font() {
    VgaFont font;
    font.glyphs[0xC4][7] = 0xFF;
    // 0x1F is 00011111: three blank pixels, then five set, the last of them in the 8th column, so
    // the 9th repeats it and the line reaches the next cell. 0x14 ends in 0 and leaves the 9th
    // blank.
    font.glyphs[0xC9] = {0,    0,    0,    0,    0,    0x1F, 0x10, 0x17,
                         0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14};
    font.glyphs[0xDB] = rows_of(0xFF, 0xFF);
    font.glyphs[0xB1] = rows_of(0x55, 0xAA);
    font.glyphs[0xB2] = rows_of(0xDD, 0x77);
    // Glyphs just inside and just outside both ends of the joining range, with only the 8th column
    // set, so the 9th column shows exactly where the range begins and stops.
    for (const uint8_t g : {0xBF, 0xC0, 0xDF, 0xE0}) font.glyphs[g] = rows_of(0x01, 0x01);
    return font;
}

struct Raster {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(raster_pixels);
    uint32_t at(int x, int y) const {
        return pixels[static_cast<std::size_t>(y * raster_width + x)];
    }
};

Raster rasterised(const ScreenPicture& p, const VgaFont& font, BlinkPhases phases = {}) {
    Raster r;
    rasterise(p, font, phases, r.pixels);
    return r;
}

// The 16 pixel lines of some cells of a row, cells apart by a space: '#' the foreground
// colour, '.' the background, any other colour as its hex digit.
Lines cell_lines(const Raster& r, int row, int column, int count, int foreground, int background) {
    // Rows and columns count from 1 as on the screen, pixels from 0: row 3, column 10 starts at x
    // = 9 * 9 = 81 and y = 2 * 16 = 32. The palette is searched first, then the two named colours
    // overwrite the digit, so '#' wins if both are the same. A pixel outside the palette stays
    // '?'.
    Lines lines;
    for (int y = 0; y < cell_height; ++y) {
        std::string line;
        for (int cell = 0; cell < count; ++cell) {
            if (cell > 0) line += ' ';
            for (int x = 0; x < cell_width; ++x) {
                const uint32_t p =
                    r.at((column - 1 + cell) * cell_width + x, (row - 1) * cell_height + y);
                char c = '?';
                for (int colour = 0; colour < 16; ++colour) {
                    if (p == argb_pixel(colour)) c = "0123456789abcdef"[colour];
                }
                if (p == argb_pixel(background)) c = '.';
                if (p == argb_pixel(foreground)) c = '#';
                line += c;
            }
        }
        lines.push_back(line);
    }
    return lines;
}

std::string shown(const Lines& lines) {
    std::string out;
    for (const std::string& l : lines) out += "\n  " + l;
    return out;
}

Lines repeated(const std::string& line) {
    return Lines(cell_height, line);
}

ScreenPicture cells_at(int row, int column, std::initializer_list<uint8_t> glyphs,
                       uint8_t attribute) {
    ScreenPicture p;
    for (const uint8_t g : glyphs) p.cells[cell_index(row, column++)] = Cell{g, attribute};
    return p;
}

TEST(Raster, TheNinthColumnRepeatsTheEighthForLineGraphicsOnly) {
    // The low four bits are the foreground, 4, and the next three the background, 1; cell_lines
    // below is given the same pair.
    constexpr uint8_t red_on_blue = 0x14;
    struct Case {
        const char* name;
        std::initializer_list<uint8_t> glyphs;
        Lines expected;
    };
    const Case cases[] = {
        {"line, corner and block join; the shades keep their gap",
         {0xC4, 0xC9, 0xDB, 0xB1, 0xB2},
         {
             "......... ......... ######### .#.#.#.#. ##.###.#.",
             "......... ......... ######### #.#.#.#.. .###.###.",
             "......... ......... ######### .#.#.#.#. ##.###.#.",
             "......... ......... ######### #.#.#.#.. .###.###.",
             "......... ......... ######### .#.#.#.#. ##.###.#.",
             "......... ...###### ######### #.#.#.#.. .###.###.",
             "......... ...#..... ######### .#.#.#.#. ##.###.#.",
             "######### ...#.#### ######### #.#.#.#.. .###.###.",
             "......... ...#.#... ######### .#.#.#.#. ##.###.#.",
             "......... ...#.#... ######### #.#.#.#.. .###.###.",
             "......... ...#.#... ######### .#.#.#.#. ##.###.#.",
             "......... ...#.#... ######### #.#.#.#.. .###.###.",
             "......... ...#.#... ######### .#.#.#.#. ##.###.#.",
             "......... ...#.#... ######### #.#.#.#.. .###.###.",
             "......... ...#.#... ######### .#.#.#.#. ##.###.#.",
             "......... ...#.#... ######### #.#.#.#.. .###.###.",
         }},
        {"the range is 0xC0-0xDF",
         {0xBF, 0xC0, 0xDF, 0xE0},
         repeated(".......#. .......## .......## .......#.")},
    };
    for (const Case& c : cases) {
        const Raster r = rasterised(cells_at(3, 10, c.glyphs, red_on_blue), shapes_font());
        const Lines got = cell_lines(r, 3, 10, static_cast<int>(c.glyphs.size()), 4, 1);
        EXPECT_EQ(got, c.expected)
            << c.name << "\nexpected:" << shown(c.expected) << "\ngot:" << shown(got);
    }
}

// Every glyph of a font of arbitrary bits, in every cell position it may take.
TEST(Raster, EveryCellShowsItsGlyphsPixels) {
    VgaFont font;
    for (int g = 0; g < font_glyphs; ++g) {
        for (int line = 0; line < glyph_height; ++line) {
            font.glyphs[g][line] = static_cast<uint8_t>(g * 37 + line * 101 + (g >> 3) * line);
        }
    }
    ScreenPicture p;
    for (int i = 0; i < screen_rows * screen_columns; ++i) {
        // The 2,000 cells pass through all 256 glyphs more than seven times. The attribute stays
        // below 0x80, so nothing blinks: the background is 7 and the foreground runs through the
        // 16 colours.
        p.cells[i] = Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(0x70 | (i % 16))};
    }
    const Raster r = rasterised(p, font);
    for (int i = 0; i < screen_rows * screen_columns; ++i) {
        const Cell& cell = p.cells[i];
        const int x0 = (i % screen_columns) * cell_width, y0 = (i / screen_columns) * cell_height;
        const bool joins = cell.glyph >= 0xC0 && cell.glyph <= 0xDF;
        for (int line = 0; line < glyph_height; ++line) {
            const unsigned bits = font.glyphs[cell.glyph][line];
            for (int x = 0; x < cell_width; ++x) {
                // Pixel x takes bit 7 - x. The 9th pixel, x = 8, has no bit of its own: it repeats
                // bit 0 in the joining range and is background elsewhere.
                const bool set = x < 8 ? (bits >> (7 - x)) & 1 : joins && (bits & 1);
                ASSERT_EQ(r.at(x0 + x, y0 + line), argb_pixel(set ? cell.attribute & 0x0F : 7))
                    << "cell " << i << ", line " << line << ", column " << x;
            }
        }
    }
}

TEST(Raster, BlinkingCharactersShowOnlyTheirBackgroundInTheHiddenPhase) {
    ScreenPicture p;
    p.cells[cell_index(1, 1)] = Cell{0xDB, 0x1E};  // yellow on blue
    p.cells[cell_index(1, 2)] = Cell{0xDB, 0x9E};  // the same, blinking
    // Bit 7 of the attribute asks for blinking and is not part of the background: 0xF4 has
    // background 7, not 15.
    p.cells[cell_index(1, 3)] = Cell{0xDB, 0xF4};  // blinking red on light grey
    const VgaFont font = shapes_font();
    // The first phase flag is the characters', the second the cursor's. Foreground 14 and
    // background 1 fit the first two cells; the third shows as hex digits, 4 for its block and 7
    // once that is hidden.
    const Lines shown_phase = cell_lines(rasterised(p, font, {true, true}), 1, 1, 3, 14, 1);
    const Lines hidden_phase = cell_lines(rasterised(p, font, {false, true}), 1, 1, 3, 14, 1);
    EXPECT_EQ(shown_phase, repeated("######### ######### 444444444")) << shown(shown_phase);
    EXPECT_EQ(hidden_phase, repeated("######### ......... 777777777")) << shown(hidden_phase);
}

TEST(Raster, CursorShapesInTheSixteenLineCell) {
    const Lines none = repeated(".........");
    Lines normal = none, tall = none;
    for (int line = normal_cursor_first_line; line <= cursor_last_line; ++line)
        normal[line] = "#########";
    for (int line = tall_cursor_first_line; line <= cursor_last_line; ++line)
        tall[line] = "#########";
    // The expected pictures above are built from the header's constants, so their values are
    // pinned here; otherwise a changed constant could pass unnoticed.
    ASSERT_EQ(normal_cursor_first_line, 14);
    ASSERT_EQ(tall_cursor_first_line, 8);
    struct Case {
        const char* name;
        Cursor cursor;
        bool cursor_phase;
        const Lines& expected;
    };
    const Case cases[] = {
        {"normal", {25, 80, true, CursorShape::normal}, true, normal},
        {"tall", {25, 80, true, CursorShape::tall}, true, tall},
        {"at the pending-wrap column it shows in column 80",
         {25, 81, true, CursorShape::tall},
         true,
         tall},
        {"in its hidden phase", {25, 80, true, CursorShape::normal}, false, none},
        {"not visible", {25, 80, false, CursorShape::tall}, true, none},
        {"a shape that shows nothing", {25, 80, true, CursorShape::hidden}, true, none},
    };
    for (const Case& c : cases) {
        // The space has no pixels in this font, so whatever appears in the foreground colour is
        // the cursor. A cursor at column 81 is still looked for in column 80.
        ScreenPicture p = cells_at(25, 80, {' '}, 0x1E);
        p.cursor = c.cursor;
        const Lines got =
            cell_lines(rasterised(p, shapes_font(), {true, c.cursor_phase}), 25, 80, 1, 14, 1);
        EXPECT_EQ(got, c.expected) << c.name << shown(got);
    }
}

// The cursor turns every 8 frames and characters every 16. The times sit on either side of a turn:
// 8 / 70 s is 114,285.7 us, so 114,285 is still frame 7 and 114,286 is frame 8.
TEST(Raster, BlinkPhasesFollowTheSeventyHertzFrames) {
    struct Case {
        int64_t microseconds;
        BlinkPhases phases;
    };
    // Frame n starts at n / 70 s: 8 at 114,286 us, 16 at 228,572, 24 at 342,858, 32 at 457,143.
    const Case cases[] = {
        {0, {true, true}},         {114'285, {true, true}},   {114'286, {true, false}},
        {228'571, {true, false}},  {228'572, {false, true}},  {342'857, {false, true}},
        {342'858, {false, false}}, {457'142, {false, false}}, {457'143, {true, true}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(blink_phases_at(c.microseconds), c.phases) << c.microseconds << " us";
    }
}

TEST(Raster, TheNextBlinkChangeIsWhenAPhaseTurnsAndNeverWhileNothingBlinks) {
    ScreenPicture still;
    still.cursor.visible = false;
    EXPECT_EQ(next_blink_change(still, 0), std::nullopt);
    // A visible cursor whose shape shows nothing has no blink to wait for either.
    ScreenPicture shapeless = still;
    shapeless.cursor = {1, 1, true, CursorShape::hidden};
    EXPECT_EQ(next_blink_change(shapeless, 0), std::nullopt);

    ScreenPicture cursor = still;
    cursor.cursor.visible = true;
    ScreenPicture blinking = still;
    blinking.cells[cell_index(5, 5)].attribute = 0x84;
    struct Case {
        const char* name;
        const ScreenPicture& picture;
        bool BlinkPhases::*phase;
    };
    for (const Case& c : {Case{"cursor", cursor, &BlinkPhases::cursor_shown},
                          Case{"characters", blinking, &BlinkPhases::characters_shown}}) {
        int64_t t = 0;
        // Each turn starts at the time the last one returned. The phase has to hold until one
        // microsecond before the next time and differ at it, so an answer one microsecond early or
        // late fails.
        for (int turn = 0; turn < 12; ++turn) {
            const std::optional<int64_t> next = next_blink_change(c.picture, t);
            ASSERT_TRUE(next) << c.name;
            ASSERT_GT(*next, t) << c.name;
            EXPECT_EQ(blink_phases_at(*next - 1).*c.phase, blink_phases_at(t).*c.phase)
                << c.name << ": no turn before " << *next;
            EXPECT_NE(blink_phases_at(*next).*c.phase, blink_phases_at(t).*c.phase)
                << c.name << ": a turn at " << *next;
            t = *next;
        }
        const int64_t frames = c.phase == &BlinkPhases::cursor_shown ? 8 : 16;
        // Adding 69 before dividing by 70 rounds up to the whole microsecond. For the cursor 12
        // turns are 96 frames, 96,000,000 / 70 = 1,371,428.6, so 1,371,429; for characters 192
        // frames give 2,742,858. The rounding at each turn must not add up.
        EXPECT_EQ(t, (12 * frames * 1'000'000 + 69) / 70) << c.name << ": 12 turns";
    }
}

TEST(Raster, DebiansConsoleFontJoinsBoxLines) {
    const FontReading reading = read_psf_file(std::string(console_font_path));
    // Without a readable font file the test is skipped, not failed, since it depends on what the
    // machine has installed.
    if (!reading.font) GTEST_SKIP() << reading.error;
    const Raster r = rasterised(cells_at(1, 1, {0xC4, 0xC4, 0xB1, 0xB1}, 0x07), *reading.font);
    const Lines got = cell_lines(r, 1, 1, 4, 7, 0);
    // Two 9-pixel cells and the space between them make 19 characters.
    EXPECT_EQ(got[7].substr(0, 19), "######### #########") << shown(got);
    for (const std::string& line : got) {
        // A cell and its gap take 10 characters, so the 9th columns of the third and fourth cells
        // sit at 28 and 38. The empty string in front makes + join characters instead of adding
        // their codes.
        EXPECT_EQ(std::string() + line[28] + line[38], "..")
            << "the shades' 9th columns" << shown(got);
    }
}

}  // namespace
}  // namespace kax
