#include "console/streams.hpp"

#include <string>

#include "core/device_errors.hpp"
#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/runtime.hpp"

namespace kax {

namespace {

constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t line_feed = 0x0A;
constexpr int tab_width = 8;

void advance_stream_column(StreamState& s, uint8_t byte) {
    switch (byte) {
        case 0x0A:
        case 0x0B:
        case 0x0C:
        case 0x0D:
            s.stream_column = 1;
            break;
        case 0x09:
            s.stream_column = ((s.stream_column - 1) / tab_width + 1) * tab_width + 1;
            break;
        default:
            ++s.stream_column;
            break;
    }
}

}  // namespace

void write_stream_byte(Runtime& rt, uint8_t byte) {
    if (byte == 0x00) return;
    advance_stream_column(rt.streams, byte);
    DeviceStatus status;
    if (byte == carriage_return || byte == line_feed) {
        const uint8_t pair[] = {carriage_return, line_feed};
        status = rt.platform.streams.write_output(pair);
    } else {
        status = rt.platform.streams.write_output(std::span<const uint8_t>(&byte, 1));
    }
    check_output_status(rt, status);
}

void echo_to_printer(Runtime& rt, std::string_view bytes) {
    std::basic_string<uint8_t> out;
    out.reserve(bytes.size() + 2);
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        out += b;
        if (b == carriage_return) out += line_feed;
    }
    const DeviceStatus status = rt.platform.printer.write(out);
    if (status == DeviceStatus::ok) return;
    // The printer has no quiet refusal: a refused write is a device I/O error.
    const uint16_t number = device_error_number(status);
    stop_on_error(rt, number != 0 ? number : uint16_t{device_io_error});
}

}  // namespace kax
