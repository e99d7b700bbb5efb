#pragma once
// The answer line: the "? " prompt, a one-line screen editor and the item it yields.
#include <cstdint>
#include <string>

#include "console/answer_line.hpp"
#include "console/scan_item.hpp"

namespace kax {

struct Runtime;

// Shows "? ", edits one line and stores its item in the variable; returns only with an
// accepted line. A line holding more than one item is refused and asked again.
void read_answer(Runtime& rt, std::string& variable);

// The line editor, from an empty line to Enter; returns the whole accepted text.
std::string edit_line(Runtime& rt);
// One turn of the editor: the pending group applied when no keystroke waits, the cursor
// shown while read_key waits, then the keystroke handled. True once the line is accepted.
bool edit_turn(Runtime& rt, AnswerLine& line);

// The refusal of a line, after its line end: the message of a run-time error met while
// taking the item (0 for none), then "Redo from start".
void refuse_line(Runtime& rt, uint16_t error);

}  // namespace kax
