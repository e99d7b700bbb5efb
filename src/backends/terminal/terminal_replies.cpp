#include "backends/terminal/terminal_replies.hpp"

#include <algorithm>
#include <string_view>

#include "backends/terminal/escape_params.hpp"

namespace kax {

namespace {

bool all_digits_and(std::string_view s, char separator) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= '0' && c <= '9') || c == separator;
    });
}

// Takes the reply the sequence is, if it is one.
bool take_reply(const CsiSequence& csi, TerminalReplies& replies, bool want_cursor) {
    const std::string_view parameters = csi.parameters;
    const bool is_private = !parameters.empty() && parameters[0] == '?';
    const std::string_view plain = is_private ? parameters.substr(1) : parameters;
    if (is_private && csi.final_byte == 'c') {
        replies.attributes = true;
        return true;
    }
    if (is_private && csi.final_byte == 'u' && all_digits_and(plain, '\0')) {
        replies.keyboard_flags = escape_number(read_escape_params(plain), 0).value_or(0);
        return true;
    }
    if (!is_private && csi.final_byte == 'R' && want_cursor && !replies.cursor &&
        all_digits_and(plain, ';')) {
        const EscapeParams p = read_escape_params(plain);
        if (p.fields.size() != 2) return false;
        replies.cursor =
            std::pair{escape_number(p, 0).value_or(0), escape_number(p, 1).value_or(0)};
        return true;
    }
    return false;
}

}  // namespace

void take_replies(std::string& bytes, TerminalReplies& replies, bool want_cursor) {
    std::size_t at = 0;
    while (!replies.attributes && (at = bytes.find("\x1b[", at)) != std::string::npos) {
        const CsiSequence csi = scan_csi(std::string_view(bytes).substr(at + 2));
        if (csi.scan == CsiScan::unfinished) return;  // the rest comes later
        const std::size_t end = at + 2 + csi.length;
        if (csi.scan == CsiScan::complete && take_reply(csi, replies, want_cursor)) {
            bytes.erase(at, end - at);
        } else {
            at = end;
        }
    }
}

}  // namespace kax
