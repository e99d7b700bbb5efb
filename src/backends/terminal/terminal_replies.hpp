#pragma once
// The terminal's answers to the start-up and end queries, picked out of what it sends.
// The queries end with the primary device attributes request, which every terminal
// answers: its reply marks the end of the answers. Pure: no I/O.
#include <optional>
#include <string>
#include <utility>

namespace kax {

struct TerminalReplies {
    std::optional<std::pair<int, int>> cursor;              // CSI row ; column R
    std::optional<std::pair<int, int>> cursor_after_glyph;  // the second such reply
    std::optional<int> keyboard_flags;                      // CSI ? flags u, before the attributes
    std::optional<int> cursor_shape;  // DCS 1 $ r n SP q ST: the DECSCUSR shape
    bool attributes = false;          // CSI ? ... c: no more answers follow
};

// Takes the replies out of bytes, up to and with the attributes reply; the keys typed
// meanwhile stay, in order. Cursor replies count only while want_cursor (one looks like a
// modified F3 key); a DCS string is always a reply, never a key.
void take_replies(std::string& bytes, TerminalReplies& replies, bool want_cursor);

}  // namespace kax
