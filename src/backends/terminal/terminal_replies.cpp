#include "backends/terminal/terminal_replies.hpp"

#include <algorithm>
#include <string_view>

#include "backends/terminal/escape_params.hpp"

namespace kax {

namespace {

constexpr std::string_view csi_start = "\x1b[";
constexpr std::string_view dcs_start = "\x1bP";
constexpr std::string_view string_terminator = "\x1b\\";
// DECRQSS's answer for a valid request, and the request's own text for the cursor shape.
constexpr std::string_view status_valid = "1$r";
constexpr std::string_view cursor_shape_status = " q";

// False for an empty string, so a reply without any parameter digits is left in the buffer as a
// key.
bool all_digits_and(std::string_view s, char separator) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= '0' && c <= '9') || c == separator;
    });
}

// A cursor position report of the plan: the cursor, the cursor after the glyph; the fence
// after them is only counted.
void take_cursor_report(std::pair<int, int> at, TerminalReplies& replies, const ReplyPlan& plan) {
    const int index = replies.cursor_reports++;
    if (index < plan.cursor_reports)
        (index == 0 ? replies.cursor : replies.cursor_after_glyph) = at;
}

// Takes the reply the sequence is, if it is one.
bool take_reply(const CsiSequence& csi, TerminalReplies& replies, const ReplyPlan& plan) {
    const std::string_view parameters = csi.parameters;
    const char marker = parameters.empty() ? '\0' : parameters[0];
    const bool is_private = marker == '?';
    const bool is_secondary = marker == '>';
    const std::string_view plain = is_private || is_secondary ? parameters.substr(1) : parameters;
    if (is_private && csi.final_byte == 'c') {
        replies.attributes = true;
        return true;
    }
    if (is_secondary && csi.final_byte == 'c' && all_digits_and(plain, ';')) {
        replies.terminal_kind = escape_number(read_escape_params(plain), 0);
        return true;
    }
    if (is_private && csi.final_byte == 'u' && all_digits_and(plain, '\0')) {
        replies.keyboard_flags = escape_number(read_escape_params(plain), 0).value_or(0);
        return true;
    }
    const int reports_wanted = plan.cursor_reports + (plan.fenced ? 1 : 0);
    if (!is_private && !is_secondary && csi.final_byte == 'R' &&
        replies.cursor_reports < reports_wanted && all_digits_and(plain, ';')) {
        const EscapeParams p = read_escape_params(plain);
        if (p.fields.size() != 2) return false;
        take_cursor_report({escape_number(p, 0).value_or(0), escape_number(p, 1).value_or(0)},
                           replies, plan);
        return true;
    }
    return false;
}

// The body of a DCS string (between ESC P and ST): a DECRQSS answer for the cursor shape
// sets it, read loosely (spaces and a missing number allowed); anything else is dropped.
void take_status_string(std::string_view body, TerminalReplies& replies) {
    if (!body.starts_with(status_valid) || !body.ends_with(cursor_shape_status)) return;
    // The 2 is the length of " q": "1$r2 q" leaves "2". Prefix and suffix cannot overlap, so the
    // length never goes below zero.
    const std::string_view number =
        body.substr(status_valid.size(), body.size() - status_valid.size() - 2);
    int shape = 0;
    for (const char c : number) {
        if (c == ' ') continue;
        // Tested before the multiplication, so shape stays at 99 or less; "100" is dropped with
        // cursor_shape unset.
        if (c < '0' || c > '9' || shape > 9) return;
        shape = shape * 10 + (c - '0');
    }
    replies.cursor_shape = shape;
}

}  // namespace

void take_replies(std::string& bytes, TerminalReplies& replies, const ReplyPlan& plan) {
    std::size_t at = 0;
    while (!replies.complete(plan) && (at = bytes.find('\x1b', at)) != std::string::npos) {
        const std::string_view rest = std::string_view(bytes).substr(at);
        if (rest.size() < 2) return;  // the rest comes later
        if (rest.starts_with(dcs_start)) {
            const std::size_t end = rest.find(string_terminator);
            if (end == std::string_view::npos) return;
            take_status_string(rest.substr(dcs_start.size(), end - dcs_start.size()), replies);
            bytes.erase(at, end + string_terminator.size());
            continue;
        }
        if (!rest.starts_with(csi_start)) {
            ++at;
            continue;
        }
        const CsiSequence csi = scan_csi(rest.substr(csi_start.size()));
        if (csi.scan == CsiScan::unfinished) return;
        const std::size_t end = at + csi_start.size() + csi.length;
        if (csi.scan == CsiScan::complete && take_reply(csi, replies, plan)) {
            bytes.erase(at, end - at);
        } else {
            at = end;
        }
    }
}

}  // namespace kax
