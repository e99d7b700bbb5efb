#pragma once
// Paper and a print head, for reading back what a terminal without escape sequences is sent.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/utf8.hpp"

namespace kax::test {

// Paper and a print head: CR to the line's start, LF to a new line, BS one back, BEL rings,
// any other character over what stood at the head. What a dumb terminal, or a braille line, shows.
struct Teletype {
    std::vector<std::u32string> lines{U""};
    std::size_t column = 0;

    void feed(std::string_view utf8) {
        for (const char32_t c : utf8_decode(utf8)) {
            std::u32string& line = lines.back();
            if (c == U'\r') {
                column = 0;
            } else if (c == U'\n') {
                lines.emplace_back();
                column = 0;
            } else if (c == U'\b') {
                if (column > 0) --column;
            } else if (c == U'\a') {
                // The bell rings; the paper stays as it is.
            } else {
                ASSERT_GE(c, U' ') << "a control character reached the terminal";
                if (column < line.size()) {
                    line[column] = c;
                } else {
                    line += c;
                }
                ++column;
            }
        }
    }
    // The current line without its trailing blanks, as UTF-8.
    std::string line() const {
        std::u32string l = lines.back();
        l.erase(l.find_last_not_of(U' ') + 1);
        std::string out;
        for (const char32_t c : l) append_utf8(out, c);
        return out;
    }
    // All the lines as they look, each ended by LF, without trailing blanks.
    std::string paper() const {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::u32string l = lines[i];
            l.erase(l.find_last_not_of(U' ') + 1);
            for (const char32_t c : l) append_utf8(out, c);
            if (i + 1 < lines.size()) out += '\n';
        }
        return out;
    }
};

}  // namespace kax::test
