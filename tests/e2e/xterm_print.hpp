#pragma once
// xterm on an X server of the test's own, with its print of the screen (text and colours of
// every cell, as printAttributes 2 gives them) bound to F12, a key that never reaches kax.
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/detached_run.hpp"
#include "e2e/real_terminal.hpp"
#include "story/rows.hpp"
#include "text/cp437.hpp"

namespace kax::test {

// One row of xterm's print: its characters and, for each, the SGR it was printed with ("0":
// the terminal's own colours).
struct PrintedRow {
    std::vector<std::string> glyphs;  // UTF-8, one a cell
    std::vector<std::string> sgr;
    std::string text() const {
        std::string t;
        for (const std::string& g : glyphs) t += g;
        return t.substr(0, t.find_last_not_of(' ') + 1);
    }
    bool plain_from(std::size_t column) const {
        for (std::size_t c = column - 1; c < sgr.size(); ++c) {
            if (sgr[c] != "0") return false;
        }
        return true;
    }
};
using Printed = std::vector<PrintedRow>;

// printAttributes 2: every cell after the SGR of its attributes.
inline Printed read_print(const std::string& bytes) {
    Printed rows(1);
    std::string sgr = "0";
    for (std::size_t i = 0; i < bytes.size();) {
        const char c = bytes[i];
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == '\r') {
            ++i;
        } else if (c == '\x1b') {
            if (i + 1 < bytes.size() && bytes[i + 1] == '[') {
                const std::size_t end = bytes.find_first_of(
                    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                    "abcdefghijklmnopqrstuvwxyz",
                    i + 2);
                if (end == std::string::npos) break;
                if (bytes[end] == 'm') sgr = bytes.substr(i + 2, end - i - 2);
                if (sgr.empty()) sgr = "0";
                i = end + 1;
            } else {
                i += 3;  // ESC # 5: the line's width
            }
        } else {
            std::size_t length = 1;
            const auto lead = static_cast<unsigned char>(c);
            if (lead >= 0xF0)
                length = 4;
            else if (lead >= 0xE0)
                length = 3;
            else if (lead >= 0xC0)
                length = 2;
            rows.back().glyphs.push_back(bytes.substr(i, length));
            rows.back().sgr.push_back(sgr);
            i += length;
        }
    }
    while (!rows.empty() && rows.back().glyphs.empty()) rows.pop_back();
    return rows;
}

// xterm with a steady block cursor; options are added to xterm's, and the program runs
// inside the wrapper (such as GNU screen) when there is one.
class Xterm {
  public:
    explicit Xterm(const Xvfb& x, std::vector<std::string> options = {},
                   std::vector<std::string> wrapper = {}, std::vector<std::string> environment = {},
                   bool redirect_output = false)
        : print_file_(temp_path("xterm_print")),
          run_(x, launch(std::move(options), std::move(wrapper), std::move(environment),
                         redirect_output)) {}

    ~Xterm() {
        std::filesystem::remove(print_file_);
        std::filesystem::remove(print_file_ + ".part");
    }
    Xterm(const Xterm&) = delete;
    Xterm& operator=(const Xterm&) = delete;

    RealTerminal& run() { return run_; }

    Printed print() {
        std::filesystem::remove(print_file_);
        run_.key("F12");
        if (!wait_within([&] { return std::filesystem::exists(print_file_); })) return {};
        last_ = read_print(read_file(print_file_));
        return last_;
    }
    bool wait_for(const std::function<bool(const Printed&)>& shows) {
        return wait_within([&] {
            last_ = print();
            return shows(last_);
        });
    }
    bool wait_for_row(std::size_t row, const std::string& cp437_text) {
        const std::string text = cp437_to_utf8(cp437_text);
        return wait_for(
            [&](const Printed& p) { return p.size() >= row && p[row - 1].text() == text; });
    }
    std::string dump() const {
        std::string out = "xterm shows:\n";
        for (const PrintedRow& row : last_) out += "|" + row.text() + "\n";
        return out;
    }
    const Printed& last() const { return last_; }

  private:
    TerminalLaunch launch(std::vector<std::string> options, std::vector<std::string> wrapper,
                          std::vector<std::string> environment, bool redirect_output) {
        TerminalLaunch l;
        l.command = {"xterm",
                     "-geometry",
                     "90x30",
                     "-xrm",
                     "XTerm*cursorBlink: false",
                     "-xrm",
                     "XTerm*VT100.translations: #override <Key>F12: print()",
                     "-xrm",
                     "XTerm*printerCommand: cat > " + print_file_ + ".part && mv " + print_file_ +
                         ".part " + print_file_,
                     "-xrm",
                     "XTerm*printAttributes: 2",
                     "-xrm",
                     "XTerm*printerAutoClose: true"};
        l.command.insert(l.command.end(), options.begin(), options.end());
        l.command.push_back("-e");
        l.command.insert(l.command.end(), wrapper.begin(), wrapper.end());
        l.queries = wrapper.empty()
                        ? std::string(cursor_shape_query) + autowrap_query + cursor_position_query
                        : std::string(cursor_position_query);
        l.redirect_output = redirect_output;
        l.environment = std::move(environment);
        return l;
    }
    std::string print_file_;
    RealTerminal run_;
    Printed last_;
};

// Turns the pages up to the first question's answer line.
inline void to_first_answer(Xterm& xterm) {
    // The title, the briefing, the weapons below it, the problems, the first question.
    const std::pair<std::size_t, const std::string*> pages[] = {{17, &rows::frame_bottom},
                                                                {4, &rows::briefing},
                                                                {12, &rows::weapon_question},
                                                                {6, &rows::problem_question},
                                                                {9, &rows::q1_question}};
    const auto page_shown = [&] {
        const Printed p = xterm.print();
        int shown = -1;
        for (int i = 0; i < 5; ++i) {
            const auto& [row, text] = pages[i];
            // The title's frame as the screen shows it, or as its stand-ins.
            if (p.size() >= row &&
                (i == 0 ? !p[row - 1].glyphs.empty() : p[row - 1].text() == cp437_to_utf8(*text)))
                shown = i;
        }
        return shown;
    };
    ASSERT_TRUE(xterm.run().turn_pages(page_shown, 4)) << xterm.dump();
}

}  // namespace kax::test
