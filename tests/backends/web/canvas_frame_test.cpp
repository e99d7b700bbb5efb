// The page's canvas: a frame drawn again only for a change; when only the cursor blinked,
// only its part is drawn, and the pixels are those a whole new frame gives.
#include "backends/web/canvas_frame.hpp"

#include <gtest/gtest.h>

#include "platform/pc_display.hpp"

namespace kax {
namespace {

VgaFont test_font() {
    VgaFont font;
    for (int g = 0; g < font_glyphs; ++g) {
        for (int line = 0; line < glyph_height; ++line) {
            font.glyphs[static_cast<std::size_t>(g)][static_cast<std::size_t>(line)] =
                static_cast<uint8_t>(g * 7 + line * 13);
        }
    }
    return font;
}

// Attributes run through 0x04, 0x14 and 0x24, so neighbouring cells differ in background as well
// as in glyph. The cursor stands at row 10, column 6, well away from the one cell that may blink,
// at 3,3.
ScreenPicture picture_with_cursor(bool blinking_cell) {
    ScreenPicture p;
    for (std::size_t i = 0; i < p.cells.size(); ++i) {
        p.cells[i] = Cell{static_cast<uint8_t>(i), static_cast<uint8_t>(0x04 + (i % 3) * 0x10)};
    }
    if (blinking_cell) p.cells[cell_index(3, 3)].attribute |= blink_attribute_bit;
    p.cursor = Cursor{10, 6, true, CursorShape::tall};
    return p;
}

constexpr int64_t cursor_shown_at = 0;
constexpr int64_t cursor_hidden_at = 120'000;  // 8 frames on
constexpr int64_t both_hidden_at = 360'000;

TEST(CanvasFrame, DrawsOnlyForAChange) {
    const VgaFont font = test_font();
    CanvasFrame frame;
    const ScreenPicture p = picture_with_cursor(false);
    EXPECT_TRUE(draw_canvas(frame, p, font, {800, 600}, cursor_shown_at));
    // The time has moved on but the cursor is still in the same blink phase, so nothing is drawn.
    // One pixel more in width, next, forces a drawing at that same time.
    EXPECT_FALSE(draw_canvas(frame, p, font, {800, 600}, cursor_shown_at + 1000));
    EXPECT_TRUE(draw_canvas(frame, p, font, {801, 600}, cursor_shown_at + 1000));
}

TEST(CanvasFrame, ChangedPartDrawnAgainAsAWholeFrameWould) {
    const VgaFont font = test_font();
    struct Case {
        const char* name;
        bool blinking_cell;
        int64_t then;
        PixelSize size;
        bool typed;  // a cell changes too
    } cases[] = {
        {"the cursor blinks", false, cursor_hidden_at, {800, 600}, false},
        {"at an odd size", false, cursor_hidden_at, {1333, 1000}, false},
        {"beside a blinking cell", true, cursor_hidden_at, {720, 540}, false},
        {"both blink", true, both_hidden_at, {800, 600}, false},
        {"a key typed", false, cursor_shown_at, {800, 600}, true},
    };
    for (const Case& c : cases) {
        const ScreenPicture before = picture_with_cursor(c.blinking_cell);
        ScreenPicture after = before;
        // The letter goes where the cursor stood and the cursor moves one column right, so two
        // cells change. The time stays the same in this row, so blinking plays no part.
        if (c.typed) {
            after.cells[cell_index(10, 6)].glyph = 'K';
            after.cursor.column = 7;
        }
        // drawn goes through both pictures and may reuse its pixels, while fresh has no earlier
        // frame and must draw everything. Equal pixels show that the partial drawing left nothing
        // stale.
        CanvasFrame drawn, fresh;
        draw_canvas(drawn, before, font, c.size, cursor_shown_at);
        ASSERT_TRUE(draw_canvas(drawn, after, font, c.size, c.then)) << c.name;
        draw_canvas(fresh, after, font, c.size, c.then);
        EXPECT_EQ(drawn.rgba, fresh.rgba) << c.name;
        // Equal pixels alone would also pass if the whole frame were drawn again. At 800 by 600
        // the changed rectangle must stay below 120,000 pixels.
        EXPECT_LT(drawn.changed.width * drawn.changed.height, c.size.width * c.size.height / 4)
            << c.name << ": only a part drawn again";
    }
}

TEST(CanvasFrame, CanvasOrderIsRgbaBytes) {
    const uint32_t argb[] = {0xFF112233u};
    uint32_t rgba[1];
    to_canvas_order(argb, rgba);
    // Reading single bytes checks their order in memory, which is what a canvas takes: red, green,
    // blue, alpha. On a little-endian machine the converted word is 0xFF332211.
    const auto* bytes = reinterpret_cast<const uint8_t*>(rgba);
    EXPECT_EQ((std::array<uint8_t, 4>{bytes[0], bytes[1], bytes[2], bytes[3]}),
              (std::array<uint8_t, 4>{0x11, 0x22, 0x33, 0xFF}));
}

}  // namespace
}  // namespace kax
