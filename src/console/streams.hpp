#pragma once
// Printing to a standard output that is not the console, and the printer echo.
#include <cstdint>
#include <string_view>

#include "core/stream_state.hpp"
#include "platform/platform.hpp"

namespace kax {

struct Runtime;

// One printed byte to standard output: CR and LF each as CR LF, NUL dropped.
void write_stream_byte(Runtime& rt, uint8_t byte);
// Bytes that went to the grid, to the printer as well: CR as CR LF.
void echo_to_printer(Runtime& rt, std::string_view bytes);

}  // namespace kax
