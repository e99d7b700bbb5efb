#include "console/answer_line.hpp"

#include <utility>

#include "console/streams.hpp"
#include "console/text_screen.hpp"
#include "core/endings.hpp"
#include "core/runtime.hpp"
#include "platform/control_codes.hpp"

namespace kax {

namespace {

constexpr uint8_t blank = 0x20;

// The cursor stands at the edit position after every update: the start cell follows
// from it, also when the screen has scrolled. Column 81 counts as the next row's first.
void remember_start(const Runtime& rt, AnswerLine& line) {
    const Cursor& c = rt.screen.picture.cursor;
    const CellPosition start =
        cell_position(cell_index(c.row, c.column) - static_cast<int>(line.position));
    line.start_row = start.row;
    line.start_column = start.column;
}

// A display of lines follows the line as it changes; the screen's cursor is its own.
void show_to_lines(Runtime& rt, const AnswerLine& line) {
    rt.platform.display.show_answer(line.text, line.position);
}

void cursor_to_index(Runtime& rt, const AnswerLine& line, std::size_t index) {
    const CellPosition at =
        cell_position(cell_index(line.start_row, line.start_column) + static_cast<int>(index));
    set_cursor(rt, at.row, at.column);
}

void steps_left(Runtime& rt, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) cursor_step_left(rt);
}

// The cursor never waits at column 81: the cell under it is written once more, which
// moves on to the next row (scrolling at row 24), and the cursor steps back onto it.
void wrap_check(Runtime& rt, const AnswerLine& line) {
    if (rt.screen.picture.cursor.column != pending_wrap_column) return;
    const bool at_end = line.position >= line.text.size();
    put_char(rt, at_end ? blank : static_cast<uint8_t>(line.text[line.position]));
    cursor_step_left(rt);
}

// The screen after a change: the text is rewritten from `from`, where the cursor
// stood at old_position and the text was old_length bytes long.
void refresh(Runtime& rt, AnswerLine& line, std::size_t from, std::size_t old_position,
             std::size_t old_length) {
    if (!line.shown) return;
    if (from < old_position) steps_left(rt, old_position - from);
    for (std::size_t i = from; i < line.text.size(); ++i) {
        put_char(rt, static_cast<uint8_t>(line.text[i]));
    }
    if (line.text.size() < old_length) {
        const std::size_t gone = old_length - line.text.size();
        for (std::size_t i = 0; i < gone; ++i) put_char(rt, blank);
        steps_left(rt, gone);
    }
    const std::size_t back = line.text.size() - line.position;
    steps_left(rt, back);
    if (back == 0) wrap_check(rt, line);
    remember_start(rt, line);
    show_to_lines(rt, line);
}

// Moves the edit position, rewriting from the old one (Home, End, Enter).
void move_rewriting(Runtime& rt, AnswerLine& line, std::size_t to) {
    const std::size_t from = std::exchange(line.position, to);
    refresh(rt, line, from, from, line.text.size());
}

// A change of the text that rewrites from the new edit position.
template <typename Change>
void change_text(Runtime& rt, AnswerLine& line, Change change) {
    const std::size_t old_position = line.position;
    const std::size_t old_length = line.text.size();
    change();
    refresh(rt, line, line.position, old_position, old_length);
}

void step_left(Runtime& rt, AnswerLine& line) {
    if (line.position == 0) return;
    --line.position;
    if (!line.shown) return;
    cursor_step_left(rt);
    remember_start(rt, line);
    show_to_lines(rt, line);
}

void step_right(Runtime& rt, AnswerLine& line) {
    if (line.position >= line.text.size()) {
        apply_bytes(rt, line, " ", Overflow::drop_whole);
        return;
    }
    const auto byte = static_cast<uint8_t>(line.text[line.position++]);
    if (!line.shown) return;
    put_char(rt, byte);
    wrap_check(rt, line);
    remember_start(rt, line);
    show_to_lines(rt, line);
}

bool is_word_character(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void word_left(Runtime& rt, AnswerLine& line) {
    const std::string& t = line.text;
    std::size_t p = line.position;
    while (p > 0 && !is_word_character(t[p - 1])) --p;
    while (p > 0 && is_word_character(t[p - 1])) --p;
    while (line.position > p) step_left(rt, line);
}

void word_right(Runtime& rt, AnswerLine& line) {
    const std::string& t = line.text;
    std::size_t p = line.position;
    while (p < t.size() && is_word_character(t[p])) ++p;
    while (p < t.size() && !is_word_character(t[p])) ++p;
    while (line.position < p) step_right(rt, line);
}

void backspace(Runtime& rt, AnswerLine& line) {
    if (line.text.empty()) return;
    change_text(rt, line, [&line] {
        if (line.position > 0) --line.position;
        line.text.erase(line.position, 1);
    });
}

void del(Runtime& rt, AnswerLine& line) {
    if (line.position >= line.text.size()) return;
    change_text(rt, line, [&line] { line.text.erase(line.position, 1); });
}

// What has to see the accepted line once more: standard output when it is not the
// console, or the printer while the echo is on. The screen already shows it.
void print_accepted(Runtime& rt, const std::string& text) {
    if (rt.streams.output_redirected) {
        for (const char b : text) write_stream_byte(rt, static_cast<uint8_t>(b));
    } else if (rt.streams.printer_echo && !text.empty()) {
        echo_to_printer(rt, text);
    }
}

void accept(Runtime& rt, AnswerLine& line) {
    const std::size_t pressed_at = line.position;
    move_to_end(rt, line);
    print_accepted(rt, line.text);
    line.position = pressed_at;
    if (line.shown) cursor_to_index(rt, line, pressed_at);
    line.accepted = true;
}

}  // namespace

AnswerLine begin_line(Runtime& rt) {
    AnswerLine line;
    line.shown = !(rt.streams.input_redirected && rt.streams.output_redirected);
    if (line.shown) {
        wrap_check(rt, line);
        remember_start(rt, line);
        show_to_lines(rt, line);
    }
    return line;
}

void apply_pending(Runtime& rt, AnswerLine& line) {
    if (line.pending.empty()) return;
    const std::string group = std::exchange(line.pending, {});
    apply_bytes(rt, line, group, Overflow::keep_prefix);
}

// Overwriting lengthens the line only past its end: room up to the limit from the edit
// position.
std::size_t room_for_typing(const AnswerLine& line) {
    return answer_limit - (line.insert ? line.text.size() : line.position);
}

void refuse_typed(Runtime& rt, AnswerLine& line, uint64_t count) {
    // Which bytes wait makes no difference: every one of them is refused.
    const uint64_t waiting = line.pending.size() + count;
    // A group is applied as the byte after its last comes.
    const uint64_t applied = waiting == 0 ? 0 : (waiting - 1) / pending_group_limit;
    put_bells(rt, applied);
    line.pending.resize(static_cast<std::size_t>(waiting - applied * pending_group_limit), ' ');
}

// A burst keeps the bytes before the first one that would pass the limit, so the line
// always holds a beginning of what was typed, never a splice of it.
void apply_bytes(Runtime& rt, AnswerLine& line, std::string_view bytes, Overflow overflow) {
    const std::size_t length = line.text.size();
    const std::size_t at = line.position;
    const std::size_t room = room_for_typing(line);
    const bool dropped = bytes.size() > room && overflow == Overflow::drop_whole;
    const std::string_view taken = dropped ? std::string_view{} : bytes.substr(0, room);
    if (!taken.empty()) {
        if (line.insert) {
            line.text.insert(at, taken);
        } else {
            line.text.replace(at, taken.size(), taken);
        }
        line.position = at + taken.size();
        refresh(rt, line, at, at, length);
    }
    if (taken.size() < bytes.size()) put_char(rt, bell_code);
}

void move_to_end(Runtime& rt, AnswerLine& line) {
    move_rewriting(rt, line, line.text.size());
}

void handle_keystroke(Runtime& rt, AnswerLine& line, KeyRule rule, uint8_t character) {
    if (rule.action == EditAction::ignored) return;
    if (rule.action == EditAction::typed) {
        if (line.pending.size() == pending_group_limit) apply_pending(rt, line);
        line.pending += static_cast<char>(character);
        return;
    }
    apply_pending(rt, line);
    if (rule.ends_insert) line.insert = false;
    switch (rule.action) {
        case EditAction::typed:
        case EditAction::ignored:
        case EditAction::none:
            return;
        case EditAction::accept:
            return accept(rt, line);
        case EditAction::backspace:
            return backspace(rt, line);
        case EditAction::del:
            return del(rt, line);
        case EditAction::left:
            return step_left(rt, line);
        case EditAction::right:
            return step_right(rt, line);
        case EditAction::home:
            return move_rewriting(rt, line, 0);
        case EditAction::end:
            return move_to_end(rt, line);
        case EditAction::word_left:
            return word_left(rt, line);
        case EditAction::word_right:
            return word_right(rt, line);
        case EditAction::cut:
            return change_text(rt, line, [&line] { line.text.resize(line.position); });
        case EditAction::erase:
            return change_text(rt, line, [&line] {
                line.text.clear();
                line.position = 0;
            });
        case EditAction::insert_mode:
            line.insert = !line.insert;
            return;
        case EditAction::tab:
            return apply_bytes(rt, line, std::string(spaces_to_tab_stop(line.position), ' '),
                               Overflow::drop_whole);
        case EditAction::key_line:
            return toggle_key_line(rt);
        case EditAction::break_key:
            move_to_end(rt, line);
            return stop_on_break(rt);
        case EditAction::bell:
            return put_char(rt, bell_code);
    }
}

}  // namespace kax
