#pragma once
// Start-up, the three endings and the reports.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/endings.hpp"
#include "platform/platform.hpp"

namespace kax {

struct Runtime;

inline constexpr uint16_t story_module_segment = 0x0B32;
inline constexpr char module_field[] = "BORK32  ";  // exactly 8 characters
inline constexpr uint32_t closing_pause_ticks = 2;  // the short pause before "Hit any key"
inline constexpr std::size_t text_storage_bytes = 4096;

// Thrown by the common ending once everything is handed back; run_program returns it.
struct ProgramEnd {
    int status;
};

// Program entry, used by both programs: start-up, the story, one of the endings.
int run_program(Platform& platform);

// Puts the endings (core/endings.hpp) in place first, so that start-up can report.
void start_up(Runtime& rt);

// Writes report text to standard output: on the display when that is the console.
void write_report(Runtime& rt, std::string_view text);

}  // namespace kax
