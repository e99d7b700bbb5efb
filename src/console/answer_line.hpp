#pragma once
// The answer line's editor record and the edits the key table asks for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/answer_keys.hpp"

namespace kax {

struct Runtime;

inline constexpr std::size_t answer_limit = 255;        // bytes in a line
inline constexpr std::size_t pending_group_limit = 16;  // typed bytes applied together

struct AnswerLine {
    std::string text;          // never a byte that put_char takes as a control code
    std::size_t position = 0;  // the edit position, 0 to the length; the cursor shows it
    bool insert = false;       // overwrite mode at the start of every line
    std::string pending;       // typed bytes not yet applied
    int start_row = 1;         // the cell right behind "? "; it moves up as the
    int start_column = 1;      //   screen scrolls
    bool shown = true;         // false while neither standard stream is the console
    bool accepted = false;     // Enter has been pressed
};

// An empty line at the cursor; the cursor is moved off the pending-wrap position.
AnswerLine begin_line(Runtime& rt);
// Applies the pending group at the edit position, with one screen update.
void apply_pending(Runtime& rt, AnswerLine& line);
// How bytes that would pass the line's limit are met.
enum class Overflow : uint8_t {
    keep_prefix,  // a burst of typed bytes (a paste, redirected input): those that fit go in
    drop_whole,   // the spaces of one keystroke (Tab, Right at the end): all or none
};
// Bytes applied at the edit position, with one screen update; the bell for what is refused.
void apply_bytes(Runtime& rt, AnswerLine& line, std::string_view bytes, Overflow overflow);
// The typed bytes that would go in at the edit position; none in a full line.
std::size_t room_for_typing(const AnswerLine& line);
// `count` typed bytes handled one after the other while the line has no room for typing:
// each group they fill is refused as it is applied, with its bell.
void refuse_typed(Runtime& rt, AnswerLine& line, uint64_t count);
// One keystroke as its rule says; the character is the keystroke's.
void handle_keystroke(Runtime& rt, AnswerLine& line, KeyRule rule, uint8_t character);
// Moves the edit position to the end of the text, updating the screen.
void move_to_end(Runtime& rt, AnswerLine& line);

}  // namespace kax
