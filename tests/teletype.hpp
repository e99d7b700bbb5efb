#pragma once
// Paper and a print head, for reading back what a terminal without escape sequences is sent.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "text/cp437.hpp"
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
    // The current line as it looks: without its trailing blanks, as UTF-8.
    std::string line() const { return looks(lines.back()); }
    // All the lines as they look, each ended by LF.
    std::string paper() const {
        std::string out;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            out += looks(lines[i]);
            if (i + 1 < lines.size()) out += '\n';
        }
        return out;
    }

  private:
    static std::string looks(std::u32string l) {
        l.erase(l.find_last_not_of(U' ') + 1);
        std::string out;
        for (const char32_t c : l) append_utf8(out, c);
        return out;
    }
};

// The rows of a transcript (code page 437, each ended by CR LF), without their line ends.
inline std::vector<std::string> transcript_rows(std::string_view cp437) {
    std::vector<std::string> rows;
    for (std::size_t end; (end = cp437.find("\r\n")) != std::string_view::npos;
         cp437.remove_prefix(end + 2)) {
        rows.emplace_back(cp437.substr(0, end));
    }
    return rows;
}

// The rows as a teletype's paper shows them: UTF-8, without trailing blanks, one a line.
inline std::string paper_of_rows(const std::vector<std::string>& rows) {
    std::string paper;
    for (std::string row : rows) {
        row.erase(row.find_last_not_of(' ') + 1);
        paper += cp437_to_utf8(row) + "\n";
    }
    return paper;
}

}  // namespace kax::test
