#include "frame/frame.hpp"

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <system_error>

#include "console/text_screen.hpp"
#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/waits.hpp"
#include "events/hooks.hpp"
#include "sound/sound.hpp"
#include "story/story.hpp"

namespace kax {

namespace {

constexpr std::string_view line_end = "\r\n";

// Gives back whatever start-up took, once, on every way out.
void hand_back_system(Runtime& rt) {
    FrameState& f = rt.frame;
    if (f.hooks_installed) {
        f.hooks_installed = false;
        rt.platform.process.stop_event_sources();
    }
    if (f.taken_over) {
        f.taken_over = false;
        rt.platform.process.hand_back();
    }
}

void closing_pause(Runtime& rt) {
    write_report(rt, line_end);
    write_report(rt, message_text(hit_any_key));
    rt.platform.waiter.sleep_ticks(closing_pause_ticks);
    rt.keyboard.queue.clear();
    if (rt.platform.keyboard.attached()) {
        block_until(rt, [&rt] { return !rt.keyboard.queue.empty(); });
        rt.keyboard.queue.pop();  // taken without echo
    }
    write_report(rt, line_end);
}

// report: the line of a run-time error report just written, if one was.
[[noreturn]] void common_ending(Runtime& rt, int status, bool may_pause,
                                std::string_view report = {}) {
    FrameState& f = rt.frame;
    f.ending_status = status;
    for (auto& step : f.exit_list) step(rt);
    f.exit_list.clear();
    const bool both_console = !rt.streams.input_redirected && !rt.streams.output_redirected;
    // Without the keyboard hook (it could not be started) no key could end the pause.
    if (may_pause && f.error_state != 0 && both_console && f.hooks_installed) {
        closing_pause(rt);
    } else if (!report.empty()) {
        rt.platform.process.keep_report(report);
    }
    // Not reported: the ending is under way and the report would go the same way. The
    // platform names lost output once everything is given back.
    rt.platform.streams.flush_output();
    screen_close(rt);
    hand_back_system(rt);
    throw ProgramEnd{status};
}

std::string hex4(unsigned value) {
    char digits[5];
    std::snprintf(digits, sizeof digits, "%04X", value & 0xFFFF);
    return digits;
}

void stop_for_memory(Runtime& rt, MemoryAnswer answer) {
    switch (answer) {
        case MemoryAnswer::granted:
            return;
        case MemoryAnswer::too_little:
            stop_on_error(rt, out_of_memory);
        case MemoryAnswer::arena_damaged:
            stop_on_error(rt, memory_arena_error);
        case MemoryAnswer::refused:
            stop_on_error(rt, far_heap_corrupt);
    }
}

[[noreturn]] void ending_in_order(Runtime& rt) {
    rt.frame.error_state = 0;
    common_ending(rt, exit_status_success, true);
}

[[noreturn]] void ending_on_break(Runtime& rt) {
    rt.keyboard.queue.clear();
    rt.frame.error_state = break_report;
    write_report(rt, message_text(break_report));
    common_ending(rt, exit_status_success, true);
}

[[noreturn]] void ending_on_error(Runtime& rt, uint16_t number) {
    rt.frame.error_state = number;
    write_report(rt, line_end);
    std::string report(message_text(number));
    write_report(rt, report);
    const bool startup_failure = number >= first_startup_failure;
    if (!startup_failure) {
        std::string location;
        location += message_text(location_in);
        location += message_text(location_module);
        location += module_field;
        location += message_text(location_address);
        location += hex4(story_module_segment) + ":" + hex4(rt.story.step);
        write_report(rt, location);
        report += location;
    }
    write_report(rt, line_end);
    common_ending(rt, exit_status_failure, !startup_failure, report);
}

// Closed during another ending's closing pause: that ending goes on without the pause.
[[noreturn]] void ending_on_close(Runtime& rt) {
    common_ending(rt, rt.frame.ending_status.value_or(exit_status_success), false);
}

}  // namespace

void write_report(Runtime& rt, std::string_view text) {
    if (rt.streams.output_redirected) {
        // Reports ignore a refused write: there is nowhere left to report it.
        rt.platform.streams.write_output(
            std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
        return;
    }
    for (const char c : text) teletype_char(rt, static_cast<uint8_t>(c));
    rt.platform.display.show_lines(text);
}

void start_up(Runtime& rt) {
    rt.frame.endings = Endings{ending_in_order, ending_on_break, ending_on_error, ending_on_close};
    Platform& p = rt.platform;
    screen_open(rt);
    rt.streams.input_redirected = !p.streams.input_is_console();
    rt.streams.output_redirected = !p.streams.output_is_console();
    p.process.take_over();
    rt.frame.taken_over = true;
    rt.frame.hooks = std::make_unique<Hooks>(rt);
    p.process.start_event_sources(*rt.frame.hooks);
    rt.frame.hooks_installed = true;
    register_sound_steps(rt.frame);
    for (auto& step : rt.frame.startup_list) stop_for_memory(rt, step(rt));
    if (p.process.request_memory(text_storage_bytes) != MemoryAnswer::granted) {
        stop_on_error(rt, out_of_memory);
    }
    rt.story = StoryState{};
}

int run_program(Platform& platform) {
    auto rt = std::make_unique<Runtime>(platform);
    try {
        try {
            start_up(*rt);
            run_story(*rt);
            end_program(*rt);
        } catch (const std::system_error&) {
            // A thread the platform could not start (a memory or process limit).
            stop_on_error(*rt, out_of_memory);
        } catch (const std::bad_alloc&) {
            stop_on_error(*rt, out_of_memory);
        }
    } catch (const ProgramEnd& end) {
        return end.status;
    } catch (...) {
        // Whatever went wrong, the system gets back what start-up took.
        hand_back_system(*rt);
        throw;
    }
}

}  // namespace kax
