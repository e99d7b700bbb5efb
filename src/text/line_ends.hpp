#pragma once
// Line ends as text files and clients send them: CR, LF and CR LF each end one line. A reader
// passes every character it reads through its LineEnds and skips those that end a line already
// ended.
namespace kax {

struct LineEnds {
    bool after_carriage_return = false;  // the character read last was CR
};

// Whether `c` is the LF of a CR LF, whose CR ended the line.
inline bool line_already_ended(LineEnds& ends, char32_t c) {
    const bool after_carriage_return = ends.after_carriage_return;
    ends.after_carriage_return = c == U'\r';
    return c == U'\n' && after_carriage_return;
}

}  // namespace kax
