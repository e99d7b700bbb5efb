/*
 * Turns what a terminal or a window displayed back into cells of glyph and attribute, and
 * describes where they depart from an expected picture. The terminal path maps each character and
 * its two colours to a cell. The pixel path samples each capture down to the raster's size,
 * compares it cell by cell with the expected picture drawn in four blink phases, and decodes from
 * the font only the cells that the best pairing leaves unexplained. Both paths fill a ShownScreen,
 * where an empty cell means that nothing on the PC's screen explains what shows, and the
 * comparison at the end counts such a cell as a difference.
 */
#include "e2e/shown_screen.hpp"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "backends/window/font_file.hpp"
#include "platform/geometry.hpp"
#include "platform/pc_display.hpp"
#include "platform/raster.hpp"
#include "text/cp437.hpp"

namespace kax::test {

namespace {

// The lowest index within the tolerance wins; a colour near none of the palette gives nothing, and
// the callers treat that as an unreadable cell.
std::optional<int> palette_index(uint32_t rgb) {
    for (std::size_t i = 0; i < pc_palette.size(); ++i) {
        if (colours_close(rgb, pc_palette[i])) return static_cast<int>(i);
    }
    return std::nullopt;
}

// --- Pixels -------------------------------------------------------------------------------

// Along one axis, for each pixel of the 720x400 picture, the shown pixel whose smoothed
// sample lies nearest the middle of that pixel's enlarged block (wholly inside it where the
// enlargement is at least twice the shrinking).
std::vector<int> sample_positions(int picture, int factor, int offset, int box) {
    // Shown pixels per enlarged pixel. With picture 720, factor 2 and box 1080 it is 0.75: pixel 1
    // has its middle at 2.5, and (2.5 + 0.5) * 0.75 - 0.5 = 1.75 rounds to shown pixel 2. The
    // halves convert between pixel indices and pixel centres.
    const double scale = static_cast<double>(box) / (picture * factor);
    std::vector<int> out;
    for (int i = 0; i < picture; ++i) {
        const double middle = factor * i + (factor - 1) / 2.0;
        const long t = std::lround((middle + 0.5) * scale - 0.5);
        // The clamp keeps each sample inside the box, so rounding at an edge cannot pick up the
        // border round the picture.
        out.push_back(offset + static_cast<int>(std::clamp<long>(t, 0, box - 1)));
    }
    return out;
}

// The picture's 720x400 pixels read out of a capture, as 0xRRGGBB.
std::vector<uint32_t> picture_pixels(const Image& image) {
    const PixelRect box = letterbox({image.width, image.height});
    const Prescale by = sharp_prescale({box.width, box.height});
    const std::vector<int> xs = sample_positions(raster_width, by.x, box.x, box.width);
    const std::vector<int> ys = sample_positions(raster_height, by.y, box.y, box.height);
    std::vector<uint32_t> out;
    out.reserve(raster_pixels);
    // Row by row, the order in which pixel_at computes its index; the mask drops the byte above
    // the colour.
    for (const int y : ys) {
        for (const int x : xs) out.push_back(image.at(x, y) & 0xFFFFFF);
    }
    return out;
}

uint32_t pixel_at(const std::vector<uint32_t>& pixels, int index, int x, int y) {
    // Rows and columns count from 1, hence the subtractions: the cell at row 2, column 3 begins 2
    // * cell_width pixels across and 1 * cell_height down.
    const CellPosition p = cell_position(index);
    const int px = (p.column - 1) * cell_width + x;
    const int py = (p.row - 1) * cell_height + y;
    return pixels[static_cast<std::size_t>(py * raster_width + px)] & 0xFFFFFF;
}

// Compares within the tolerance, not for equality, because smoothing may shift a sampled colour
// slightly; one pixel beyond it fails the whole cell.
bool cell_matches(const std::vector<uint32_t>& shown, const std::vector<uint32_t>& drawn,
                  int index) {
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
            if (!colours_close(pixel_at(shown, index, x, y), pixel_at(drawn, index, x, y))) {
                return false;
            }
        }
    }
    return true;
}

bool glyph_pixel(const VgaFont& font, uint8_t glyph, int x, int y) {
    const uint8_t row = font.glyphs[glyph][static_cast<std::size_t>(y)];
    // The highest bit is the leftmost pixel: a row of 0x81 lights x = 0 and x = 7. Past the
    // glyph's own width a cell is background, except that line graphics repeat their lowest bit
    // there, so that horizontal lines join up with the next cell.
    if (x < glyph_width) return (row & (0x80 >> x)) != 0;
    return glyph >= line_graphics_first && glyph <= line_graphics_last && (row & 1) != 0;
}

// A cell the expected picture does not explain: a glyph and two colours that draw it.
std::optional<Cell> decode_cell(const std::vector<uint32_t>& shown, int index,
                                const VgaFont& font) {
    // The distinct palette indices in the order met, while the array below keeps the index of
    // every pixel for the glyph search.
    std::vector<int> colours;
    std::array<int, cell_width * cell_height> at{};
    for (int y = 0; y < cell_height; ++y) {
        for (int x = 0; x < cell_width; ++x) {
            const std::optional<int> c = palette_index(pixel_at(shown, index, x, y));
            if (!c) return std::nullopt;
            at[static_cast<std::size_t>(y * cell_width + x)] = *c;
            if (std::find(colours.begin(), colours.end(), *c) == colours.end())
                colours.push_back(*c);
        }
    }
    // One colour alone gives no shape to recognise. A colour that can be a background reads as a
    // space on it; a brighter one can only be a foreground, so it reads as the full block 0xDB.
    if (colours.size() == 1) {
        const int c = colours.front();
        if (c <= background_colour_mask) return Cell{0x20, attribute_of(7, c, false)};
        return Cell{0xDB, attribute_of(c, 0, false)};
    }
    if (colours.size() != 2) return std::nullopt;
    for (int glyph = 0; glyph < font_glyphs; ++glyph) {
        // The colour met first may be the letter's or the background's, so both assignments are
        // tried. Glyphs go in ascending order and the first fit is returned, so of two glyphs
        // drawn alike the lower code is reported. Blink cannot be told from one capture and is
        // given as off.
        for (const bool swap : {false, true}) {
            const int fg = colours[swap ? 1 : 0];
            const int bg = colours[swap ? 0 : 1];
            if (bg > background_colour_mask) continue;
            bool all = true;
            for (int y = 0; y < cell_height && all; ++y) {
                for (int x = 0; x < cell_width && all; ++x) {
                    const bool on = glyph_pixel(font, static_cast<uint8_t>(glyph), x, y);
                    all = at[static_cast<std::size_t>(y * cell_width + x)] == (on ? fg : bg);
                }
            }
            if (all) return Cell{static_cast<uint8_t>(glyph), attribute_of(fg, bg, false)};
        }
    }
    return std::nullopt;
}

std::string cell_text(const std::optional<Cell>& cell) {
    if (!cell) return "pixels that no glyph in two colours draws";
    std::ostringstream out;
    // The hex setting stays on for the attribute as well, which prints unpadded: 7 comes out as
    // 0x7.
    out << "'" << cp437_utf8(cell->glyph) << "' (0x" << std::hex << int{cell->glyph}
        << ") attribute 0x" << int{cell->attribute};
    return out.str();
}

// A column past the right edge counts as the last one, so 81 and 80 compare as the same place.
int shown_column(const Cursor& c) {
    return std::min(c.column, screen_columns);
}

const char* shape_name(CursorShape shape) {
    return shape == CursorShape::tall ? "tall" : "normal";
}

std::string row_text(const ScreenPicture& picture, int row) {
    std::string out;
    for (int c = 1; c <= screen_columns; ++c)
        out += cp437_utf8(picture.cells[cell_index(row, c)].glyph);
    return out;
}

std::string row_text(const ShownScreen& shown, int row) {
    std::string out;
    for (int c = 1; c <= screen_columns; ++c) {
        const std::optional<Cell>& cell = shown.cells[cell_index(row, c)];
        // An unreadable cell still takes one character, which keeps the row lined up under the
        // expected one in the message.
        out += cell ? cp437_utf8(cell->glyph) : "?";
    }
    return out;
}

}  // namespace

bool colours_close(uint32_t a, uint32_t b) {
    for (const int shift : {16, 8, 0}) {
        // Subtracting as int lets the difference go negative instead of wrapping. With a tolerance
        // of 3, 0xAA and 0xA7 are close and 0xAA and 0xA6 are not.
        const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
        if (std::abs(d) > colour_tolerance) return false;
    }
    return true;
}

const VgaFont& console_font() {
    // Read on the first call and kept for the rest of the run, so the returned reference stays
    // valid between calls.
    static const FontReading reading = read_psf_file(std::string(console_font_path));
    return *reading.font;
}

ShownScreen shown_on_terminal(const VtermScreen& screen) {
    ShownScreen shown;
    for (int r = 1; r <= screen_rows; ++r) {
        for (int c = 1; c <= screen_columns; ++c) {
            const VTermScreenCell cell = screen.cell(r, c);
            const std::optional<uint8_t> glyph = unicode_to_cp437(screen.glyph(r, c));
            const std::optional<int> fg = palette_index(screen.foreground(r, c));
            const std::optional<int> bg = palette_index(screen.background(r, c));
            // A blank shows no foreground: a terminal keeps whatever it was last given.
            if (!glyph || !bg || *bg > background_colour_mask ||
                (!fg && !glyph_without_pixels(*glyph))) {
                // The cell stays empty, so it is reported as a difference and not guessed at.
                continue;
            }
            // The 7 stands in only for a blank whose foreground is outside the palette; other
            // glyphs without a known foreground were skipped above.
            shown.cells[cell_index(r, c)] =
                Cell{*glyph, attribute_of(fg.value_or(7), *bg, cell.attrs.blink != 0)};
        }
    }
    const auto [row, column] = screen.cursor();
    // Only a block counts as tall; every other cursor shape the terminal reports reads as normal.
    shown.cursor =
        Cursor{row, column, screen.cursor_visible(),
               screen.cursor_shape() == VTERM_PROP_CURSORSHAPE_BLOCK ? CursorShape::tall
                                                                     : CursorShape::normal};
    return shown;
}

ShownScreen shown_in_pixels(const std::vector<Image>& captures, const ScreenPicture& expected,
                            const VgaFont& font) {
    // The expected picture in each blink phase, drawn once for all the captures.
    struct Drawn {
        BlinkPhases phases;
        std::vector<uint32_t> pixels;
    };
    std::vector<Drawn> drawn;
    // Characters and cursor blink separately, which makes four possible looks of one picture.
    for (const bool characters : {true, false}) {
        for (const bool cursor : {true, false}) {
            Drawn d{{characters, cursor}, std::vector<uint32_t>(raster_pixels)};
            rasterise(expected, font, d.phases, d.pixels);
            drawn.push_back(std::move(d));
        }
    }
    std::vector<std::vector<uint32_t>> shown_pixels;
    for (const Image& image : captures) {
        // A capture without width is dropped, so the capture number kept in a Look indexes
        // shown_pixels and not captures.
        if (image.width != 0) shown_pixels.push_back(picture_pixels(image));
    }
    struct Look {
        std::size_t capture = 0;
        BlinkPhases phases;
        std::vector<bool> matches;
        std::size_t misses = 0;
    };
    std::optional<Look> best;
    const bool cursor_shows = expected.cursor.visible;
    // Better: fewer cells that differ; then the cursor's lines drawn; then a later capture.
    const auto better = [&](const Look& a) {
        if (!best) return true;
        if (a.misses != best->misses) return a.misses < best->misses;
        // On equal misses a look with the cursor drawn is not displaced by one without it;
        // otherwise a later capture in the cursor's dark phase would make cursor_seen false
        // although the cursor had been captured.
        return a.phases.cursor_shown || !best->phases.cursor_shown;
    };
    for (std::size_t c = 0; c < shown_pixels.size(); ++c) {
        for (const Drawn& d : drawn) {
            Look look{c, d.phases, std::vector<bool>(screen_rows * screen_columns)};
            for (int i = 0; i < screen_rows * screen_columns; ++i) {
                look.matches[static_cast<std::size_t>(i)] =
                    cell_matches(shown_pixels[c], d.pixels, i);
                if (!look.matches[static_cast<std::size_t>(i)]) ++look.misses;
            }
            if (better(look)) best = std::move(look);
        }
    }
    ShownScreen shown;
    // No usable capture: all cells stay empty and the cursor counts as unseen, so the comparison
    // cannot pass.
    if (!best) {
        shown.cursor_seen = false;
        return shown;
    }
    for (int i = 0; i < screen_rows * screen_columns; ++i) {
        // A matching cell takes over the expected cell whole, including a blink attribute that its
        // pixels alone would not reveal. The others are decoded from the same capture that matched
        // best.
        shown.cells[static_cast<std::size_t>(i)] =
            best->matches[static_cast<std::size_t>(i)]
                ? std::optional(expected.cells[static_cast<std::size_t>(i)])
                : decode_cell(shown_pixels[best->capture], i, font);
    }
    // Pixels are not searched for a cursor: its position is copied from the expected one, and
    // cursor_seen alone says whether it was found there.
    shown.cursor = expected.cursor;
    const int cursor_cell = cell_index(expected.cursor.row, shown_column(expected.cursor));
    shown.cursor_seen = !cursor_shows || (best->phases.cursor_shown &&
                                          best->matches[static_cast<std::size_t>(cursor_cell)]);
    return shown;
}

std::string screen_difference(const ScreenPicture& expected, const ShownScreen& shown) {
    constexpr int cells_named = 4;
    std::ostringstream out;
    int count = 0;
    int first_row = 0;
    for (int i = 0; i < screen_rows * screen_columns; ++i) {
        const Cell& want = expected.cells[static_cast<std::size_t>(i)];
        const std::optional<Cell>& got = shown.cells[static_cast<std::size_t>(i)];
        if (got && cells_look_alike(want, *got)) continue;
        const CellPosition p = cell_position(i);
        if (count == 0) first_row = p.row;
        // Every difference is counted but only the first four are described: with 10, the message
        // says 10 and lists 4.
        if (count++ < cells_named) {
            out << "  row " << p.row << " column " << p.column << ": expected " << cell_text(want)
                << ", shown " << cell_text(got) << "\n";
        }
    }
    std::string cursor;
    const Cursor& want = expected.cursor;
    const Cursor& got = shown.cursor;
    // Visibility is compared first, since place and shape matter only when both cursors show;
    // cursor_seen is consulted last, when the rest agrees.
    if (want.visible != got.visible) {
        cursor = want.visible ? "the cursor does not show" : "a cursor shows";
    } else if (want.visible && (want.row != got.row || shown_column(want) != shown_column(got) ||
                                want.shape != got.shape)) {
        std::ostringstream c;
        c << "the cursor at row " << got.row << " column " << shown_column(got) << ", "
          << shape_name(got.shape) << ", not row " << want.row << " column " << shown_column(want)
          << ", " << shape_name(want.shape);
        cursor = c.str();
    } else if (!shown.cursor_seen) {
        cursor = "the cursor's lines do not show at its cell";
    }
    if (count == 0 && cursor.empty()) return "";
    std::ostringstream message;
    if (count > 0) {
        message << count << " cells differ, the first:\n"
                << out.str() << "  expected row " << first_row << ": |"
                << row_text(expected, first_row) << "|\n     shown row " << first_row << ": |"
                << row_text(shown, first_row) << "|\n";
    }
    if (!cursor.empty()) message << "  " << cursor << "\n";
    return message.str();
}

}  // namespace kax::test
