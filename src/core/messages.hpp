#pragma once
// The numbered message table: 0x10nn run-time error nn, 0x80 report parts, 0x98 start-up.
#include <cstdint>
#include <string_view>

namespace kax {

enum : uint16_t {
    illegal_function_call = 0x1005,
    out_of_memory = 0x1007,
    device_timeout = 0x1018,
    device_fault = 0x1019,
    out_of_paper = 0x101B,
    device_io_error = 0x1039,
    input_past_end = 0x103E,
    device_unavailable = 0x1044,
    permission_denied = 0x1046,
    disk_not_ready = 0x1047,
    disk_media_error = 0x1048,
    unprintable_error = 0x10FF,
    hit_any_key = 0x8007,
    location_in = 0x8008,
    location_module = 0x800B,
    location_address = 0x800C,
    break_report = 0x800D,
    system_too_old = 0x9800,
    startup_out_of_memory = 0x9802,
    memory_arena_error = 0x9803,
    far_heap_corrupt = 0x9804,
};

// Numbers from here on are start-up failures: no location, no closing pause.
inline constexpr uint16_t first_startup_failure = 0x9800;

// The text of a message; "Unprintable error" for a number without an entry.
std::string_view message_text(uint16_t number);

}  // namespace kax
