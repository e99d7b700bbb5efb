#include "console/streams.hpp"

#include <algorithm>
#include <string>
#include <utility>

#include "core/device_errors.hpp"
#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/runtime.hpp"
#include "platform/control_codes.hpp"

namespace kax {

namespace {

constexpr uint8_t nul_byte = 0x00;             // standard output never gets one
constexpr uint8_t stream_nul_character = 254;  // a NUL of standard input is typed as this

// The character a byte of standard input is taken as.
uint8_t stream_character(uint8_t byte) {
    return byte == nul_byte ? stream_nul_character : byte;
}

// The keystroke a byte of standard input makes; none for the LF of a CR LF, whose CR was
// the Enter. That LF may be the first byte read for the next line.
std::optional<Keystroke> stream_key(StreamState& s, uint8_t byte) {
    if (line_already_ended(s.line_ends, byte)) return std::nullopt;
    if (byte == line_feed_code) return typed(carriage_return_code);
    return typed(stream_character(byte));
}

void advance_stream_column(StreamState& s, uint8_t byte) {
    switch (byte) {
        case line_feed_code:
        case home_code:
        case form_feed_code:
        case carriage_return_code:
            s.stream_column = 1;
            break;
        case tab_code:
            s.stream_column += spaces_to_tab_stop(static_cast<std::size_t>(s.stream_column - 1));
            break;
        default:
            ++s.stream_column;
            break;
    }
}

constexpr uint8_t line_end[] = {carriage_return_code, line_feed_code};

// The bytes a printed byte is written as where output is lines: CR and LF each as CR LF,
// NUL as nothing, every other byte as itself. The view lives as long as `byte`.
std::span<const uint8_t> line_form(const uint8_t& byte) {
    if (byte == nul_byte) return {};
    if (byte == carriage_return_code || byte == line_feed_code) return line_end;
    return {&byte, 1};
}

}  // namespace

void write_stream_byte(Runtime& rt, uint8_t byte) {
    if (byte == nul_byte) return;
    advance_stream_column(rt.streams, byte);
    check_output_status(rt, rt.platform.streams.write_output(line_form(byte)));
}

void show_printed_lines(Runtime& rt, std::string_view bytes) {
    // Most printing is a row of glyphs, which goes as it is.
    const bool as_it_is = std::none_of(bytes.begin(), bytes.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return byte == nul_byte || byte == carriage_return_code || byte == line_feed_code;
    });
    if (as_it_is) return rt.platform.display.show_lines(bytes);
    std::string lines;
    lines.reserve(bytes.size() + 1);
    for (const char c : bytes) {
        const auto byte = static_cast<uint8_t>(c);
        const std::span<const uint8_t> form = line_form(byte);
        lines.append(form.begin(), form.end());
    }
    rt.platform.display.show_lines(lines);
}

std::optional<Keystroke> read_stream_key(Runtime& rt) {
    for (;;) {
        const std::optional<uint8_t> byte = rt.platform.streams.read_input();
        if (!byte) return std::nullopt;
        if (std::optional<Keystroke> stroke = stream_key(rt.streams, *byte)) return stroke;
    }
}

ByteSet stream_bytes_for(const ByteSet& characters) {
    ByteSet bytes{};
    for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = characters[stream_character(static_cast<uint8_t>(b))];
    }
    return bytes;
}

StreamRun read_stream_key_past(Runtime& rt, const ByteSet& passed) {
    StreamRun run;
    for (;;) {
        const InputRun input = rt.platform.streams.read_input_past(passed);
        run.passed += input.passed;
        // A byte read past is neither CR nor LF: an LF after it is an Enter of its own.
        if (input.passed > 0) rt.streams.line_ends = {};
        if (!input.next) return run;
        run.stroke = stream_key(rt.streams, *input.next);
        if (run.stroke) return run;
    }
}

void echo_to_printer(Runtime& rt, std::string_view bytes) {
    std::basic_string<uint8_t> out;
    out.reserve(bytes.size() + 2);
    for (const char c : bytes) {
        const auto b = static_cast<uint8_t>(c);
        out += b;
        if (b == carriage_return_code) out += line_feed_code;
    }
    const DeviceStatus status = rt.platform.printer.write(out);
    if (status == DeviceStatus::ok) return;
    // The printer has no quiet refusal: a refused write is a device I/O error.
    const uint16_t number = device_error_number(status);
    stop_on_error(rt, number != 0 ? number : uint16_t{device_io_error});
}

}  // namespace kax
