/*
 * Takes the terminal's replies out of the input bytes and stores their values, leaving other
 * sequences, such as keys, in place and in order. The attributes reply ends the search: while it
 * is set, nothing more is taken.
 */
#include "platform/terminal/terminal_replies.hpp"

#include <algorithm>
#include <string_view>
#include <vector>

namespace kax {

namespace {

constexpr int largest_reply_number = 99'999;

bool all_digits_and(std::string_view s, char separator) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [&](char c) {
        return (c >= '0' && c <= '9') || c == separator;
    });
}

// Expects only digits and semicolons. An empty field counts as 0: "5;" gives 5 and 0.
std::vector<int> numbers_of(std::string_view s) {
    std::vector<int> numbers{0};
    for (const char c : s) {
        if (c == ';') {
            numbers.push_back(0);
        } else {
            // Capping at every digit keeps the product far from overflow, at most 999,999 before
            // the cap.
            numbers.back() = std::min(largest_reply_number, numbers.back() * 10 + (c - '0'));
        }
    }
    return numbers;
}

}  // namespace

void take_replies(std::string& bytes, TerminalReplies& replies, bool want_cursor) {
    std::size_t at = 0;
    while (!replies.attributes && (at = bytes.find("\x1b[", at)) != std::string::npos) {
        std::size_t end = at + 2;
        while (end < bytes.size() && static_cast<uint8_t>(bytes[end]) >= 0x20 &&
               static_cast<uint8_t>(bytes[end]) <= 0x3F)
            ++end;
        // The partial sequence stays in bytes, so a later call with more appended finds it again
        // from its start.
        if (end == bytes.size()) return;  // unfinished: the rest comes later
        const char final_byte = bytes[end];
        const std::string_view parameters = std::string_view(bytes).substr(at + 2, end - at - 2);
        const bool is_private = !parameters.empty() && parameters[0] == '?';
        const std::string_view plain = is_private ? parameters.substr(1) : parameters;
        bool taken = false;
        if (is_private && final_byte == 'c') {
            replies.attributes = true;
            taken = true;
        } else if (is_private && final_byte == 'u' && all_digits_and(plain, '\0')) {
            replies.keyboard_flags = numbers_of(plain)[0];
            taken = true;
        } else if (!is_private && final_byte == 'R' && want_cursor && !replies.cursor &&
                   all_digits_and(plain, ';')) {
            // A modified F3 can look the same (ESC [ 1;2 R), hence only one report is taken, and
            // only when wanted.
            const std::vector<int> n = numbers_of(plain);
            if (n.size() == 2) {
                replies.cursor = std::pair{n[0], n[1]};
                taken = true;
            }
        }
        if (taken) {
            // After the erase, at already points to the byte that followed the reply.
            bytes.erase(at, end + 1 - at);
        } else {
            at = end + 1;
        }
    }
}

}  // namespace kax
