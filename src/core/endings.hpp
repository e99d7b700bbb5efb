#pragma once
// The three ways the program ends (and the closed window's). The frame owns them; the
// modules below it reach them here, through the frame's record, where its start-up puts them.
#include <cstdint>

namespace kax {

struct Runtime;

// Ends the program in order: the story's last step.
[[noreturn]] void end_program(Runtime& rt);
// The break report, then the ending.
[[noreturn]] void stop_on_break(Runtime& rt);
// The run-time error report for a message number, then the ending.
[[noreturn]] void stop_on_error(Runtime& rt, uint16_t number);
// The window was closed: the ending at once, without a closing pause.
[[noreturn]] void end_on_close(Runtime& rt);

}  // namespace kax
