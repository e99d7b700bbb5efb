#include "console/answer_input.hpp"

#include <new>
#include <optional>
#include <string_view>
#include <utility>

#include "console/keyboard.hpp"
#include "console/streams.hpp"
#include "console/text_screen.hpp"
#include "core/endings.hpp"
#include "core/messages.hpp"
#include "core/runtime.hpp"
#include "platform/control_codes.hpp"

// Where the answer line's bytes go:
// - Both standard streams the console: all on the screen. With the printer echo on, the
//   printer gets "? ", the accepted line once at Enter (never the editing), and CR LF.
// - Standard output redirected, keys from the keyboard: "? " and every other printed
//   byte ("Redo from start" too) go to standard output only. The editing is shown on the
//   screen from the screen's own cursor; at Enter standard output gets the accepted line
//   and CR LF, and the line end is made on the screen as well, so the next line is edited
//   on the row below.
// - Standard input redirected: its bytes are the keystrokes; nothing is waited for and no
//   service point runs. The screen shows the editing when standard output is the console.
// - Both redirected: the screen shows nothing and no cursor; standard output gets "? ",
//   the accepted line and CR LF for every answer.

namespace kax {

namespace {

constexpr std::string_view prompt = "? ";
constexpr std::string_view redo_message = "Redo from start";

void print_bytes(Runtime& rt, std::string_view bytes) {
    for (const char b : bytes) print_byte(rt, static_cast<uint8_t>(b));
}

// The line end behind an accepted line; see above for the screen's share of it.
void end_answer_line(Runtime& rt) {
    print_byte(rt, carriage_return_code);
    if (rt.streams.output_redirected && !rt.streams.input_redirected) {
        new_line(rt);
        rt.platform.display.show_lines("\r\n");
    }
}

[[noreturn]] void input_ended(Runtime& rt, AnswerLine& line) {
    // What was applied stays, with the cursor behind it; the pending group is lost.
    move_to_end(rt, line);
    stop_on_error(rt, input_past_end);
}

// In a full line a typed byte changes nothing but the bells of the groups: a run of them
// in standard input (a file of one long line) is read past at the pace of the stream.
std::optional<Keystroke> read_past_refused(Runtime& rt, AnswerLine& line) {
    static const ByteSet typed_bytes = stream_bytes_for(stream_typed_characters());
    const StreamRun run = read_stream_key_past(rt, typed_bytes);
    refuse_typed(rt, line, run.passed);
    return run.stroke;
}

}  // namespace

bool edit_turn(Runtime& rt, AnswerLine& line) {
    const bool from_stream = rt.streams.input_redirected;
    // From a stream the group fills up whole: bytes are always waiting.
    if (!from_stream && !key_waiting(rt.keyboard)) apply_pending(rt, line);
    if (line.shown && !from_stream) {
        show_cursor(rt, line.insert ? CursorShape::tall : CursorShape::normal);
    }
    const std::optional<Keystroke> stroke =
        from_stream && room_for_typing(line) == 0 ? read_past_refused(rt, line) : read_key(rt);
    hide_cursor(rt);
    if (!stroke) input_ended(rt, line);
    const KeyRule rule = from_stream ? stream_byte_rule(stroke->character) : key_rule(*stroke);
    handle_keystroke(rt, line, rule, stroke->character);
    return line.accepted;
}

std::string edit_line(Runtime& rt) {
    AnswerLine line = begin_line(rt);
    while (!edit_turn(rt, line)) {
    }
    return std::move(line.text);
}

void refuse_line(Runtime& rt, uint16_t error) {
    if (error != 0) {
        print_byte(rt, carriage_return_code);
        print_bytes(rt, message_text(error));
    }
    print_byte(rt, carriage_return_code);
    print_bytes(rt, redo_message);
    print_byte(rt, carriage_return_code);
}

void read_answer(Runtime& rt, std::string& variable) {
    for (;;) {
        print_bytes(rt, prompt);  // printing, but without the fit rule
        const std::string text = edit_line(rt);
        end_answer_line(rt);
        uint16_t error = 0;
        try {
            Item item = scan_item(text, 0);
            if (!item.delimiter) {
                variable = std::move(item.text);
                return;
            }
        } catch (const std::bad_alloc&) {
            // The memory for texts has run out: reported, and the line is asked again.
            error = out_of_memory;
        }
        refuse_line(rt, error);
    }
}

}  // namespace kax
