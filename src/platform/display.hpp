#pragma once
// What the core hands to a display: one snapshot of the 80x25 cell grid.
#include <array>
#include <cstdint>

namespace kax {

inline constexpr int screen_rows = 25;
inline constexpr int screen_columns = 80;
inline constexpr int viewport_last_row = 24;  // rows 1-24 scroll; row 25 stands alone
inline constexpr int pending_wrap_column = 81;

// One character cell: a code page 437 glyph and an attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    uint8_t glyph = 0x20;
    uint8_t attribute = 0x07;
    bool operator==(const Cell&) const = default;
};

enum class CursorShape : uint8_t {
    normal,  // scan lines 7-7 of 8: a thin bar on the cell's bottom line
    tall,    // scan lines 4-7 of 8: the lower half of the cell
    hidden,  // a start shape that shows nothing
};

struct Cursor {
    int row = 1;     // 1-25
    int column = 1;  // 1-81; a display shows 81 as column 80
    bool visible = false;
    CursorShape shape = CursorShape::normal;
    bool operator==(const Cursor&) const = default;
};

using CellGrid = std::array<Cell, screen_rows * screen_columns>;

// Cells counted along the rows from (1, 1), from 0.
inline constexpr int cell_index(int row, int column) {
    return (row - 1) * screen_columns + (column - 1);
}

struct CellPosition {
    int row = 1;
    int column = 1;
};

// The row and column of a cell number: the inverse of cell_index.
inline constexpr CellPosition cell_position(int index) {
    return {index / screen_columns + 1, index % screen_columns + 1};
}

struct ScreenPicture {
    CellGrid cells{};
    Cursor cursor{};
    uint8_t border = 0;  // colour 0-15 of the margin around the grid
    bool operator==(const ScreenPicture&) const = default;
};

// Where the display's cursor stood when the program took it over.
struct StartCursor {
    int row = 1;
    int column = 1;
    CursorShape shape = CursorShape::normal;
    bool text_mode = true;  // false: the first screen operation switches to text mode
};

// The 16 colours of the PC colour text modes, as 0xRRGGBB.
inline constexpr std::array<uint32_t, 16> pc_palette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

}  // namespace kax
