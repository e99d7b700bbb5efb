#pragma once
// Start-up, the three endings and the reports.
#include <cstdint>
#include <functional>
#include <vector>

#include "frame/messages.hpp"
#include "platform/platform.hpp"

namespace kax {

struct Runtime;

// A start-up step: the answer to the memory request it makes, if any.
using StartupStep = std::function<MemoryAnswer(Runtime&)>;
using ExitStep = std::function<void(Runtime&)>;

inline constexpr uint16_t story_module_segment = 0x0B32;
inline constexpr char module_field[] = "BORK32  ";  // exactly 8 characters
inline constexpr uint32_t closing_pause_ticks = 2;  // the short pause before "Hit any key"
inline constexpr std::size_t text_storage_bytes = 4096;

struct FrameState {
    uint16_t error_state = 0;  // 0 while no error is being reported
    std::vector<StartupStep> startup_list;
    std::vector<ExitStep> exit_list;
    bool hooks_installed = false;
    bool break_check_saved = false;
};

// Thrown by the common ending once everything is handed back; run_program returns it.
struct ProgramEnd {
    int status;
};

inline constexpr int exit_ok = 0;
inline constexpr int exit_error = 1;

// Program entry, used by both programs: start-up, the story, one of the endings.
int run_program(Platform& platform);

void start_up(Runtime& rt);
[[noreturn]] void end_program(Runtime& rt);
[[noreturn]] void stop_on_break(Runtime& rt);
[[noreturn]] void stop_on_error(Runtime& rt, uint16_t number);

// Writes report text to standard output: on the display when that is the console.
void write_report(Runtime& rt, std::string_view text);

}  // namespace kax
