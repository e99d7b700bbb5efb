#pragma once
// Printing to a standard output that is not the console, and the printer echo.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/stream_state.hpp"
#include "platform/keys.hpp"
#include "platform/platform.hpp"

namespace kax {

struct Runtime;

// One printed byte to standard output: CR and LF each as CR LF, NUL dropped.
void write_stream_byte(Runtime& rt, uint8_t byte);
// Printed bytes that went to the grid, to a display of lines as well, in the form standard
// output would get them.
void show_printed_lines(Runtime& rt, std::string_view bytes);
// Bytes that went to the grid, to the printer as well: CR as CR LF.
void echo_to_printer(Runtime& rt, std::string_view bytes);
// The next byte of a redirected standard input as a keystroke: CR, LF and CR LF each
// one Enter, NUL typed as 254. None when the input has ended.
std::optional<Keystroke> read_stream_key(Runtime& rt);

// The bytes of standard input that are taken as the characters in a set.
ByteSet stream_bytes_for(const ByteSet& characters);
struct StreamRun {
    uint64_t passed = 0;              // bytes read past
    std::optional<Keystroke> stroke;  // the keystroke after them; none at the end
};
// As read_stream_key, but the bytes in `passed` (a set made by stream_bytes_for) are read
// past, counted and nothing more.
StreamRun read_stream_key_past(Runtime& rt, const ByteSet& passed);

}  // namespace kax
