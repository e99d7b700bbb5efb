#pragma once
// The 80x25 text screen: the cell grid, the cursor, the colours and the printing rules.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/screen_state.hpp"
#include "platform/display.hpp"

namespace kax {

struct Runtime;

// Taking over and handing back the display.
void screen_open(Runtime& rt);
void screen_close(Runtime& rt);

// The story's operations.
void clear_screen(Runtime& rt);
// Foreground, background, border, each optional; a refused call is run-time error 5.
void set_colour(Runtime& rt, std::initializer_list<std::optional<int>> values);
void print_text(Runtime& rt, std::string_view text);
void print_line(Runtime& rt, std::string_view text);

// The character writer and the line advance, shared with the answer line. put_char
// writes to the grid only: no printer echo, no redirected stream.
void put_char(Runtime& rt, uint8_t byte);
void new_line(Runtime& rt);
void toggle_key_line(Runtime& rt);

// Printing of one byte, as print_text does it: to the grid (and the printer echo), or to
// standard output when that is not the console.
void print_byte(Runtime& rt, uint8_t byte);

// One byte of a report, teletype style: CR to column 1, LF to the next row.
void teletype_char(Runtime& rt, uint8_t byte);

// The console bell; it waits while a tune still sounds.
void ring_bell(Runtime& rt);
// The bell rung so many times in a row.
void ring_bells(Runtime& rt, uint64_t count);
// As put_char of 0x07 so many times in a row.
void put_bells(Runtime& rt, uint64_t count);

// Cursor moves and looks for the answer line.
void cursor_step_left(Runtime& rt);
void set_cursor(Runtime& rt, int row, int column);
void show_cursor(Runtime& rt, CursorShape shape);
void hide_cursor(Runtime& rt);

// The attribute a set of colour settings gives.
uint8_t attribute_for(int foreground, int background);

}  // namespace kax
