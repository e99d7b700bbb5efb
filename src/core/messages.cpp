/*
 * Looks up the fixed text for a message number. Reports are pieced together from several entries.
 */
#include "core/messages.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace kax {

namespace {

// The spaces inside the location texts matter, because the frame joins the parts without
// separators. The array size must keep up with the rows: a spare slot would be number 0 with empty
// text.
constexpr std::array<std::pair<uint16_t, std::string_view>, 21> message_table = {{
    {illegal_function_call, "Illegal function call"},
    {out_of_memory, "Out of memory"},
    {device_timeout, "Device timeout"},
    {device_fault, "Device fault"},
    {out_of_paper, "Out of paper"},
    {device_io_error, "Device I/O error"},
    {input_past_end, "Input past end of file"},
    {device_unavailable, "Device unavailable"},
    {permission_denied, "Permission denied"},
    {disk_not_ready, "Disk not ready"},
    {disk_media_error, "Disk-media error"},
    {unprintable_error, "Unprintable error"},
    {hit_any_key, "Hit any key to return to system"},
    {location_in, " in "},
    {location_module, "module "},
    {location_address, " at address "},
    {break_report, "*Break*"},
    {system_too_old, "Requires DOS 2.10 or later"},
    {startup_out_of_memory, "Out of memory"},
    {memory_arena_error, "DOS memory-arena error"},
    {far_heap_corrupt, "Far heap corrupt"},
}};

}  // namespace

std::string_view message_text(uint16_t number) {
    const auto* entry = std::find_if(message_table.begin(), message_table.end(),
                                     [number](const auto& e) { return e.first == number; });
    // The fallback looks itself up by number, so the unprintable_error row must stay in the table;
    // without it this call would recurse endlessly.
    return entry != message_table.end() ? entry->second : message_text(unprintable_error);
}

}  // namespace kax
