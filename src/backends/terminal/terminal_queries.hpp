#pragma once
// What the terminal is asked, and the wait for its answers: at start where its cursor stands,
// how wide it draws a box character, its cursor's shape, its keyboard flags and which
// terminal it is; later the keyboard flags it kept after a push, and the end of what it sent
// before a pop. Each batch goes out in one write; its answers are picked out by
// terminal_replies, and the keys typed meanwhile are kept.
#include <string>
#include <string_view>

#include "backends/terminal/terminal_replies.hpp"
#include "backends/terminal/terminal_traits.hpp"

namespace kax {

struct QueryBatch {
    std::string queries;  // in the order the terminal answers them
    ReplyPlan plan;
};

// The start's batch, of the queries the terminal may be sent.
QueryBatch start_queries(const TerminalTraits& terminal);

// `before` (a push of the keyboard flags), then the flags the terminal has now.
QueryBatch keyboard_flags_after(std::string_view before);

// `before` (a pop of the keyboard flags), then only the attributes: everything the terminal
// sent before it saw `before` has been read once their answer comes.
QueryBatch attributes_after(std::string_view before);

// Sends the batch and reads until its last answer came, or the time ran out; the bytes that
// were no answer (keys the player typed) are appended to `input`. Raw mode must be on, or the
// replies would be echoed on the screen.
TerminalReplies query_terminal(int fd, const QueryBatch& batch, std::string& input);

}  // namespace kax
