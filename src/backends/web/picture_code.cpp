/*
 * Writes the border and cursor as labelled decimal numbers, then the cells in their stored order
 * as one unbroken run of four hex digits each.
 */
#include "backends/web/picture_code.hpp"

#include <cstdio>

namespace kax {

std::string picture_code(const ScreenPicture& picture) {
    const Cursor& c = picture.cursor;
    char head[64];
    std::snprintf(head, sizeof head, "border %d cursor %d %d %d %d ", picture.border, c.row,
                  c.column, c.visible ? 1 : 0, static_cast<int>(c.shape));
    std::string out = head;
    constexpr char digits[] = "0123456789abcdef";
    for (const Cell& cell : picture.cells) {
        // The high digit comes first, so glyph 0x41 with attribute 0x0C adds "410c".
        for (const uint8_t b : {cell.glyph, cell.attribute}) {
            out += digits[b >> 4];
            out += digits[b & 0x0F];
        }
    }
    return out;
}

}  // namespace kax
