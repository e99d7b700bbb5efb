#include "backends/terminal/plain_lines.hpp"

#include <cstdint>
#include <utility>

#include "backends/terminal/screen_painter.hpp"
#include "platform/control_codes.hpp"

namespace kax {

namespace {

constexpr char carriage_return = '\r';
constexpr char line_feed = '\n';
constexpr std::string_view line_end = "\r\n";
constexpr std::string_view step_back = "\b";
constexpr std::string_view erase_last = "\b \b";

// The codes that move the grid's cursor or ring rather than show a glyph, other than the
// line ends and the tab.
bool moves_or_rings(uint8_t byte) {
    return byte == bell_code || byte == home_code || byte == form_feed_code ||
           (byte >= cursor_right_code && byte <= cursor_down_code);
}

void append_glyphs(std::string& out, const PlainLines& plain, std::string_view cp437) {
    for (const char c : cp437) append_glyph(out, static_cast<uint8_t>(c), plain.terminal);
}

// A glyph written at the cursor: over what stood there, or at the end of the line.
void put_on_line(PlainLines& plain, char byte) {
    if (plain.column < plain.line.size()) {
        plain.line[plain.column] = byte;
    } else {
        plain.line.resize(plain.column, ' ');
        plain.line += byte;
    }
    ++plain.column;
}

// The answer's echo ends where printing goes on: behind the answer's text, which is now part
// of the line.
void end_echo(PlainLines& plain, std::string& out) {
    if (!plain.echo) return;
    LineEcho echo = std::move(*plain.echo);
    plain.echo.reset();
    if (!plain.client_echoes) {
        append_glyphs(out, plain, std::string_view(echo.shown).substr(echo.position));
    }
    plain.line = echo.prefix + echo.shown;
    plain.column = plain.line.size();
}

// The client's own line end stands for the next one the game writes.
void take_client_line_end(PlainLines& plain, std::string_view& cp437) {
    if (!std::exchange(plain.client_line_ended, false)) return;
    plain.line.clear();
    plain.column = 0;
    if (cp437.starts_with(line_end)) cp437.remove_prefix(line_end.size());
}

// The echo from its prefix, written again after a CR up to `length` bytes of the text.
void rewrite_to(const PlainLines& plain, std::string& out, std::string_view text,
                std::size_t length) {
    out += carriage_return;
    append_glyphs(out, plain, plain.echo->prefix);
    append_glyphs(out, plain, text.substr(0, length));
}

}  // namespace

std::string plain_printed(PlainLines& plain, std::string_view cp437) {
    std::string out;
    end_echo(plain, out);
    take_client_line_end(plain, cp437);
    for (const char c : cp437) {
        const auto byte = static_cast<uint8_t>(c);
        if (byte == carriage_return_code) {
            out += carriage_return;
            plain.column = 0;
        } else if (byte == line_feed_code) {
            out += line_feed;
            plain.line.clear();
            plain.column = 0;
        } else if (byte == tab_code) {
            for (int n = spaces_to_tab_stop(plain.column); n > 0; --n) {
                out += ' ';
                put_on_line(plain, ' ');
            }
        } else if (!moves_or_rings(byte)) {
            append_glyph(out, byte, plain.terminal);
            put_on_line(plain, c);
        }
    }
    return out;
}

std::string plain_answer(PlainLines& plain, std::string_view text, std::size_t position) {
    if (!plain.echo) {
        plain.line.resize(std::min(plain.column, plain.line.size()));
        plain.echo = LineEcho{plain.line.substr(0, plain.column), {}, 0};
    }
    LineEcho& echo = *plain.echo;
    const std::string_view old = echo.shown;
    const std::size_t from = echo.position;
    std::string out;
    if (plain.client_echoes || (old == text && from == position)) {
        // Nothing to show, or the client shows it.
    } else if (from <= position && text.size() >= old.size() &&
               text.substr(0, from) == old.substr(0, from) &&
               text.substr(position) == old.substr(std::min(position, old.size()))) {
        // Typed at the cursor, or stepped right: only the bytes it passed changed.
        append_glyphs(out, plain, text.substr(from, position - from));
    } else if (old == text && from == position + 1) {
        out += step_back;
    } else if (old == text) {
        rewrite_to(plain, out, text, position);
    } else if (from == old.size() && position == text.size() && old.size() == text.size() + 1 &&
               old.starts_with(text)) {
        out += erase_last;
    } else {
        rewrite_to(plain, out, text, text.size());
        const std::size_t gone = old.size() > text.size() ? old.size() - text.size() : 0;
        out.append(gone, ' ');
        const std::size_t back = text.size() + gone - position;
        if (back == 1) {
            out += step_back;
        } else if (back > 1) {
            rewrite_to(plain, out, text, position);
        }
    }
    echo.shown = text;
    echo.position = position;
    return out;
}

std::string plain_hand_back(PlainLines& plain) {
    std::string out;
    end_echo(plain, out);
    std::string_view nothing;
    take_client_line_end(plain, nothing);
    if (!plain.line.empty() || plain.column != 0) out += line_end;
    plain.line.clear();
    plain.column = 0;
    return out;
}

}  // namespace kax
